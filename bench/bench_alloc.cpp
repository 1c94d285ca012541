// Heap allocations per tick of the strip: the whole tick as the timer delivers it,
// and the part of it that is the program's own code.
//
// malloc, calloc, realloc and the aligned allocators are replaced in this executable
// by counting ones that pass on to the C library; operator new ends in malloc, and
// so does Qt's own storage. While the ticks run, each allocation also notes its call
// stack. Afterwards each stack is read from the inside out: the first frame in the
// program's own source (app/, controls/, platform/; inlined calls unfolded by
// addr2line) is where the program asked for the allocation, and the function it
// called there says what for:
// - no frame of the program at all (the application object's notify() only passes
//   events on): Qt's delivery of the timer event;
// - a call of QWidget::repaint or update: Qt's repaint through the backing store,
//   down to the platform's flush (the program's own paint code inside it is counted
//   as its own, being further in);
// - a QPainter call made straight from a paintEvent: the painter on the widget, which
//   every widget that shows anything needs;
// - a call that starts a timer (QTimer, QBasicTimer, QObject::startTimer): Qt arming
//   the timer for the next tick;
// - anything else is the program's own: the target, the clock, the count, the
//   composition of the display in its buffer.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another; under Xvfb
// with QT_QPA_PLATFORM=xcb it counts what a tick costs against a real X server.
//   bench_alloc [ticks, default 200]
#include "Application.h"
#include "F_Tamzo.h"
#include "Forms.h"
#include "Services.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace
{
constexpr int MaxDepth = 48;
constexpr int MaxRecords = 20000;

struct Record {
    void *frames[MaxDepth];
    int depth;
};

std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<int> recorded{0};
Record records[MaxRecords];
thread_local bool inside = false;

void note()
{
    if (!armed.load(std::memory_order_relaxed) || inside)
        return;
    inside = true;
    allocations.fetch_add(1, std::memory_order_relaxed);
    const int k = recorded.fetch_add(1, std::memory_order_relaxed);
    if (k < MaxRecords)
        records[k].depth = backtrace(records[k].frames, MaxDepth);
    inside = false;
}
} // namespace

extern "C" {
void *malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    note();
    return __libc_calloc(count, size);
}

// Counted as an allocation: it may move the block.
void *realloc(void *pointer, size_t size)
{
    note();
    return __libc_realloc(pointer, size);
}

void free(void *pointer)
{
    __libc_free(pointer);
}

void *memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    note();
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *result = p;
    return 0;
}
}

namespace
{
struct Place {
    std::string function;
    std::string location; // file:line
};

std::string demangle(const char *name)
{
    if (!name)
        return "?";
    int status = 0;
    char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && plain ? plain : name;
    std::free(plain);
    return result;
}

// Each frame of the executable unfolded into its inlined calls, innermost first.
std::map<void *, std::vector<Place>> unfold(const std::set<void *> &frames, void *base)
{
    std::map<void *, std::vector<Place>> places;
    if (frames.empty())
        return places;
    std::string command = "addr2line -a -f -i -C -e /proc/" + std::to_string(getpid()) + "/exe";
    for (void *pc : frames) {
        char address[32];
        // The return address points after the call; the call is one byte before.
        std::snprintf(address, sizeof address, " 0x%lx",
                      (unsigned long)((char *)pc - (char *)base - 1));
        command += address;
    }
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return places;
    auto it = frames.begin();
    std::vector<Place> *current = nullptr;
    char line[4096];
    std::string function;
    bool wantLocation = false;
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        if (!wantLocation && text.rfind("0x", 0) == 0) {
            current = it != frames.end() ? &places[*it++] : nullptr;
        } else if (!wantLocation) {
            function = text;
            wantLocation = true;
        } else {
            if (current)
                current->push_back({function, text});
            wantLocation = false;
        }
    }
    pclose(out);
    return places;
}

bool ownSource(const std::string &location)
{
    static const std::string root = TAMZO_SOURCE_DIR "/";
    if (location.rfind(root, 0) != 0)
        return false;
    const std::string rest = location.substr(root.size());
    return rest.rfind("app/", 0) == 0 || rest.rfind("controls/", 0) == 0 ||
           rest.rfind("platform/", 0) == 0;
}

bool isHook(const std::string &function)
{
    for (const char *name : {"malloc", "calloc", "realloc", "memalign", "note"})
        if (function.find(name) != std::string::npos)
            return true;
    return false;
}

bool isTimerCall(const std::string &function)
{
    for (const char *name :
         {"QTimer::start", "QTimer::singleShot", "QBasicTimer::start", "QObject::startTimer"})
        if (function.rfind(name, 0) == 0)
            return true;
    return false;
}

struct Site {
    std::string kind;  // what the allocation is for
    std::string where; // the program's function and line, and what it called
};

void tick()
{
    QTimer &timer = Form_Tamzo->Timer1;
    if (timer.isActive()) {
        // The timer's own event, as the event loop would deliver it.
        QTimerEvent event(timer.timerId());
        QCoreApplication::sendEvent(&timer, &event);
    } else {
        Form_Tamzo->Timer1Timer();
    }
    // Whatever the tick left for the event loop (a deferred update, say).
    QCoreApplication::sendPostedEvents();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyPlatformDefaults();
    TApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir dir;
    installServices(
        {.clock = {}, .beep = {}, .settingsFile = dir.filePath(QStringLiteral("TAMZO.CFG"))});
    createForms();
    Form_Tamzo->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Caches fill on the first ticks (glyphs, regions, the unwinder itself).
    void *warm[4];
    backtrace(warm, 4);
    for (int i = 0; i < 20; ++i)
        tick();

    armed = true;
    for (int i = 0; i < ticks; ++i)
        tick();
    armed = false;

    const int kept = std::min<int>(recorded.load(), MaxRecords);
    Dl_info self{};
    dladdr(reinterpret_cast<void *>(&tick), &self);
    std::set<void *> ours;
    for (int k = 0; k < kept; ++k)
        for (int f = 0; f < records[k].depth; ++f) {
            Dl_info info{};
            if (dladdr(records[k].frames[f], &info) && info.dli_fbase == self.dli_fbase)
                ours.insert(records[k].frames[f]);
        }
    const auto places = unfold(ours, self.dli_fbase);

    std::map<std::string, std::map<std::string, int>> sites; // kind -> where -> count
    for (int k = 0; k < kept; ++k) {
        const Record &r = records[k];
        std::string callee = "?";
        // A setter that ends in repaint() may leave no frame of its own (a tail call):
        // Qt's repaint is then known by its own frame.
        bool repaint = false;
        bool arming = false;   // the same for re-arming the timer
        std::string allocator; // the first Qt function on the way out, for Qt's own

        Site site{"Qt: delivering the timer event", ""};
        for (int f = 0; f < r.depth; ++f) {
            const auto found = places.find(r.frames[f]);
            if (found == places.end()) {
                Dl_info info{};
                dladdr(r.frames[f], &info);
                callee = demangle(info.dli_sname);
                if (allocator.empty() && info.dli_fname && std::strstr(info.dli_fname, "Qt6"))
                    allocator = callee;
                repaint = repaint || callee.rfind("QWidget::repaint", 0) == 0 ||
                          callee.rfind("QWidget::update", 0) == 0;
                arming = arming || isTimerCall(callee);
                continue;
            }
            const std::vector<Place> &chain = found->second;
            if (!chain.empty() &&
                chain.front().location.rfind(TAMZO_SOURCE_DIR "/bench/", 0) == 0) {
                if (isHook(chain.front().function))
                    continue;
                // Back in this benchmark's driver without meeting the program.
                if (repaint)
                    site.kind = "Qt: the repaint through the backing store";
                else if (arming)
                    site.kind = "Qt: arming the timer for the next tick";
                else if (callee.find("sendPostedEvents") != std::string::npos)
                    site.kind = "Qt: the deferred repaint (posted events)";
                break;
            }
            // The application object's notify() only passes Qt's events on.
            auto own = std::find_if(chain.begin(), chain.end(), [](const Place &p) {
                return ownSource(p.location) && p.function.find("::notify(") == std::string::npos;
            });
            if (own == chain.end()) {
                if (!chain.empty())
                    callee = chain.back().function;
                continue;
            }
            if (own != chain.begin())
                callee = (own - 1)->function;
            const std::string location = own->location.substr(sizeof(TAMZO_SOURCE_DIR));
            site.where = own->function + " at " + location + ", calling " + callee;
            const bool paintEvent = own->function.find("::paintEvent(") != std::string::npos;
            if (repaint || callee.rfind("QWidget::repaint", 0) == 0 ||
                callee.rfind("QWidget::update", 0) == 0)
                site.kind = "Qt: the repaint through the backing store";
            else if (arming || isTimerCall(callee))
                site.kind = "Qt: arming the timer for the next tick";
            else if (paintEvent && callee.rfind("QPainter::", 0) == 0)
                site.kind = "Qt: the painter on the widget";
            else
                site.kind = "own code";
            break;
        }
        if (site.where.empty())
            site.where = "in " + (allocator.empty() ? callee : allocator);
        ++sites[site.kind][site.where];
    }

    const double total = double(allocations.load());
    // With TZ unset, the C library copies the zone's name again on every local-time
    // conversion; the count of the clock's work depends on it.
    const QByteArray zone = qgetenv("TZ");
    std::printf("Heap allocations per tick, %d ticks on the %s platform, TZ %s\n", ticks,
                qPrintable(QGuiApplication::platformName()),
                qEnvironmentVariableIsSet("TZ") ? ("set to " + zone).constData() : "unset");
    std::printf("  whole tick, as the timer delivers it: %.2f\n", total / ticks);
    int own = 0;
    for (const auto &[kind, where] : sites)
        if (kind == "own code")
            for (const auto &[w, n] : where)
                own += n;
    std::printf("  the program's own code (target, clock, count, display into its buffer): %.2f\n",
                double(own) / ticks);
    const bool lines = std::any_of(places.begin(), places.end(), [](const auto &entry) {
        return std::any_of(entry.second.begin(), entry.second.end(),
                           [](const Place &p) { return ownSource(p.location); });
    });
    if (!lines && kept > 0)
        std::printf("  (no source lines found: telling the program's own allocations from Qt's "
                    "needs a build with debug information, such as RelWithDebInfo)\n");
    if (kept < allocations.load())
        std::printf("  (only the first %d allocations were traced)\n", kept);
    for (const auto &[kind, where] : sites) {
        int n = 0;
        for (const auto &[w, count] : where)
            n += count;
        std::printf("\n  %s: %.2f per tick\n", kind.c_str(), double(n) / ticks);
        for (const auto &[w, count] : where)
            std::printf("    %6.2f  %s\n", double(count) / ticks, w.c_str());
    }
    destroyForms();
    return 0;
}
