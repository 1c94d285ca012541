#pragma once
// Small standard controls the windows need and Qt does not have as such.

#include <QLabel>
#include <QWidget>

// A plain panel: a windowed area of its own. Presses on its bare surface stop
// here, so they neither click nor drag the window beneath.
class TPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// An image view that reports a click: press and release of the left button on it.
// To assistive technology it is a button, named by its accessible name, whose press
// action clicks it.
class TImage : public QLabel
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // What a click does, without the mouse.
    void click();

signals:
    void OnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
