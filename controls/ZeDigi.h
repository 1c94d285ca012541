#pragma once
// An LED counter: a whole number drawn as a row of seven-segment cells cut from a
// digit strip. Cells left of the number show the unlit figure. Where its owner lets it
// take the keyboard focus, Enter or Space clicks it, and a focus brought by the keyboard
// is marked (FocusMark.h).

#include "ClickTracker.h"
#include "FocusMark.h"

#include <QImage>
#include <QWidget>
#include <array>

class TZeDigi : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QImage DigiBitmap READ DigiBitmap WRITE setDigiBitmap)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Digis READ Digis WRITE setDigis)

public:
    static constexpr int CellWidth = 8;
    static constexpr int CellHeight = 12;
    static constexpr int CellPitch = 9;
    static constexpr int DisplayHeight = 14;
    static constexpr int UnlitGlyph = 10;

    explicit TZeDigi(QWidget *parent = nullptr);

    const QImage &DigiBitmap() const { return m_strip; }
    void setDigiBitmap(const QImage &strip);
    void setDigiBitmap(const QPixmap &strip) { setDigiBitmap(strip.toImage()); }
    int Value() const { return m_value; }
    void setValue(int value);
    int Digis() const { return m_digis; }
    void setDigis(int digis); // 0..255, as the cell count is a byte

    // What a click does, without the mouse.
    void click();

    // Width of a display with the given number of cells.
    static int widthFor(int digis) { return digis * CellPitch + 1; }

    // The count as a screen reader speaks it: "123 seconds left". It says what the
    // cells show, so a value below zero reads as 0.
    static QString spokenText(int value);
    // Where the characters of spokenText(Value()) stand on the display, in its own
    // coordinates: each digit of the number in the cell that shows it, the words around
    // it, which the cells do not draw, on the whole display; an empty rectangle for an
    // offset outside the words or a digit the cells cut off.
    QRect spokenCharacterRect(int offset) const;
    // The character of those words at a point of the display: the digit whose cell holds
    // it, else the first character of the first word around the number; -1 off the
    // display.
    int spokenOffsetAt(const QPoint &point) const;

signals:
    void OnClick(TZeDigi *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The number as the cells show it, and the first cell it takes.
    QString shownNumber() const;
    int leadCells(int digits) const { return qMax(0, m_digis - digits); }

    void SliceGlyphs();
    void composeBackBuffer();
    void copyGlyph(QRgb *buffer, qsizetype stride, int glyph, int left) const;

    QImage m_strip;
    QImage m_backBuffer;
    int m_value = 0;
    int m_digis = 5;
    std::array<QImage, 11> m_glyphs;
    // The glyph each cell of the back buffer holds, -1 where it is not known: a tick
    // mostly changes a cell or two, and only those are copied anew.
    std::array<qint8, 255> m_composed;
    TClickTracker m_click;
    TFocusMark m_focusMark;
};
