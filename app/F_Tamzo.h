#pragma once
// The countdown strip: a borderless black window showing the seconds left.

#include "EndNotice.h"
#include "ExitWriter.h"
#include "KeptPlace.h"
#include "ScreenChanges.h"
#include "WindowDrag.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui
{
class TForm_Tamzo;
}

class TForm_Tamzo : public QWidget, public TExitWriter
{
    Q_OBJECT
public:
    explicit TForm_Tamzo(QWidget *parent = nullptr);
    ~TForm_Tamzo() override;

    void FormCreate();
    // The keys FormDestroy() writes, with their values now, in its order.
    QList<IniEntry> settingsToWrite() const override;
    void Timer1Timer();
    void ZeDigiClick();
    void Img_PienennysClick();
    void Img_SuljeClick();
    void SetStayOnTop(bool on);
    // Where the strip starts when no place is stored, on the primary screen.
    QPoint startPlace() const;
    // Brings the strip back to its start place when no part of it is left on any screen
    // (its monitor unplugged, say); one partly on a screen stays where it is. Run at each
    // change of the screens.
    void keepOnScreen();

    bool stayOnTop() const;
    void setVisible(bool visible) override;
    // The place to remember: where the strip is once it has been moved since it was
    // shown and placed, else the place it was shown at.
    QPoint placeToKeep() const;
    // What the strip says of its target when asked: its tooltip and its accessible
    // description, made from the fields and the clock as they are now.
    QString timeLeftText() const;

    std::unique_ptr<Ui::TForm_Tamzo> ui;
    QTimer Timer1;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    TWindowDrag m_drag;
    TKeptPlace m_place;
    TScreenChanges m_screens;
    TEndNotice m_endNotice;
    // Where the tooltip was shown and what it said, to keep it up to date while it shows.
    QPoint m_tipAt;
    QString m_tip;
};

extern TForm_Tamzo *Form_Tamzo;
