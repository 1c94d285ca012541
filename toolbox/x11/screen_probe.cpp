// Watches the strip's LED cells as the X server gets them, for the end-to-end tests:
// a DAMAGE object on the root window reports every drawing, and a report that touches
// a strip-sized top-level window has that window's cells read at once, so that no
// frame is missed however slowly the test itself runs. It also asks a window whether
// its event loop is running, with the window manager's ping.
//
// It prints "ready" once it watches, then one line per event:
//   frame <window> <monotonic s> <cells>   a drawing changed the cells' pixels: the
//                                          window (a child of the root) and the 107 x 12
//                                          pixels from the first cell's corner, RGB in hex
//   drawn <window> <monotonic s>           a drawing left the cells as they were (or out
//                                          of sight): the strip draws each tick, also one
//                                          that shows the same number
//   pong <token> <monotonic s>             a window answered the ping of that token
//   synced <token>                         every frame drawn before the sync is out, or
//                                          the window manager has handled all it was
//                                          sent before the wm-sync
// A drawing is a run of DAMAGE reports on the window less than DrawingGapMs of the
// server's clock apart (one repaint may send several images); it gives one line, or
// more where the cells change again within it.
// It takes one command per line on standard input:
//   ping <window> <token>                  _NET_WM_PING to the window (its client id)
//   sync <token>                           a round trip to the server, then "synced"
//   wm-sync <token>                        a round trip to the window manager (it sets
//                                          the frame extents a window asks for), then
//                                          "synced"
// It ends at the end of its input. The times are CLOCK_MONOTONIC, Python's
// time.monotonic().
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include "TopWindows.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The strip's size, and its LED cells: 12 cells of 8 x 12 at a pitch of 9 from (6, 17).
constexpr int StripWidth = 120, StripHeight = 36;
constexpr int CellsLeft = 6, CellsTop = 17, CellsWidth = 11 * 9 + 8, CellsHeight = 12;

// Reports on one window closer together than this, in the server's ms, are one drawing.
constexpr Time DrawingGapMs = 300;

struct Seen {
    std::string cells; // the cells last printed
    Time lastReport = 0;
    bool reported = false; // a report came
    bool told = false;     // the current drawing has its line
};
using Top = TopWindows<Seen>::Top;

Display *display = nullptr;
Window root = 0;
TopWindows<Seen> *windows = nullptr;
Atom wmProtocols = 0, netWmPing = 0, requestExtents = 0, frameExtents = 0;
// The windows that asked the window manager for their frame extents, by token.
std::map<Window, long> wmSyncs;
int damageEvent = 0;

double monotonic()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    // A window can go between a report and the read of its pixels.
    return 0;
}

bool isStrip(const Top &t)
{
    return t.mapped && t.width == StripWidth && t.height == StripHeight;
}

// Prints a frame line where the cells changed; true then.
bool readCells(Window window, Top &t, double when)
{
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int x = t.x + CellsLeft, y = t.y + CellsTop;
    if (x < 0 || y < 0 || x + CellsWidth > screenWidth || y + CellsHeight > screenHeight)
        return false;
    XImage *image = XGetImage(display, root, x, y, CellsWidth, CellsHeight, AllPlanes, ZPixmap);
    if (!image)
        return false;
    std::string hex;
    hex.reserve(CellsWidth * CellsHeight * 6);
    char rgb[8];
    for (int row = 0; row < CellsHeight; ++row)
        for (int column = 0; column < CellsWidth; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            std::snprintf(rgb, sizeof rgb, "%02lx%02lx%02lx", (p >> 16) & 0xff, (p >> 8) & 0xff,
                          p & 0xff);
            hex += rgb;
        }
    XDestroyImage(image);
    if (hex == t.mark.cells)
        return false;
    t.mark.cells = hex;
    std::printf("frame %lu %.6f %s\n", window, when, hex.c_str());
    std::fflush(stdout);
    return true;
}

// The reports of one batch that touch a strip: a new drawing where the first comes
// DrawingGapMs after the last report before; then a frame line, or a drawn line for the
// drawing's first that left the cells alone.
void readDrawing(Window window, Top &t, const std::vector<XDamageNotifyEvent> &reports, double when)
{
    bool touched = false;
    for (const XDamageNotifyEvent &report : reports) {
        if (!t.touchedBy(report.area))
            continue;
        if (!t.mark.reported || report.timestamp - t.mark.lastReport > DrawingGapMs)
            t.mark.told = false;
        t.mark.reported = true;
        t.mark.lastReport = report.timestamp;
        touched = true;
    }
    if (!touched)
        return;
    if (readCells(window, t, when)) {
        t.mark.told = true;
    } else if (!t.mark.told) {
        t.mark.told = true;
        std::printf("drawn %lu %.6f\n", window, when);
        std::fflush(stdout);
    }
}

void ping(Window window, long token)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = wmProtocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(netWmPing);
    ev.xclient.data.l[1] = token; // stands for the time stamp, which comes back as it went
    ev.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &ev);
    XFlush(display);
}

void handleEvents()
{
    std::vector<XDamageNotifyEvent> reports;
    while (XPending(display) > 0) {
        XEvent ev;
        XNextEvent(display, &ev);
        if (ev.type == damageEvent + XDamageNotify) {
            reports.push_back(reinterpret_cast<XDamageNotifyEvent &>(ev));
            continue;
        }
        windows->follow(ev);
        switch (ev.type) {
        case PropertyNotify:
            if (auto it = wmSyncs.find(ev.xproperty.window);
                it != wmSyncs.end() && ev.xproperty.atom == frameExtents) {
                std::printf("synced %ld\n", it->second);
                std::fflush(stdout);
                XDestroyWindow(display, it->first);
                wmSyncs.erase(it);
            }
            break;
        case ClientMessage:
            // The answer goes to the root window, where this probe listens too.
            if (ev.xclient.message_type == wmProtocols && Atom(ev.xclient.data.l[0]) == netWmPing &&
                ev.xclient.window == root) {
                std::printf("pong %ld %.6f\n", ev.xclient.data.l[1], monotonic());
                std::fflush(stdout);
            }
            break;
        default:
            break;
        }
    }
    // The moment the reports arrive is the moment the pixels are there.
    const double now = monotonic();
    for (auto &[window, top] : windows->tops)
        if (isStrip(top))
            readDrawing(window, top, reports, now);
}

bool handleCommand(std::string &pending)
{
    char buffer[256];
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    pending.append(buffer, size_t(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        unsigned long window = 0;
        long token = 0;
        if (std::sscanf(line.c_str(), "ping %lu %ld", &window, &token) == 2) {
            ping(Window(window), token);
        } else if (std::sscanf(line.c_str(), "wm-sync %ld", &token) == 1) {
            // The window manager handles its requests in the order they come: once it has
            // answered this one, it has handled those sent to it before.
            const Window w = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display, w, PropertyChangeMask);
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = requestExtents;
            ev.xclient.format = 32;
            XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                       &ev);
            XFlush(display);
            wmSyncs[w] = token;
        } else if (std::sscanf(line.c_str(), "sync %ld", &token) == 1) {
            // The server reported whatever it drew before answering.
            XSync(display, False);
            handleEvents();
            std::printf("synced %ld\n", token);
            std::fflush(stdout);
        }
    }
    return true;
}
} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    root = DefaultRootWindow(display);
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "screen_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    netWmPing = XInternAtom(display, "_NET_WM_PING", False);
    requestExtents = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // Qt answers a ping on the root window for StructureNotify, window managers for
    // SubstructureRedirect (which only one client may hold).
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);

    TopWindows<Seen> tops(root);
    windows = &tops;
    tops.readExisting(display);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string pending;
    for (;;) {
        handleEvents();
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        if (XPending(display) == 0 && poll(fds, 2, -1) < 0)
            continue;
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !handleCommand(pending))
            break;
    }
    XCloseDisplay(display);
    return 0;
}
