/*
 * Passes an accessibility event to Qt first and then to the one installed listener, which lives in
 * a static made on first use.
 */
#include "TellAccessibility.h"

#include <utility>

namespace
{
AccessibilityListener &listener()
{
    static AccessibilityListener installed;
    return installed;
}
} // namespace

void tellAccessibility(QAccessibleEvent &event)
{
    QAccessible::updateAccessibility(&event);
    if (listener())
        listener()(event);
}

AccessibilityListener setAccessibilityListener(AccessibilityListener replacement)
{
    return std::exchange(listener(), std::move(replacement));
}
