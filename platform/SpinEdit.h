#pragma once
// A numeric spin edit that keeps whatever the user typed: the value is read from
// the text and only clamped when it is set or when the focus leaves the field.
//  - value(): the text as a signed 32-bit decimal number (leading spaces and one
//    sign allowed); text that does not parse reads as the minimum. Never clamps.
//  - setValue(): clamps into [MinValue, MaxValue] and shows the number.
//  - changing MinValue or MaxValue leaves the text alone.
//  - leaving the field clamps a value that parses and lies out of range.
//  - Up/Down keys and the arrow buttons step from the value read; a held button
//    repeats after 400 ms, then every 100 ms.
//  - typed characters other than digits, signs, the decimal separator and control
//    characters (Enter excepted) are dropped with a beep.
//  - to assistive technology the edit inside, which has the keyboard focus, is a spin
//    button with the field's name (the spin edit's accessible name, or its buddy
//    label's text), its value and its range, and tells each change of its value.
// The editor and its buttons are made when the field is first shown or asked for:
// until then the text is kept here, and no font is loaded for a field nobody sees.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TSpinEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int MinValue() const { return m_min; }
    void setMinValue(int v) { m_min = v; }
    int MaxValue() const { return m_max; }
    void setMaxValue(int v) { m_max = v; }
    int Value() const;
    void setValue(int v);
    int MaxLength() const;
    void setMaxLength(int length);

    QString text() const;
    QLineEdit *lineEdit();
    QToolButton *upButton();
    QToolButton *downButton();

    static constexpr int RepeatDelay = 400;
    // The longest text when MaxLength is 0 or less: QLineEdit's own default.
    static constexpr int DefaultMaxLength = 32767;
    static constexpr int RepeatInterval = 100;

signals:
    // The text changed, by the user or the program; the value may have with it.
    void TextChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeEditor();
    void setText(const QString &text);
    void layOut();
    void step(int delta);
    void clampOnExit();
    void tellValue();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QString m_text = QStringLiteral("0"); // the text while there is no editor
    int m_maxLength = DefaultMaxLength;
    int m_min = 0;
    int m_max = 100;
};
