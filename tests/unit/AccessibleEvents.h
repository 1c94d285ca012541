#pragma once
// The accessibility events the program tells by itself (TellAccessibility.h), recorded
// while one of these lives, with what the object they are about said of itself at that
// moment. One at a time.

#include "TellAccessibility.h"

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <utility>

class AccessibleEvents
{
public:
    struct Seen {
        QAccessible::Event type;
        QPointer<QObject> object;
        QVariant value;            // a value change's new value
        QAccessible::State changed; // a state change's changed states
        QAccessible::Role role;    // the object's role as the event went out
        bool active;               // whether it said it was active then
    };

    AccessibleEvents() : m_previous(setAccessibilityListener(record)) { s_current = this; }
    ~AccessibleEvents()
    {
        setAccessibilityListener(std::move(m_previous));
        s_current = nullptr;
    }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    // What was seen of one kind about one object, in order.
    QList<Seen> about(const QObject *object, QAccessible::Event type) const
    {
        QList<Seen> found;
        for (const Seen &s : seen)
            if (s.object == object && s.type == type)
                found << s;
        return found;
    }

    QList<Seen> seen;

private:
    static void record(QAccessibleEvent &event)
    {
        Seen s{event.type(), event.object(), {}, {}, QAccessible::NoRole, false};
        if (event.type() == QAccessible::ValueChanged)
            s.value = static_cast<QAccessibleValueChangeEvent &>(event).value();
        if (event.type() == QAccessible::StateChanged)
            s.changed = static_cast<QAccessibleStateChangeEvent &>(event).changedStates();
        if (QAccessibleInterface *iface = event.accessibleInterface()) {
            s.role = iface->role();
            s.active = iface->state().active;
        }
        s_current->seen << s;
    }

    inline static AccessibleEvents *s_current = nullptr;
    AccessibilityListener m_previous;
};
