"""The drawings into one window as the X server sees them, through its DAMAGE
extension: how a test knows that a program has drawn again (its next tick) when what
it draws does not change. Python's ctypes on libX11 and libXdamage; nothing is asked of
the program.

The X server reports the first drawing after each acknowledgement; reports closer
together than GAP_MS of the server's clock count as one drawing (one repaint may be
several images sent), so a strip that ticks once a second shows one drawing a tick.
"""

import ctypes
import time

GAP_MS = 300
_DAMAGE_REPORT_NON_EMPTY = 3
_EVENT_LONGS = 24  # sizeof(XEvent) / sizeof(long)


class Drawings:
    """Counts the drawings into window `wid` on X display `display` from now on."""

    def __init__(self, display, wid):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._damage = ctypes.CDLL("libXdamage.so.1")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XPending.argtypes = [ctypes.c_void_p]
        self._x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p] + [
            ctypes.POINTER(ctypes.c_int)] * 2
        self._damage.XDamageCreate.restype = ctypes.c_ulong
        self._damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self._damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                 ctypes.c_ulong, ctypes.c_ulong]
        self._dpy = self._x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError("cannot open display %s" % display)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self._damage.XDamageQueryExtension(
                self._dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("no DAMAGE extension on %s" % display)
        self._notify = event_base.value  # XDamageNotify is the extension's first event
        self._handle = self._damage.XDamageCreate(self._dpy, wid, _DAMAGE_REPORT_NON_EMPTY)
        self._x11.XSync(self._dpy, 0)
        self._event = (ctypes.c_long * _EVENT_LONGS)()
        self._last = None
        self.count = 0

    def _read(self):
        while self._x11.XPending(self._dpy):
            self._x11.XNextEvent(self._dpy, ctypes.byref(self._event))
            if self._event[0] & 0x7F != self._notify:
                continue
            stamp = self._event[7]  # XDamageNotifyEvent.timestamp
            self._damage.XDamageSubtract(self._dpy, self._handle, 0, 0)
            if self._last is None or stamp - self._last > GAP_MS:
                self.count += 1
            self._last = stamp
        self._x11.XSync(self._dpy, 0)
        return self.count

    def wait(self, more, timeout=15.0):
        """Waits until `more` drawings have come since the call."""
        goal = self._read() + more
        deadline = time.monotonic() + timeout
        while self._read() < goal:
            if time.monotonic() > deadline:
                raise TimeoutError("%d of %d drawings in %.0f s" % (
                    self.count - goal + more, more, timeout))
            time.sleep(0.05)

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None
