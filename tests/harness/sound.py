"""A real sound server for a session: PulseAudio on a socket of its own, with one null
sink whose monitor is recorded from the start, so that what any client played can be
read back as sound: how many stretches of it, how long each.

Programs reach it through PULSE_SERVER (in `env`); nothing else on the machine is
touched. Standard library only; pulseaudio, pactl and parec come from
scripts/install-deps test."""

import array
import os
import re
import subprocess
import time

from tamzo_toolbox.xsession import end_process, poll

RATE = 8000  # recorded samples a second, mono, 16 bit
WINDOW = 400  # samples per measure of loudness (50 ms)
LOUD = 300  # a window louder than this (RMS of 16-bit samples) is sound, not silence


class SoundServer:
    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "pulse-native")
        self.recording = os.path.join(folder, "sink.raw")
        self.env = {"PULSE_SERVER": "unix:" + self.socket}
        self.proc = self.recorder = None
        self.recording_from = None

    def start(self):
        home = os.path.join(self.folder, "pulse-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, PULSE_RUNTIME_PATH=os.path.join(home, "runtime"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("DISPLAY", None)
        with open(os.path.join(self.folder, "pulseaudio.log"), "wb") as log:
            self.proc = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--disallow-module-loading",
                 "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket,
                 "--load=module-null-sink sink_name=recorded"],
                stdout=log, stderr=subprocess.STDOUT, env=env)
        poll(self._serving, timeout=30, what="PulseAudio on its socket")
        # No later than the recording's first sample: a recording this many seconds long
        # holds the sink's sound up to now at least.
        self.recording_from = time.time()
        with open(self.recording, "wb") as out:
            self.recorder = subprocess.Popen(
                ["parec", "-s", self.env["PULSE_SERVER"], "-d", "recorded.monitor",
                 "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
                 "--latency-msec=20"],
                stdout=out, stderr=subprocess.DEVNULL, env=env)
        # The recording runs once the server lists it as a client; from then on its
        # bytes are the sink's sound, second by second.
        poll(lambda: "parec" in self.pactl("list", "clients"), timeout=30,
             what="the recording of the sink")
        return self

    def _serving(self):
        if self.proc.poll() is not None:
            raise RuntimeError("pulseaudio exited with %s" % self.proc.returncode)
        return os.path.exists(self.socket) and self.pactl("info", check=False)

    def pactl(self, *args, check=True):
        out = subprocess.run(["pactl", "-s", self.env["PULSE_SERVER"]] + list(args),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             timeout=20)
        if check and out.returncode != 0:
            raise RuntimeError("pactl %s: status %d" % (" ".join(args), out.returncode))
        return out.stdout if out.returncode == 0 else ""

    def client_pids(self):
        """The process ids of the clients connected now."""
        return {int(p) for p in re.findall(r'application\.process\.id = "(\d+)"',
                                            self.pactl("list", "clients"))}

    def _samples(self):
        with open(self.recording, "rb") as f:
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[: len(data) // 2 * 2])
        return samples

    def recorded(self):
        """How many seconds of the sink's sound the recording holds so far. It lags the
        clock by up to two seconds (the recorder's start and its buffers)."""
        return len(self._samples()) / RATE

    def sounds(self, bridge=0.25):
        """Each stretch of sound recorded so far, as (start, end) in seconds of the
        recording; silences shorter than `bridge` seconds do not split a stretch."""
        samples = self._samples()
        stretches = []
        for i in range(0, len(samples) - WINDOW + 1, WINDOW):
            chunk = samples[i : i + WINDOW]
            rms = (sum(s * s for s in chunk) / WINDOW) ** 0.5
            if rms < LOUD:
                continue
            start, end = i / RATE, (i + WINDOW) / RATE
            if stretches and start - stretches[-1][1] < bridge:
                stretches[-1][1] = end
            else:
                stretches.append([start, end])
        return [tuple(s) for s in stretches]

    def stop(self):
        end_process(self.recorder, timeout=10)
        end_process(self.proc, timeout=10)
        self.proc = self.recorder = None
