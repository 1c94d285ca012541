// The strip: start position, the tick with the clock injected, the on-top switch
// and the order of creation and destruction.
#include "Beep.h"
#include "DateTime.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "Forms.h"
#include "PaintCounter.h"
#include "Settings.h"
#include "ui_F_Asetukset.h"
#include "ui_F_Tamzo.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestF_Tamzo : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsDir;

    QDateTime clock{QDate(2026, 12, 15), QTime(11, 59, 0, 0), Qt::LocalTime};

    static void setTarget(int d, int mo, int y, int h, int mi, int s)
    {
        auto &u = *Form_Asetukset->ui;
        u.Spin_Day->setValue(d);
        u.Spin_Month->setValue(mo);
        u.Spin_Year->lineEdit()->setText(QString::number(y));
        u.Spin_Hour->setValue(h);
        u.Spin_Min->setValue(mi);
        u.Spin_Sec->setValue(s);
    }
    static int shown() { return Form_Tamzo->ui->ZeDigi->Value(); }

private slots:
    void initTestCase()
    {
        setSettingsFileForTesting(settingsDir.filePath("TAMZO.CFG"));
        setClockForTesting([this] { return clock; });
        createForms();
    }
    void cleanupTestCase() { setClockForTesting({}); }

    void layout()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(Form_Tamzo->pos(), QPoint((screen.width() - 120) / 4, (screen.height() - 36) / 3));
        QCOMPARE(Form_Tamzo->size(), QSize(120, 36));
        QVERIFY(Form_Tamzo->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(Form_Tamzo->Timer1.interval(), 1000);
        QVERIFY(Form_Tamzo->Timer1.isActive());
        auto &u = *Form_Tamzo->ui;
        QCOMPARE(u.ZeDigi->Digis(), 12);
        QCOMPARE(u.ZeDigi->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(5, 16));
        QCOMPARE(u.Img_Pienennys->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(96, 4));
        QCOMPARE(u.Img_Sulje->mapTo(Form_Tamzo, QPoint(0, 0)), QPoint(107, 4));
        QCOMPARE(u.ZeDigi->cursor().shape(), Qt::PointingHandCursor);
    }

    void showsZeroBeforeTheFirstTick()
    {
        // Created a moment ago with a target ahead: no tick yet, the first one an
        // interval after creation.
        setTarget(1, 1, 2027, 0, 0, 0);
        QVERIFY(Form_Tamzo->Timer1.remainingTime() > 500);
        QCOMPARE(shown(), 0);
    }

    void tick_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("value");
        QTest::newRow("11:59:58.400") << QTime(11, 59, 58, 400) << 2;
        QTest::newRow("11:59:58.600") << QTime(11, 59, 58, 600) << 1;
        QTest::newRow("11:59:59.600") << QTime(11, 59, 59, 600) << 0;
        QTest::newRow("12:00:00.000") << QTime(12, 0, 0, 0) << 0;
        QTest::newRow("13:00") << QTime(13, 0, 0, 0) << 0;
        QTest::newRow("one day before") << QTime(12, 0, 0, 0) << -86400;
    }
    void tick()
    {
        QFETCH(QTime, now);
        QFETCH(int, value);
        setTarget(15, 12, 2026, 12, 0, 0);
        clock = QDateTime(QDate(2026, 12, 15), now, Qt::LocalTime);
        if (value < 0) { // the row of a whole day ahead
            clock = clock.addDays(-1);
            value = 86400;
        }
        Form_Tamzo->Timer1Timer();
        QCOMPARE(shown(), value);
    }

    void impossibleDateCountsZeroAndBeeps()
    {
        setTarget(31, 4, 2027, 12, 0, 0);
        const int before = beepCount();
        Form_Tamzo->Timer1Timer();
        Form_Tamzo->Timer1Timer();
        QCOMPARE(shown(), 0);
        QCOMPARE(beepCount() - before, 2);
    }

    void fiftyYearsShowInFull()
    {
        clock = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime);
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

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("window") << "TForm_Tamzo"
                                << "Tamzo" << QAccessible::Window;
        QTest::newRow("display") << "ZeDigi"
                                 << "Countdown" << QAccessible::StaticText;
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

    void displayReadsTheTick()
    {
        clock = QDateTime(QDate(2026, 12, 15), QTime(11, 57, 57, 0), Qt::LocalTime);
        setTarget(15, 12, 2026, 12, 0, 0);
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(Form_Tamzo->ui->ZeDigi)->textInterface();
        QVERIFY(text);
        Form_Tamzo->Timer1Timer();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("123 seconds left"));
        clock = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 1, 0), Qt::LocalTime);
        Form_Tamzo->Timer1Timer();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("0 seconds left"));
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

    void destroyedInReverseOrder()
    {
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
