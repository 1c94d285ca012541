"""Reading an installed menu entry as a launcher does, by freedesktop.org's Desktop
Entry format."""

import os

_VALUE_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}


def read_entry(path):
    """{key: raw value} of the [Desktop Entry] group."""
    group = None
    keys = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
            elif group == "Desktop Entry" and "=" in line:
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def unescape(value):
    """A string value's text: \\s, \\n, \\t, \\r and \\\\ resolved."""
    out = []
    i = 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in _VALUE_ESCAPES:
            out.append(_VALUE_ESCAPES[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def exec_argv(value):
    """The command line an Exec value starts, with no files or URLs to open: quoted
    arguments unquoted, %% a percent sign, other field codes dropped."""
    text = unescape(value)
    args = []
    current = None
    quoted = False
    i = 0
    while i < len(text):
        c = text[i]
        nxt = text[i + 1] if i + 1 < len(text) else ""
        if c == "%":
            if nxt == "%":
                current = (current or "") + "%"
            i += 2
            continue
        if quoted:
            if c == "\\" and nxt in '"`$\\':
                current += nxt
                i += 2
                continue
            if c == '"':
                quoted = False
            else:
                current += c
        elif c in " \t\n":
            if current is not None:
                args.append(current)
                current = None
        elif c == '"':
            quoted = True
            current = current or ""
        else:
            current = (current or "") + c
        i += 1
    if quoted:
        raise ValueError("unterminated quote in Exec=%s" % value)
    if current is not None:
        args.append(current)
    return args


def png_header(path):
    """(width, height, colour type) from a PNG file's IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("%s is not a PNG" % path)
    return (
        int.from_bytes(head[16:20], "big"),
        int.from_bytes(head[20:24], "big"),
        head[25],
    )


def files_under(root):
    """Every file and link below root, as paths relative to it."""
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found
