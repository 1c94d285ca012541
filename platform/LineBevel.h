#pragma once
// TLineBevel: the standard single-line bevel in its lowered top-line shape, a groove
// that separates groups of controls: a button-shadow line on its top row and a
// button-highlight line on the row below, across its full width. Nothing else of its
// box is drawn, so whatever lies beneath shows through.

#include <QWidget>

class TLineBevel : public QWidget
{
    Q_OBJECT
public:
    explicit TLineBevel(QWidget *parent = nullptr);
    ~TLineBevel() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
