// The strip: start position, a stored place and the screens, the tick with the clock
// injected, the on-top switch and the order of creation and destruction.
#include "Countdown.h"
#include "DateTime.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "FileBytes.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "IniFile.h"
#include "PaintCounter.h"
#include "Settings.h"
#include "ui_F_Asetukset.h"
#include "ui_F_Tamzo.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

class TestF_Tamzo : public QObject
{
    Q_OBJECT

    FormsFixture fixture{QDateTime(QDate(2026, 12, 15), QTime(11, 59, 0, 0))};
    QDateTime &clock = fixture.now;

    static void setTarget(int d, int mo, int y, int h, int mi, int s)
    {
        typeTarget({QString::number(d), QString::number(mo), QString::number(y), QString::number(h),
                    QString::number(mi), QString::number(s)});
    }
    static int shown() { return Form_Tamzo->ui->ZeDigi->Value(); }
    // Where the strip's exit writes it: the windows are ended and made anew from the file.
    QPoint placeWrittenAtExit() const
    {
        destroyForms();
        const TIniFile ini(fixture.settingsPath());
        const QPoint written(ini.ReadInteger(SettingsSection, "Left", -1),
                             ini.ReadInteger(SettingsSection, "Top", -1));
        createForms();
        return written;
    }
    // A press on the black surface, and the pointer's way from there by `by`: a drag
    // (none for a way of 0,0).
    static void pressAndDrag(TForm_Tamzo &strip, QPoint by)
    {
        const QPoint at(60, 14), global = strip.mapToGlobal(at);
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&strip, &down);
        QMouseEvent move(QEvent::MouseMove, at + by, global + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&strip, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, at + by, global + by, Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &up);
    }

private slots:
    void initTestCase() { createForms(); }

    void layout()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), OffscreenScreen);
        QCOMPARE(Form_Tamzo->pos(), OffscreenStripStart);
        QCOMPARE(Form_Tamzo->size(), QSize(120, 36));
        QVERIFY(Form_Tamzo->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(Form_Tamzo->Timer1.timerType(), Qt::PreciseTimer);
        QVERIFY(Form_Tamzo->Timer1.isActive());
        QVERIFY(!Form_Tamzo->Timer1.isSingleShot());
        auto &u = *Form_Tamzo->ui;
        QCOMPARE(u.ZeDigi->Digis(), 12);
        QCOMPARE(u.ZeDigi->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(5, 16));
        QCOMPARE(u.Img_Pienennys->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(96, 4));
        QCOMPARE(u.Img_Sulje->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(107, 4));
        QCOMPARE(u.ZeDigi->cursor().shape(), Qt::PointingHandCursor);
    }

    void showsZeroBeforeTheFirstTick()
    {
        // Created a moment ago with a target ahead: no tick yet, the first one a
        // second after creation; that tick sets the phase of the ones after it.
        setTarget(1, 1, 2027, 0, 0, 0);
        QCOMPARE(Form_Tamzo->Timer1.interval(), 1000);
        QVERIFY(Form_Tamzo->Timer1.isActive());
        QCOMPARE(shown(), 0);
    }

    // Each tick sets the timer to the interval tickInterval() gives for the clock it
    // read, off the step's phase and back on it, and the timer runs on.
    void tickSetsTheInterval()
    {
        setTarget(1, 1, 2027, 0, 0, 0);
        for (const int msec : {250, 502, 999}) {
            clock = QDateTime(QDate(2026, 12, 15), QTime(11, 59, 0, msec));
            Form_Tamzo->Timer1Timer();
            QCOMPARE(Form_Tamzo->Timer1.interval(), tickInterval(clock.toMSecsSinceEpoch()));
            QVERIFY(Form_Tamzo->Timer1.isActive());
        }
    }

    // The timer run by hand on a timeline of its own: each tick fires when the last one
    // asked (or later, for a late one), and the wall clock is that time plus an offset
    // that jumps now and then, as when the clock is set or the machine wakes from sleep.
    // From the second tick after a jump or a late tick on, every tick lands just after
    // its step and shows one less than the tick before: no number is skipped or shown
    // twice.
    void ticksFollowJumpsOfTheClock_data()
    {
        QTest::addColumn<qint64>("jump");
        QTest::addColumn<qint64>("late"); // how late the first tick after it fires
        QTest::newRow("forwards 12.3 s") << qint64(12300) << qint64(0);
        QTest::newRow("forwards an hour and 0.75 s") << qint64(3600750) << qint64(0);
        QTest::newRow("backwards 0.7 s") << qint64(-700) << qint64(0);
        QTest::newRow("backwards 40.001 s") << qint64(-40001) << qint64(0);
        QTest::newRow("forwards a whole minute") << qint64(60000) << qint64(0);
        QTest::newRow("no jump, a tick 4 ms late") << qint64(0) << qint64(4);
        QTest::newRow("no jump, a tick 30 ms late") << qint64(0) << qint64(30);
        QTest::newRow("no jump, a tick 700 ms late") << qint64(0) << qint64(700);
        QTest::newRow("backwards 0.3 s and late") << qint64(-300) << qint64(250);
    }
    void ticksFollowJumpsOfTheClock()
    {
        QFETCH(qint64, jump);
        QFETCH(qint64, late);
        setTarget(15, 12, 2026, 14, 0, 0);
        const QDateTime start(QDate(2026, 12, 15), QTime(12, 0, 0, 137));
        qint64 offset = start.toMSecsSinceEpoch();
        qint64 t = 0; // the timer's own time line
        // A tick due at `due` fires `delay` later. A precise timer left running keeps
        // its schedule; one set anew counts from the moment it was set.
        auto tickAt = [&](qint64 due, qint64 delay = 0) {
            t = due + delay;
            clock = QDateTime::fromMSecsSinceEpoch(t + offset);
            const int before = Form_Tamzo->Timer1.interval();
            Form_Tamzo->Timer1Timer();
            const int after = Form_Tamzo->Timer1.interval();
            return (after == before ? due : t) + after;
        };
        auto phase = [&] { return int((t + offset) % 1000); };

        qint64 next = tickAt(0);
        for (int round = 0; round < 2; ++round) {
            next = tickAt(next, late); // the first tick after the start or the jump
            for (int n = 0; n < 5; ++n) {
                const int before = shown();
                next = tickAt(next);
                QVERIFY2(phase() >= 501 && phase() <= 507,
                         qPrintable(clock.toString("hh:mm:ss.zzz")));
                QCOMPARE(shown(), before - 1);
                QCOMPARE(Form_Tamzo->Timer1.interval(), 1000);
            }
            offset += jump;
        }
    }

    // The strip shows the count for the target the dialog holds and the clock's reading
    // to the millisecond, in real seconds across a change of the clocks (the count itself
    // is tst_Countdown's).
    void tick_data()
    {
        QTest::addColumn<QDateTime>("target");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("value");
        const auto local = [](int year, int month, int day, QTime time) {
            return QDateTime(QDate(year, month, day), time);
        };
        const QDateTime noon = local(2026, 12, 15, QTime(12, 0));
        QTest::newRow("11:59:58.400") << noon << local(2026, 12, 15, QTime(11, 59, 58, 400)) << 2;
        QTest::newRow("11:59:58.600") << noon << local(2026, 12, 15, QTime(11, 59, 58, 600)) << 1;
        QTest::newRow("13:00") << noon << local(2026, 12, 15, QTime(13, 0)) << 0;
        QTest::newRow("one day before") << noon << local(2026, 12, 14, QTime(12, 0)) << 86400;
        QTest::newRow("a day across the spring change")
            << local(2027, 3, 28, QTime(12, 0)) << local(2027, 3, 27, QTime(12, 0)) << 82800;
        QTest::newRow("a day across the autumn change")
            << local(2026, 10, 25, QTime(12, 0)) << local(2026, 10, 24, QTime(12, 0)) << 90000;
    }
    void tick()
    {
        QFETCH(QDateTime, target);
        QFETCH(QDateTime, now);
        QFETCH(int, value);
        const QDate day = target.date();
        const QTime time = target.time();
        setTarget(day.day(), day.month(), day.year(), time.hour(), time.minute(), time.second());
        clock = now;
        Form_Tamzo->Timer1Timer();
        QCOMPARE(shown(), value);
    }

    void impossibleDateCountsZeroAndBeeps()
    {
        setTarget(31, 4, 2027, 12, 0, 0);
        const int before = fixture.beeps();
        Form_Tamzo->Timer1Timer();
        Form_Tamzo->Timer1Timer();
        QCOMPARE(shown(), 0);
        QCOMPARE(fixture.beeps() - before, 2);
    }

    void fiftyYearsShowInFull()
    {
        clock = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
        setTarget(15, 12, 2076, 12, 0, 0);
        Form_Tamzo->Timer1Timer();
        QCOMPARE(shown(), 18263 * 86400); // 50 years with 13 leap days
    }

    void stayOnTopChangesOnlyOnChange()
    {
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        const QPoint where = Form_Tamzo->pos();
        // A change of the on-top state hides the platform window and shows it anew.
        EventCounter shows(QEvent::Show);
        Form_Tamzo->installEventFilter(&shows);
        Form_Tamzo->SetStayOnTop(true);
        QVERIFY(Form_Tamzo->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(shows.count, 1);
        Form_Tamzo->SetStayOnTop(true); // the same state again: left alone
        QCOMPARE(shows.count, 1);
        QVERIFY(Form_Tamzo->isVisible());
        QCOMPARE(Form_Tamzo->pos(), where);
        Form_Tamzo->SetStayOnTop(false);
        QVERIFY(!Form_Tamzo->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(shows.count, 2);
        QCOMPARE(Form_Tamzo->pos(), where);
        Form_Tamzo->removeEventFilter(&shows);
    }

    void aboutDialogMadeWhenFirstAskedFor()
    {
        QVERIFY(!Form_About);
        TForm_About *about = aboutForm();
        QVERIFY(about && about == Form_About);
        QCOMPARE(about->parentWidget(), Form_Asetukset);
        QVERIFY(!about->isVisible());
        QCOMPARE(aboutForm(), about);
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("window") << "TForm_Tamzo"
                                << "Tamzo" << QAccessible::Window;
        QTest::newRow("display") << "ZeDigi"
                                 << "Countdown" << QAccessible::Button;
        QTest::newRow("minimise glyph") << "Img_Pienennys"
                                        << "Minimise" << QAccessible::Button;
        QTest::newRow("close glyph") << "Img_Sulje"
                                     << "Close" << QAccessible::Button;
    }
    void accessibleNames()
    {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QWidget *w = Form_Tamzo->objectName() == widget ? Form_Tamzo
                                                        : Form_Tamzo->findChild<QWidget *>(widget);
        QVERIFY(w);
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), role);
        // Reached from the window, as a screen reader walks the tree.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Form_Tamzo);
        QVERIFY(iface == window || window->indexOfChild(iface) >= 0 ||
                window->indexOfChild(iface->parent()) >= 0);
    }

    // With the strip active the keyboard focus is the strip's own; Tab and Shift+Tab walk
    // the digits and the two glyphs, round and round, and Enter on the digits opens the
    // settings dialog as a click does.
    void keyboardWalksTheStrip_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("walk");
        QTest::newRow("Tab") << int(Qt::NoModifier)
                             << QStringList{"ZeDigi", "Img_Pienennys", "Img_Sulje", "ZeDigi"};
        QTest::newRow("Shift+Tab")
            << int(Qt::ShiftModifier)
            << QStringList{"Img_Sulje", "Img_Pienennys", "ZeDigi", "Img_Sulje"};
    }
    void keyboardWalksTheStrip()
    {
        QFETCH(int, modifiers);
        QFETCH(QStringList, walk);
        // The window's own focus, as it has it when it becomes active (the offscreen
        // platform activates windows as it pleases: the keys go straight to the widget).
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        Form_Tamzo->setFocus();
        QCOMPARE(Form_Tamzo->focusWidget(), Form_Tamzo);
        for (const QString &next : walk) {
            QTest::keyClick(Form_Tamzo->focusWidget(), Qt::Key_Tab,
                            Qt::KeyboardModifiers(modifiers));
            QVERIFY(Form_Tamzo->focusWidget());
            QCOMPARE(Form_Tamzo->focusWidget()->objectName(), next);
        }
    }

    void enterOnTheDigitsOpensTheSettings()
    {
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        bool opened = false;
        QTimer::singleShot(0, Form_Asetukset, [&] {
            opened = Form_Asetukset->isVisible();
            Form_Asetukset->accept();
        });
        QTest::keyClick(Form_Tamzo->ui->ZeDigi, Qt::Key_Return);
        QVERIFY(opened);
    }

    void displayReadsTheTick()
    {
        clock = QDateTime(QDate(2026, 12, 15), QTime(11, 57, 57, 0));
        setTarget(15, 12, 2026, 12, 0, 0);
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(Form_Tamzo->ui->ZeDigi)->textInterface();
        QVERIFY(text);
        Form_Tamzo->Timer1Timer();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("123 seconds left"));
        clock = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 1, 0));
        Form_Tamzo->Timer1Timer();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("0 seconds left"));
    }

    // Resting the pointer on any part of the strip shows the target and the time left;
    // the strip's accessible description says the same, made when it is read.
    void tooltipAndDescription_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("digits") << "ZeDigi";
        QTest::newRow("title picture") << "Image1";
        QTest::newRow("close glyph") << "Img_Sulje";
    }
    void tooltipAndDescription()
    {
        QFETCH(QString, part);
        clock = QDateTime(QDate(2026, 12, 12), QTime(10, 58, 59, 0));
        setTarget(15, 12, 2026, 12, 0, 0);
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        Form_Tamzo->Timer1Timer();
        const QString target = QStringLiteral("Tuesday, 15 December 2026 12:00:00\n");
        const QString words = target + "3 days, 1 hour, 1 minute and 1 second left";
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(Form_Tamzo);
        QCOMPARE(strip->text(QAccessible::Description), words);

        QWidget *w = Form_Tamzo->findChild<QWidget *>(part);
        QVERIFY(w);
        const QPoint at(w->width() / 2, w->height() / 2);
        QHelpEvent rest(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &rest);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), words);

        // While it shows, it keeps up with the ticks; the description is read anew.
        clock = clock.addSecs(1);
        Form_Tamzo->Timer1Timer();
        QCOMPARE(QToolTip::text(), target + "3 days, 1 hour and 1 minute left");
        clock = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0, 0));
        QCOMPARE(strip->text(QAccessible::Description), target + "The moment has passed");
        Form_Tamzo->Timer1Timer();
        QCOMPARE(QToolTip::text(), target + "The moment has passed");
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Reading the words between the ticks does not beep for fields that form no date:
    // only the tick does, once.
    void descriptionOfAnImpossibleDateIsSilent()
    {
        setTarget(31, 4, 2027, 12, 0, 0);
        const int before = fixture.beeps();
        const QString words =
            QAccessible::queryAccessibleInterface(Form_Tamzo)->text(QAccessible::Description);
        QCOMPARE(words,
                 QStringLiteral("Saturday, 30 December 1899 00:00:00\nThe moment has passed"));
        QCOMPARE(fixture.beeps(), before);
    }

    void glyphsPressedByAssistiveTechnology()
    {
        // The press action does what a click does: minimise, and close the strip.
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        auto press = [](QWidget *glyph) {
            QAccessibleActionInterface *actions =
                QAccessible::queryAccessibleInterface(glyph)->actionInterface();
            QVERIFY(actions);
            actions->doAction(QAccessibleActionInterface::pressAction());
        };
        // While the settings dialog is open, a press does what a click does: nothing.
        bool shownDuringDialog = false;
        QTimer::singleShot(0, Form_Asetukset, [&] {
            press(Form_Tamzo->ui->Img_Sulje);
            shownDuringDialog = Form_Tamzo->isVisible() && Form_Asetukset->isVisible();
            Form_Asetukset->accept();
        });
        Form_Tamzo->ZeDigiClick();
        QVERIFY(shownDuringDialog);
        QVERIFY(Form_Tamzo->isVisible());

        press(Form_Tamzo->ui->Img_Pienennys);
        QTRY_VERIFY(Form_Tamzo->isMinimized());
        Form_Tamzo->showNormal();
        QTRY_VERIFY(!Form_Tamzo->isMinimized());
        QVERIFY(Form_Tamzo->isVisible());
        press(Form_Tamzo->ui->Img_Sulje);
        QVERIFY(!Form_Tamzo->isVisible());
    }

    // The place saved at the end, after what can happen to a strip stored at 300,200:
    // the window manager puts it at the stored place or at one of its own choosing (or
    // has not placed it yet, and the X server answers 0,0), the user presses on it
    // (before or after its first tick) and drags it or not, the window manager moves it
    // after the first tick (by the keyboard, say).
    void placeKept_data()
    {
        QTest::addColumn<QPoint>("wmPlace");
        QTest::addColumn<bool>("ticks");
        QTest::addColumn<int>("press"); // 0: none, 1: before the first tick, 2: after it
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPoint>("wmMoveAfterTick");
        QTest::addColumn<QPoint>("saved");
        const QPoint stored(300, 200), own(452, 366), none(0, 0);
        QTest::newRow("placed as stored, left alone")
            << stored << true << 0 << none << none << stored;
        QTest::newRow("the wm's own place, before the first tick")
            << own << false << 0 << none << none << stored;
        QTest::newRow("the wm's own place, after the first tick")
            << own << true << 0 << none << none << stored;
        QTest::newRow("not placed yet, after the first tick")
            << none << true << 0 << none << none << stored;
        QTest::newRow("pressed without a drag") << stored << true << 1 << none << none << stored;
        QTest::newRow("pressed at the wm's own place without a drag")
            << own << false << 1 << none << none << stored;
        QTest::newRow("dragged before the first tick")
            << stored << false << 1 << QPoint(40, 30) << none << QPoint(340, 230);
        QTest::newRow("dragged before the first tick, which comes after")
            << stored << true << 1 << QPoint(40, 30) << none << QPoint(340, 230);
        QTest::newRow("dragged from the wm's own place")
            << own << false << 1 << QPoint(40, 30) << none << QPoint(492, 396);
        QTest::newRow("dragged after the first tick")
            << stored << true << 2 << QPoint(-57, 131) << none << QPoint(243, 331);
        QTest::newRow("moved by the wm after the first tick")
            << stored << true << 0 << none << QPoint(10, 0) << QPoint(310, 200);
        QTest::newRow("moved by the wm from its own place after the first tick")
            << own << true << 0 << none << QPoint(0, -16) << QPoint(452, 350);
    }
    void placeKept()
    {
        QFETCH(QPoint, wmPlace);
        QFETCH(bool, ticks);
        QFETCH(int, press);
        QFETCH(QPoint, drag);
        QFETCH(QPoint, wmMoveAfterTick);
        QFETCH(QPoint, saved);
        destroyForms();
        writeBytes(fixture.settingsPath(), "[Tamzo]\nLeft=300\nTop=200\n");
        createForms();
        TForm_Tamzo &strip = *Form_Tamzo;
        QCOMPARE(strip.pos(), QPoint(300, 200));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.move(wmPlace);

        if (press == 1)
            pressAndDrag(strip, drag);
        if (ticks)
            strip.Timer1Timer();
        if (press == 2)
            pressAndDrag(strip, drag);
        strip.move(strip.pos() + wmMoveAfterTick);
        QCOMPARE(strip.placeToKeep(), saved);
        // And the file has it once the program ends.
        QCOMPARE(placeWrittenAtExit(), saved);
    }

    // A stored place is taken as it is while any part of the strip lies on the screen (the
    // offscreen one, 800 x 800 at the origin), however little; one that leaves nothing of
    // it there gives way to the start place. The exit writes where the strip was.
    void storedPlaceOnTheScreen_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QPoint>("place");
        const QPoint start = OffscreenStripStart;
        QTest::newRow("inside") << QByteArray("Left=300\nTop=200\n") << QPoint(300, 200);
        QTest::newRow("its top-left pixel at the bottom-right corner")
            << QByteArray("Left=799\nTop=799\n") << QPoint(799, 799);
        QTest::newRow("its bottom-right pixel at the top-left corner")
            << QByteArray("Left=-119\nTop=-35\n") << QPoint(-119, -35);
        QTest::newRow("its left column on the right edge")
            << QByteArray("Left=799\nTop=-20\n") << QPoint(799, -20);
        QTest::newRow("just right of the screen") << QByteArray("Left=800\nTop=300\n") << start;
        QTest::newRow("just below it") << QByteArray("Left=300\nTop=800\n") << start;
        QTest::newRow("just left of it") << QByteArray("Left=-120\nTop=300\n") << start;
        QTest::newRow("just above it") << QByteArray("Left=300\nTop=-36\n") << start;
        QTest::newRow("off a corner") << QByteArray("Left=800\nTop=800\n") << start;
        QTest::newRow("far off") << QByteArray("Left=5000\nTop=-3000\n") << start;
        QTest::newRow("a left alone, off") << QByteArray("Left=900\n") << start;
        QTest::newRow("a top alone, on") << QByteArray("Top=790\n") << QPoint(170, 790);
    }
    void storedPlaceOnTheScreen()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QPoint, place);
        destroyForms();
        writeBytes(fixture.settingsPath(), "[Tamzo]\n" + stored);
        createForms();
        QCOMPARE(Form_Tamzo->pos(), place);
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        QCOMPARE(Form_Tamzo->placeToKeep(), place);
        QCOMPARE(placeWrittenAtExit(), place);
    }

    // While the program runs, a screen that goes or shrinks may leave the strip where no
    // screen is: the X server keeps a window where it was. Here the strip, shown at
    // 300,200, is left at `lostAt` (after its first tick or a drag, or before either), and
    // the change of the screens is told. Wholly off the screen, it comes back to its start
    // place, kept from then on as a place it was shown at: a tick, then a move by the
    // window manager or a drag by the user. Partly on, it stays where it is.
    void lostFromTheScreen_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QPoint>("dragBefore");
        QTest::addColumn<QPoint>("lostAt");
        QTest::addColumn<QPoint>("place"); // where it is then
        QTest::addColumn<QPoint>("wmMoveAfterTick");
        QTest::addColumn<QPoint>("dragAfterTick");
        QTest::addColumn<QPoint>("saved");
        const QPoint start = OffscreenStripStart, none(0, 0);
        QTest::newRow("off to the right, after the first tick")
            << true << none << QPoint(900, 200) << start << none << none << start;
        QTest::newRow("off below, before the first tick")
            << false << none << QPoint(300, 1000) << start << none << none << start;
        QTest::newRow("off after a drag")
            << true << QPoint(40, 30) << QPoint(-500, -500) << start << none << none << start;
        QTest::newRow("off, then moved by the wm") << true << none << QPoint(900, 200) << start
                                                   << QPoint(1, 0) << none << QPoint(171, 254);
        QTest::newRow("off, then dragged") << true << none << QPoint(900, 200) << start << none
                                           << QPoint(40, 30) << QPoint(210, 284);
        QTest::newRow("one pixel on the screen, after the first tick")
            << true << none << QPoint(799, 799) << QPoint(799, 799) << none << none
            << QPoint(799, 799);
        QTest::newRow("one pixel on the screen, before the first tick")
            << false << none << QPoint(-119, -35) << QPoint(-119, -35) << none << none
            << QPoint(300, 200);
    }
    void lostFromTheScreen()
    {
        QFETCH(bool, ticked);
        QFETCH(QPoint, dragBefore);
        QFETCH(QPoint, lostAt);
        QFETCH(QPoint, place);
        QFETCH(QPoint, wmMoveAfterTick);
        QFETCH(QPoint, dragAfterTick);
        QFETCH(QPoint, saved);
        destroyForms();
        writeBytes(fixture.settingsPath(), "[Tamzo]\nLeft=300\nTop=200\n");
        createForms();
        TForm_Tamzo &strip = *Form_Tamzo;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        if (ticked)
            strip.Timer1Timer();
        if (!dragBefore.isNull())
            pressAndDrag(strip, dragBefore);
        strip.move(lostAt);
        strip.keepOnScreen();
        QCOMPARE(strip.pos(), place);
        if (place != lostAt)
            QCOMPARE(strip.placeToKeep(), place);
        strip.Timer1Timer();
        strip.move(strip.pos() + wmMoveAfterTick);
        if (!dragAfterTick.isNull())
            pressAndDrag(strip, dragAfterTick);
        QCOMPARE(strip.placeToKeep(), saved);
        QCOMPARE(placeWrittenAtExit(), saved);
    }

    void destroyedInReverseOrder()
    {
        aboutForm();
        QStringList gone;
        for (QObject *form :
             {static_cast<QObject *>(Form_About), static_cast<QObject *>(Form_Asetukset),
              static_cast<QObject *>(Form_Tamzo)}) {
            const QString name = form->metaObject()->className();
            connect(form, &QObject::destroyed, this, [&gone, name] { gone << name; });
        }
        destroyForms();
        QCOMPARE(gone, QStringList({"TForm_About", "TForm_Asetukset", "TForm_Tamzo"}));
        QVERIFY(!Form_Tamzo && !Form_Asetukset && !Form_About);
    }
};

QTEST_MAIN(TestF_Tamzo)
#include "tst_F_Tamzo.moc"
