#pragma once
// The top-level windows of an X screen (the children of its root) and where they stand,
// kept up to date from the root's SubstructureNotify events: what a probe that reads
// windows off the screen needs to know which of them a DAMAGE report touches. Shared by
// the end-to-end tests' screen probe and the benchmark's frame probe.
#include <X11/Xlib.h>

#include <map>

// Each window carries a Mark of the probe's own (what it last saw there, say).
template <typename Mark> class TopWindows
{
public:
    struct Top {
        int x = 0, y = 0, width = 0, height = 0;
        bool mapped = false;
        Mark mark{};

        bool touchedBy(const XRectangle &r) const
        {
            return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
        }
    };

    explicit TopWindows(Window root) : m_root(root) {}

    // Follows one event: a top-level window made, moved or resized, shown, hidden or
    // gone. The window's entry where it still has one, else null.
    Top *follow(const XEvent &ev)
    {
        switch (ev.type) {
        case CreateNotify: {
            const XCreateWindowEvent &c = ev.xcreatewindow;
            if (c.parent != m_root)
                return nullptr;
            Top &t = tops[c.window] = Top{};
            t.x = c.x;
            t.y = c.y;
            t.width = c.width;
            t.height = c.height;
            return &t;
        }
        case ConfigureNotify:
            if (Top *t = find(ev.xconfigure.window)) {
                t->x = ev.xconfigure.x;
                t->y = ev.xconfigure.y;
                t->width = ev.xconfigure.width;
                t->height = ev.xconfigure.height;
                return t;
            }
            return nullptr;
        case MapNotify:
        case UnmapNotify:
            if (Top *t = find(ev.type == MapNotify ? ev.xmap.window : ev.xunmap.window)) {
                t->mapped = ev.type == MapNotify;
                return t;
            }
            return nullptr;
        case DestroyNotify:
            tops.erase(ev.xdestroywindow.window);
            return nullptr;
        default:
            return nullptr;
        }
    }

    // Adds the windows already there. Under a server grab, so that none is made or
    // changed unseen between this and the events.
    void readExisting(Display *display)
    {
        Window parent = 0, rootReturn = 0, *children = nullptr;
        unsigned count = 0;
        XGrabServer(display);
        if (XQueryTree(display, m_root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(display, children[i], &a))
                    continue;
                Top &t = tops[children[i]] = Top{};
                t.x = a.x;
                t.y = a.y;
                t.width = a.width;
                t.height = a.height;
                t.mapped = a.map_state == IsViewable;
            }
            XFree(children);
        }
        XUngrabServer(display);
    }

    Top *find(Window window)
    {
        const auto it = tops.find(window);
        return it == tops.end() ? nullptr : &it->second;
    }

    std::map<Window, Top> tops;

private:
    Window m_root;
};
