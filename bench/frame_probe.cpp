// Starts the compared programs on an X server one after another and watches what
// their windows show, without asking anything of them.
//
// The X server reports every drawing on the screen through a DAMAGE object on the
// root window (raw rectangles, which include all windows below the root). When a
// report touches a program's window, the probe reads that part of the screen with
// XGetImage and notes the time and, where it can tell, the number shown. The
// programs only draw as they always do: the probe never asks them to repaint and
// never grabs the server.
//
//   frame-probe <plan file>
//
// The plan, one item per line:
//   starts <n>                 start each program n times (the last start stays)
//   client <name> <kind> <target ms since the epoch>
//   cwd <folder>               for the client above
//   arg <text>                 its program and arguments, one per line
// Kinds: "tamzo" (the LED cells are read), "reference" (the number is matched
// against the reference window's own drawing), anything else (pixels only).
//
// Output, one JSON object per line:
//   {"e":"start","c":name,"ms":..,"cpu_ms":..}
//       spawn to first frame, for each start, and the CPU time the program used so far
//   {"e":"ready","c":name,"pid":..}  the last start of a program stays running
//   {"e":"exit","c":name,"status":..,"signal":..}  a program ended by itself
//   {"e":"frame","c":name,"t":..,"v":..,"changed":..,"differing":..}
//       t: wall clock in seconds at the damage report; v: the number read, or null;
//       changed: the pixels differ from the window's previous frame
// It runs until its standard input closes, then ends the programs it started.
#include "ReferenceCount.h"
#include "ReferenceMatch.h"
#include "TopWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Client {
    std::string name;
    std::string kind;
    long long target = 0; // ms since the epoch
    std::string cwd;
    std::vector<std::string> argv;

    pid_t pid = 0;
    Window window = 0;
    double spawned = 0; // monotonic seconds
    bool shown = false; // first frame seen since the last spawn
    std::vector<std::uint32_t> last;
    long long lastValue = -1;
};

// The client that made a top-level window; -1 for none of them.
struct Owner {
    int client = -1;
};
using WindowInfo = TopWindows<Owner>::Top;

std::vector<Client> clients;
TopWindows<Owner> *windows = nullptr;
int launching = -1; // the client whose new windows are being created now
Display *display = nullptr;
Window root = 0;
int screenWidth = 0, screenHeight = 0;
int damageEvent = 0, damageError = 0;
bool stopping = false;

double clockSeconds(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "frame-probe: %s\n", what.c_str());
    for (const Client &c : clients)
        if (c.pid > 0)
            kill(c.pid, SIGTERM);
    std::fflush(stdout);
    std::_Exit(1);
}

int ignoreErrors(Display *, XErrorEvent *)
{
    // A window can go away between a report and the read of its pixels.
    return 0;
}

void readPlan(const char *path, int &starts)
{
    std::ifstream in(path);
    if (!in)
        fail(std::string("cannot read ") + path);
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "starts") {
            starts = std::max(1, std::atoi(rest.c_str()));
        } else if (key == "client") {
            Client c;
            char name[64], kind[64];
            if (std::sscanf(rest.c_str(), "%63s %63s %lld", name, kind, &c.target) != 3)
                fail("bad client line: " + line);
            c.name = name;
            c.kind = kind;
            clients.push_back(c);
        } else if (key == "cwd" && !clients.empty()) {
            clients.back().cwd = rest;
        } else if (key == "arg" && !clients.empty()) {
            clients.back().argv.push_back(rest);
        } else if (!key.empty()) {
            fail("bad plan line: " + line);
        }
    }
    if (clients.empty())
        fail("no clients in the plan");
}

void emit(const std::string &json)
{
    std::fputs(json.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --- reading the pictures ----------------------------------------------------

// The strip's LED cells: 12 cells of 8 x 12 at a pitch of 9 from window point (6, 17).
// One body pixel per segment tells lit (bright green) from unlit (dim green).
long long readTamzo(const std::uint32_t *pixels, int perLine, int width, int height)
{
    constexpr int Cells = 12, Left = 6, Top = 17, Pitch = 9;
    if (width < Left + Cells * Pitch || height < Top + 12)
        return -1;
    // Segments a..g: a body pixel of each, relative to the cell.
    static const int body[7][2] = {{3, 0}, {7, 3}, {7, 8}, {3, 11}, {0, 8}, {0, 3}, {3, 5}};
    // Lit segments of the digits 0-9 as bits a=1 .. g=64.
    static const int digits[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    long long value = 0;
    bool started = false;
    for (int k = 0; k < Cells; ++k) {
        int lit = 0;
        for (int s = 0; s < 7; ++s) {
            const std::uint32_t p =
                pixels[(Top + body[s][1]) * perLine + Left + k * Pitch + body[s][0]];
            if (((p >> 8) & 0xff) > 200)
                lit |= 1 << s;
        }
        if (lit == 0) {
            if (started)
                return -1; // an unlit cell inside the number: not a finished picture
            continue;
        }
        const int *found = std::find(digits, digits + 10, lit);
        if (found == digits + 10)
            return -1;
        value = value * 10 + (found - digits);
        started = true;
    }
    return started ? value : -1;
}

long long readReference(Client &c, const std::uint32_t *pixels, int perLine, int width, int height,
                        double now, int &differing)
{
    differing = -1;
    if (width < ReferenceWidth || height < ReferenceHeight)
        return -1;
    // The number on the screen is the last one or a step further, or the true count
    // now (a freshly started window); a few around both cover a late or skipped step.
    const long long truth = referenceCount(c.target, (long long)std::llround(now * 1000));
    std::vector<long long> candidates;
    for (long long base : {c.lastValue, truth})
        if (base >= 0)
            for (long long d = -3; d <= 2; ++d)
                if (std::find(candidates.begin(), candidates.end(), base + d) == candidates.end())
                    candidates.push_back(base + d);
    // Prefer the numbers nearest the last shown one.
    return matchReference(pixels, perLine, candidates, differing);
}

// CPU time of all the process's threads so far, from the scheduler's accounting.
double cpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    unsigned long long ns = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return double(ns) / 1e6;
}

bool uniform(const std::vector<std::uint32_t> &pixels)
{
    for (std::uint32_t p : pixels)
        if (((p ^ pixels[0]) & 0xffffffu) != 0)
            return false;
    return true;
}

void look(int index, double wall, double mono)
{
    Client &c = clients[size_t(index)];
    const WindowInfo &w = *windows->find(c.window);
    const int x0 = std::max(0, w.x), y0 = std::max(0, w.y);
    const int x1 = std::min(screenWidth, w.x + w.width),
              y1 = std::min(screenHeight, w.y + w.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    XImage *image =
        XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image)
        return;
    if (image->bits_per_pixel != 32)
        fail("the probe reads 32-bit pixels only; start Xvfb with depth 24");
    const int width = x1 - x0, height = y1 - y0;
    std::vector<std::uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y * width)], image->data + y * image->bytes_per_line,
                    size_t(width) * 4);
    XDestroyImage(image);

    if (!c.shown) {
        // The first frame: the first picture with more than one colour in it.
        if (uniform(pixels))
            return;
        c.shown = true;
        char line[160];
        std::snprintf(line, sizeof line,
                      "{\"e\":\"start\",\"c\":\"%s\",\"ms\":%.3f,\"cpu_ms\":%.3f}", c.name.c_str(),
                      (mono - c.spawned) * 1000, cpuMilliseconds(c.pid));
        emit(line);
    }

    long long value = -1;
    int differing = -1;
    if (c.kind == "tamzo")
        value = readTamzo(pixels.data(), width, width, height);
    else if (c.kind == "reference")
        value = readReference(c, pixels.data(), width, width, height, wall, differing);
    const bool changed = pixels != c.last;
    c.last = std::move(pixels);
    if (value >= 0)
        c.lastValue = value;

    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"e\":\"frame\",\"c\":\"%s\",\"t\":%.6f,\"v\":%s,\"changed\":%s,"
                  "\"differing\":%d}",
                  c.name.c_str(), wall, value >= 0 ? std::to_string(value).c_str() : "null",
                  changed ? "true" : "false", differing);
    emit(line);
}

// --- the event pump ------------------------------------------------------------

// Waits up to `timeout` seconds for events and handles all that came.
void pump(double timeout)
{
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
    const nfds_t count = stopping ? 1 : 2;
    if (XPending(display) == 0) {
        const int r = poll(fds, count, int(std::ceil(timeout * 1000)));
        if (r < 0 && errno != EINTR)
            fail("poll failed");
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            if (read(0, buffer, sizeof buffer) <= 0)
                stopping = true;
        }
    }
    // The moment the server's reports arrive is the moment the pixels are there.
    const double wall = clockSeconds(CLOCK_REALTIME);
    const double mono = clockSeconds(CLOCK_MONOTONIC);

    std::vector<XRectangle> damaged;
    std::vector<int> mappedNow;
    while (XPending(display) > 0) {
        XEvent ev;
        XNextEvent(display, &ev);
        if (ev.type == damageEvent + XDamageNotify) {
            damaged.push_back(reinterpret_cast<XDamageNotifyEvent &>(ev).area);
            continue;
        }
        WindowInfo *w = windows->follow(ev);
        switch (ev.type) {
        case CreateNotify:
            if (w)
                w->mark.client = launching;
            break;
        case MapNotify: {
            const int owner = w ? w->mark.client : -1;
            // A program's window is the first one it maps that is big enough to show
            // something; toolkits map nothing else on their own.
            if (owner >= 0 && clients[size_t(owner)].window == 0 && w->width >= 8 &&
                w->height >= 8) {
                clients[size_t(owner)].window = ev.xmap.window;
                mappedNow.push_back(owner);
            }
            break;
        }
        case DestroyNotify:
            for (Client &c : clients)
                if (c.window == ev.xdestroywindow.window)
                    c.window = 0;
            break;
        default:
            break;
        }
    }

    // A program that ends on its own (or by another's hand) is said at once.
    for (Client &c : clients) {
        int status = 0;
        if (c.pid > 0 && c.shown && waitpid(c.pid, &status, WNOHANG) == c.pid) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "{\"e\":\"exit\",\"c\":\"%s\",\"status\":%d,\"signal\":%d}",
                          c.name.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                          WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            emit(line);
            c.pid = 0;
        }
    }

    for (size_t i = 0; i < clients.size(); ++i) {
        const Client &c = clients[i];
        const WindowInfo *w = c.window ? windows->find(c.window) : nullptr;
        if (!w || !w->mapped)
            continue;
        bool touched = std::find(mappedNow.begin(), mappedNow.end(), int(i)) != mappedNow.end();
        for (const XRectangle &r : damaged)
            touched = touched || w->touchedBy(r);
        if (touched)
            look(int(i), wall, mono);
    }
}

void waitFor(const std::function<bool()> &done, double timeout, const std::string &what)
{
    const double end = clockSeconds(CLOCK_MONOTONIC) + timeout;
    while (!done()) {
        const double left = end - clockSeconds(CLOCK_MONOTONIC);
        if (left <= 0)
            fail("timed out waiting for " + what);
        pump(std::min(left, 0.5));
    }
}

// --- the programs ----------------------------------------------------------------

void spawn(int index)
{
    Client &c = clients[size_t(index)];
    std::vector<char *> argv;
    for (std::string &a : c.argv)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    launching = index;
    c.window = 0;
    c.shown = false;
    c.last.clear();
    c.lastValue = -1;
    XSync(display, False);
    c.spawned = clockSeconds(CLOCK_MONOTONIC);
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        // Should the probe die, its programs go with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!c.cwd.empty() && chdir(c.cwd.c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    c.pid = pid;
}

void end(Client &c)
{
    if (c.pid <= 0)
        return;
    kill(c.pid, SIGTERM);
    int status = 0;
    waitpid(c.pid, &status, 0);
    c.pid = 0;
}

void startAndShow(int index)
{
    spawn(index);
    Client &c = clients[size_t(index)];
    waitFor(
        [&c] {
            int status = 0;
            if (!c.shown && waitpid(c.pid, &status, WNOHANG) == c.pid) {
                c.pid = 0;
                fail(c.name + " ended before it showed anything");
            }
            return c.shown;
        },
        60, c.name + "'s first frame");
    launching = -1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        fail("usage: frame-probe <plan file>");
    int starts = 1;
    readPlan(argv[1], starts);
    signal(SIGPIPE, SIG_IGN);

    display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    XSetErrorHandler(ignoreErrors);
    root = DefaultRootWindow(display);
    screenWidth = DisplayWidth(display, DefaultScreen(display));
    screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
        fail("the X server has no DAMAGE extension");
    // Qt's side draws the reference pictures, the way the reference window does.
    // Offscreen: the probe shows nothing and needs no connection of Qt's own.
    char platformOption[] = "-platform", offscreen[] = "offscreen";
    char *qtArgs[] = {argv[0], platformOption, offscreen, nullptr};
    int qtArgc = 3;
    startReferenceMatcher(qtArgc, qtArgs);
    TopWindows<Owner> tops(root);
    windows = &tops;
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);

    // Start-up, measured one program at a time so that they do not compete; the
    // order turns each round so that none always goes first.
    const int n = int(clients.size());
    for (int round = 0; round < starts; ++round) {
        const bool last = round == starts - 1;
        for (int k = 0; k < n; ++k) {
            const int index = (k + round) % n;
            startAndShow(last ? k : index);
            Client &c = clients[size_t(last ? k : index)];
            if (!last) {
                end(c);
                waitFor([&c] { return c.window == 0; }, 30, c.name + "'s exit");
            }
        }
    }
    for (const Client &c : clients) {
        char line[160];
        std::snprintf(line, sizeof line, "{\"e\":\"ready\",\"c\":\"%s\",\"pid\":%d}",
                      c.name.c_str(), int(c.pid));
        emit(line);
    }

    while (!stopping)
        pump(1.0);
    for (Client &c : clients)
        end(c);
    XCloseDisplay(display);
    stopReferenceMatcher();
    return 0;
}
