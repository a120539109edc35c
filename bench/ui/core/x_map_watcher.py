"""Tells from outside when a process first puts a window on the screen: listens on the X display
for top-level windows being mapped (the moment `xdotool search --onlyvisible` would first find
them) and matches each to its process by _NET_WM_PID, which Wine sets to the Unix process that runs
the Windows program. Event-driven through libX11, so that watching costs the programs under test
no CPU, as polling with a new xdotool process every few milliseconds would on two cores."""

import ctypes
import ctypes.util
import select
import time

_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_MAP_NOTIFY = 19
_XA_CARDINAL = 6

# A mapped window may be gone by the time its owner is asked for (a program that has already
# ended); Xlib's default handler would end this driver on the BadWindow error that follows.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER(lambda display, error: 0)


def _load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    display, window, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    x11.XOpenDisplay.restype = display
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = window
    x11.XDefaultRootWindow.argtypes = [display]
    x11.XSelectInput.argtypes = [display, window, ctypes.c_long]
    x11.XConnectionNumber.argtypes = [display]
    x11.XPending.argtypes = [display]
    x11.XNextEvent.argtypes = [display, ctypes.c_void_p]
    x11.XFlush.argtypes = [display]
    x11.XInternAtom.restype = atom
    x11.XInternAtom.argtypes = [display, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [
        display, window, atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, atom,
        ctypes.POINTER(atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    return x11


class MapWatcher:
    """Open before launching a program, then wait_for_window(pid) after."""

    def __init__(self):
        self._x11 = _load_x11()
        self._x11.XSetErrorHandler(_ignore_errors)
        self._display = self._x11.XOpenDisplay(None)
        if not self._display:
            raise SystemExit("no X display: run under tests/support/with-display.sh")
        root = self._x11.XDefaultRootWindow(self._display)
        self._x11.XSelectInput(self._display, root, _SUBSTRUCTURE_NOTIFY_MASK)
        self._x11.XFlush(self._display)
        self._pid_atom = self._x11.XInternAtom(self._display, b"_NET_WM_PID", 0)
        self._event = (ctypes.c_long * 24)()  # XEvent is a union of 24 longs

    def wait_for_window(self, pid, timeout):
        """Unix time in ms at which a top-level window of |pid| was mapped; None on timeout.
        Maps seen of other processes (the previous program's windows) are passed over."""
        deadline = time.monotonic() + timeout
        fd = self._x11.XConnectionNumber(self._display)
        while time.monotonic() < deadline:
            while self._x11.XPending(self._display):
                self._x11.XNextEvent(self._display, self._event)
                seen_ms = time.time() * 1000
                # XMapEvent: type, serial, send_event, display, event, window.
                if self._event[0] & 0xFFFFFFFF == _MAP_NOTIFY and \
                        self._window_pid(self._event[5]) == pid:
                    return seen_ms
            select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        return None

    def _window_pid(self, window):
        kind, format_, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), \
            ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self._x11.XGetWindowProperty(
                self._display, window, self._pid_atom, 0, 1, 0, _XA_CARDINAL,
                ctypes.byref(kind), ctypes.byref(format_), ctypes.byref(count),
                ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if count.value else None
        self._x11.XFree(data)
        return pid
