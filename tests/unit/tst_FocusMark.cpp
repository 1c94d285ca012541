// When a control shows the mark of the keyboard focus: only once the keyboard brought
// the focus, kept while the window gives the focus back, gone after the mouse.
#include "FocusMark.h"

#include <QTest>

namespace
{
// A control that keeps a mark as the program's controls do.
class Marked : public QWidget
{
public:
    TFocusMark mark;

protected:
    // Only gaining the focus and being pressed are reported to the mark here. No handler reports
    // the loss of focus, so shown() is handed the control when it is asked.
    void focusInEvent(QFocusEvent *event) override { mark.focusIn(this, event->reason()); }
    // A press on a control that already has the focus brings no focusInEvent, so this call is the
    // mark's only notice that the mouse was used.
    void mousePressEvent(QMouseEvent *) override { mark.pointerUsed(this); }
};
} // namespace

class TestFocusMark : public QObject
{
    Q_OBJECT

private slots:
    void shown_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Tab") << QStringList{"Tab"} << true;
        QTest::newRow("Shift+Tab") << QStringList{"Shift+Tab"} << true;
        QTest::newRow("window activated") << QStringList{"window"} << false;
        QTest::newRow("mouse") << QStringList{"mouse focus"} << false;
        QTest::newRow("by program") << QStringList{"other"} << false;
        QTest::newRow("Tab, away") << QStringList{"Tab", "away"} << false;
        // Activating the window alone gives no mark, as the row above shows. Here it does, because
        // the mark was there when the focus left.
        QTest::newRow("Tab, away, back with the window")
            << QStringList{"Tab", "away", "window"} << true;
        QTest::newRow("Tab, away, back after a popup")
            << QStringList{"Tab", "away", "popup"} << true;
        QTest::newRow("Tab, then pressed") << QStringList{"Tab", "press"} << false;
        QTest::newRow("Tab, pressed, back with the window")
            << QStringList{"Tab", "press", "away", "window"} << false;
        QTest::newRow("Tab, away, back by mouse") << QStringList{"Tab", "away", "mouse focus"}
                                                  << false;
        QTest::newRow("window, away, then Tab") << QStringList{"window", "away", "Tab"} << true;
    }
    void shown()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, shown);
        QWidget window;
        auto *control = new Marked;
        // Set before show(), so the control is shown with its window, which then owns and deletes
        // it.
        control->setParent(&window);
        control->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        // Until the window is active, setFocus() only notes which widget is to have the focus and
        // sends it no event.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Left focused, the control would get no focusInEvent from a first step such as "Tab",
        // since setFocus() would change nothing.
        control->clearFocus(); // it took the focus as the window became active
        // A step missing from this map gives a zero reason, which is MouseFocusReason, so a new
        // step name has to be added here.
        const QMap<QString, Qt::FocusReason> reasons = {
            {"Tab", Qt::TabFocusReason},        {"Shift+Tab", Qt::BacktabFocusReason},
            {"window", Qt::ActiveWindowFocusReason}, {"mouse focus", Qt::MouseFocusReason},
            {"popup", Qt::PopupFocusReason},    {"other", Qt::OtherFocusReason}};
        for (const QString &step : steps) {
            if (step == "away")
                control->clearFocus();
            else if (step == "press")
                QTest::mousePress(control, Qt::LeftButton);
            else
                control->setFocus(reasons.value(step));
        }
        QCOMPARE(control->mark.shown(control), shown);
        // Never shown without the focus.
        control->clearFocus();
        QVERIFY(!control->mark.shown(control));
    }
};

QTEST_MAIN(TestFocusMark)
#include "tst_FocusMark.moc"
