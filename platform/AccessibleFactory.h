#pragma once
// What assistive technology is told a control is. installAccessibleFactory() installs,
// once per process, the factory that answers an `Accessible` for every `Widget` (a
// QWidget class with Q_OBJECT, known by its class name); `Accessible` is made from a
// `Widget *`. A control calls it from its constructor, so the first one made installs.

#include <QAccessible>

template <class Widget, class Accessible>
QAccessibleInterface *makeAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String(Widget::staticMetaObject.className()))
        if (auto *widget = qobject_cast<Widget *>(object))
            return new Accessible(widget);
    return nullptr;
}

template <class Widget, class Accessible> void installAccessibleFactory()
{
    static const bool installed =
        (QAccessible::installFactory(makeAccessible<Widget, Accessible>), true);
    Q_UNUSED(installed);
}
