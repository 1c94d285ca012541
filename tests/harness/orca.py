"""The screen reader Orca beside Tamzo, and what it speaks.

OrcaSession is an AccessibleSession (a private session bus, the AT-SPI bus, accessibility
switched on) that also runs speech-dispatcher and Orca itself before the program starts.
What Orca says is read from its own debug log, where it writes each text it sends to
speech as a line "SPEECH OUTPUT: '...'"; speech-dispatcher, the real server Orca talks
to, speaks through its dummy module into ALSA's null device, so nothing is heard.

Orca writes its debug log through a buffered file object: to a regular file its lines
come in blocks of kilobytes, or not at all if it is killed. The log here is the slave
side of a pseudo-terminal, on which Python's files flush at every line, and a thread
reads it as Orca writes, so that a test waits for a spoken line and no longer.

Orca refuses to start while another Orca of the same user runs (it asks pgrep), and
that could be any other test run on the machine: run as root, Orca gets a PID
namespace of its own, in which it sees no other. Keys reach Orca only through the
application that has the keyboard focus (the toolkit's bridge hands each key press to
the AT-SPI registry, which passes it to Orca before the application acts on it).
"""

import os
import re
import select
import shutil
import signal
import socket
import subprocess
import threading
import time
import tty

from tamzo_toolbox.xsession import end_process, poll

from .atspi import AccessibleSession, alive, children_of

# speech-dispatcher with its dummy module alone, whose sound goes to ALSA's null device.
SPEECHD_CONFIG = """# For the tests: no synthesiser, no sound.
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "dummy" "sd_dummy" "dummy.conf"
DefaultModule dummy
"""

# A line of the debug log with a text sent to speech; the text may run over several
# lines, each further one indented by 18 spaces. After it come the voice and its
# settings, or with a single character or key a space and them.
SPEECH_START = "SPEECH OUTPUT: '"
SPEECH = re.compile(
    r"SPEECH OUTPUT: '(?P<text>.*)'(?: voice=\S+)?\s?(?:\{[^']*'.*\}|\[.*\]|)\s*$", re.S
)
CONTINUATION = " " * 18
# Orca's log line once its event loop is about to run.
ORCA_STARTED = "ORCA: Starting registry"


class OrcaLog:
    """Orca's debug log, read from a pseudo-terminal by a thread as Orca writes it: the
    lines as they come, kept in `path` too, and the texts Orca sent to speech."""

    def __init__(self, path):
        self.path = path
        self._master, self._slave = os.openpty()
        # No line discipline: the bytes as Orca writes them.
        tty.setraw(self._slave)
        self.tty = os.ttyname(self._slave)
        self._lock = threading.Condition()
        self._lines = []
        self._spoken = []  # (line index, text)
        self._pending = None  # the lines of a spoken text not yet complete
        self._stop = False
        self._file = open(path, "wb")
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        partial = b""
        while not self._stop:
            ready, _, _ = select.select([self._master], [], [], 0.2)
            if not ready:
                continue
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self._file.write(chunk)
            self._file.flush()
            partial += chunk
            *lines, partial = partial.split(b"\n")
            if lines:
                with self._lock:
                    for line in lines:
                        self._take(line.decode(errors="replace"))
                    self._lock.notify_all()

    def _take(self, line):
        self._lines.append(line)
        if self._pending is not None:
            if line.startswith(CONTINUATION):
                self._pending.append(line[len(CONTINUATION):])
            else:
                self._pending = None  # a text that never closed: not ours to guess
        if self._pending is None and SPEECH_START in line:
            self._pending = [line[line.index(SPEECH_START):]]
        if self._pending is not None:
            m = SPEECH.match("\n".join(self._pending))
            if m:
                self._spoken.append((len(self._lines) - 1, m.group("text")))
                self._pending = None

    def close(self):
        self._stop = True
        self._thread.join(timeout=10)
        os.close(self._master)
        os.close(self._slave)
        self._file.close()

    # -- what was said --

    def mark(self):
        """A point in the log: what is said after it is what comes after the call."""
        with self._lock:
            return len(self._lines)

    def spoken(self, since=0):
        """The texts Orca sent to speech since the mark `since`, in order."""
        with self._lock:
            return [text for line, text in self._spoken if line >= since]

    def wait_spoken(self, accept, since=0, what="a text", timeout=60):
        """Waits until Orca has sent to speech, after the mark `since`, a text that
        accept(text) takes (a string: the text itself); returns that text."""
        if isinstance(accept, str):
            wanted = accept
            accept = lambda text: text == wanted  # noqa: E731
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for line, text in self._spoken:
                    if line >= since and accept(text):
                        return text
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(
                        "Orca did not say %s within %d s; it said: %r"
                        % (what, timeout, [t for l, t in self._spoken if l >= since])
                    )
                self._lock.wait(left)

    def wait_line(self, accept, since=0, what="a log line", timeout=60):
        """Waits for a line of the log after the mark `since` that accept(line) takes
        (a string: a line that holds it); returns the mark after that line."""
        if isinstance(accept, str):
            wanted = accept
            accept = lambda line: wanted in line  # noqa: E731
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for i in range(since, len(self._lines)):
                    if accept(self._lines[i]):
                        return i + 1
                since = max(since, len(self._lines))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no %s in Orca's log within %d s" % (what, timeout))
                self._lock.wait(left)


def wait_listening(path, proc, timeout=30):
    """Waits until a server accepts connections on the Unix socket `path`."""

    def listening():
        if proc.poll() is not None:
            raise RuntimeError("speech-dispatcher exited with %s" % proc.returncode)
        with socket.socket(socket.AF_UNIX) as s:
            try:
                s.connect(path)
                return True
            except OSError:
                return False

    poll(listening, timeout=timeout, what="speech-dispatcher's socket")


def end_orca(proc, pid):
    """Ends Orca, whose process id is `pid`, started as `proc` (itself, or unshare that
    holds it). Orca's handler of SIGTERM is Python's, which runs only once the event
    loop hands control back to Python: where it does not end soon, it is killed."""
    try:
        os.kill(pid, signal.SIGTERM)
        poll(lambda: not alive(pid), timeout=5, what="Orca to end")
    except ProcessLookupError:
        pass
    except TimeoutError:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    end_process(proc, timeout=10)


class OrcaSession(AccessibleSession):
    """Tamzo, with Orca running before it starts (so that Orca meets the strip as it
    comes up, as a user who runs a screen reader does), and speech-dispatcher. The
    AT-SPI registry sees the display, as on a desktop, and tells Orca of mouse clicks."""

    launcher_on_display = True

    def _start_display(self):
        self.speechd = self.orca = self.orca_log = None
        super()._start_display()
        self._env["GSETTINGS_BACKEND"] = "memory"
        self._start_speechd()
        self._start_orca()

    def _start_speechd(self):
        config = os.path.join(self.folder, "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONFIG)
        # The module's own settings: none, but a file keeps it from complaining.
        open(os.path.join(config, "modules", "dummy.conf"), "w").close()
        logs = os.path.join(self.folder, "speechd-logs")
        os.makedirs(logs)
        # Where Orca's client looks for it: speech-dispatcher/speechd.sock in the
        # session's private runtime folder.
        socket_path = os.path.join(self._env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        with open(os.path.join(logs, "stderr"), "wb") as err:
            self.speechd = subprocess.Popen(
                ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                 "--log-dir", logs, "--log-level", "3"],
                stdout=subprocess.DEVNULL,
                stderr=err,
                env=self._env,
            )
        wait_listening(socket_path, self.speechd)

    def _start_orca(self):
        prefs = os.path.join(self.folder, "orca-prefs")
        os.makedirs(prefs)
        self.orca_log = OrcaLog(os.path.join(self.folder, "orca-debug.log"))
        command = ["orca", "--user-prefs", prefs, "--debug-file", self.orca_log.tty]
        if os.geteuid() == 0 and shutil.which("unshare"):
            # Its own PID namespace: no other Orca in sight; ended with its parent.
            command = ["unshare", "--pid", "--mount-proc", "--kill-child=SIGKILL"] + command
        with open(os.path.join(self.folder, "orca.out"), "wb") as out:
            self.orca = subprocess.Popen(
                command, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                env=self._env
            )
        try:
            self.orca_log.wait_line(ORCA_STARTED, what="Orca's start", timeout=90)
        except AssertionError:
            raise RuntimeError("Orca did not start; its output:\n%s" % self.orca_output())
        # Orca itself: the process started, or the one unshare started in the namespace.
        inside = children_of(self.orca.pid)
        self.orca_pid = inside[0] if command[0] == "unshare" and inside else self.orca.pid

    def pause_orca(self):
        """Stops Orca where it stands (SIGSTOP): what happens meanwhile waits in its
        queues, as when it is busy, until resume_orca()."""
        os.kill(self.orca_pid, signal.SIGSTOP)
        self._orca_paused = True

    def resume_orca(self):
        os.kill(self.orca_pid, signal.SIGCONT)
        self._orca_paused = False

    def orca_output(self):
        try:
            with open(os.path.join(self.folder, "orca.out"), errors="replace") as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    def stop(self):
        # Orca first, while the program and the buses it talks to are there.
        try:
            if getattr(self, "_orca_paused", False):
                self.resume_orca()
            if getattr(self, "orca", None) is not None:
                end_orca(self.orca, getattr(self, "orca_pid", self.orca.pid))
                self.orca = None
            if getattr(self, "speechd", None) is not None:
                end_process(self.speechd, timeout=10)
                self.speechd = None
            if getattr(self, "orca_log", None) is not None:
                self.orca_log.close()
                self.orca_log = None
        finally:
            super().stop()
