#pragma once
// Counts the events of one type a widget receives: install it as the widget's event
// filter. PaintCounter counts paints.

#include <QEvent>
#include <QObject>

class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

class PaintCounter : public EventCounter
{
public:
    PaintCounter() : EventCounter(QEvent::Paint) {}
};
