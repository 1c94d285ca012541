"""Tamzo side by side with xclock and a bare Qt window of our own: the package behind
bench/compare.

    programs   the programs it starts: the frame probe, its plan, the clients' world
    probes     what /proc tells of a running program: CPU, wake-ups, memory
    steps      how late each shown number steps
    callgrind  the instructions of a tick, counted under callgrind
    table      the Markdown table and the lines behind it
    command    the command line and the runs
"""
