#pragma once
// Tells assistive technology of a change that Qt does not tell by itself (a field's new
// value, a window's state): through Qt, and to a listener where one is set. The tests set
// one: Qt's offscreen platform, on which they run, has no assistive technology to tell,
// and Qt passes nothing on there.

#include <QAccessible>
#include <functional>

using AccessibilityListener = std::function<void(QAccessibleEvent &)>;

void tellAccessibility(QAccessibleEvent &event);
// Sets the listener (an empty one: none); returns the one it replaces.
AccessibilityListener setAccessibilityListener(AccessibilityListener listener);
