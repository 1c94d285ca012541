#pragma once
// Small standard controls the windows need and Qt does not have as such.

#include "ClickTracker.h"
#include "FocusMark.h"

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

// A text label that can take the size of its text, as the layouts' labels with
// automatic sizing do: with AutoSize on, every change of its text or its font (its
// own, or one it follows from its parent) makes it exactly as wide and high as its
// text in that font; its top-left corner stays. With AutoSize off it keeps its box.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
public:
    explicit TLabel(QWidget *parent = nullptr);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

public slots:
    // QLabel::setText is not virtual: a text set through a QLabel pointer does not
    // size the label until its font next changes. The layouts set it through this.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void adjustBounds();

    bool m_autoSize = false;
};

// An image view. Where the window is scaled (a user's scale factor, a compositor's
// buffer scale), each of the picture's pixels is drawn as a block of device pixels,
// never smoothed: the scaled picture has only the picture's own colours.
class TPicture : public QLabel
{
    Q_OBJECT
public:
    explicit TPicture(QWidget *parent = nullptr);

    // Hides QLabel's, which keeps the picture in an icon that smooths it when scaled.
    void setPixmap(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// An image view that reports a click: press and release of the left button on it.
// To assistive technology it is a button, named by its accessible name, whose press
// action clicks it. Where its owner lets it take the keyboard focus, Enter or Space
// clicks it, and a focus brought by the keyboard is marked (FocusMark.h).
class TImage : public TPicture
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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TClickTracker m_click;
    TFocusMark m_focusMark;
};
