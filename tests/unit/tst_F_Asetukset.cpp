// The settings dialog: the target built from its fields, and its creation.
#include "AccessibleEvents.h"
#include "DateTime.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "ui_F_Asetukset.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

// One set of windows serves the whole class. createdFromTheClock() has to stay the first test,
// because it checks the values the dialog starts with and the later tests type over them.
class TestF_Asetukset : public QObject
{
    Q_OBJECT

    FormsFixture fixture{QDateTime(QDate(2026, 12, 15), QTime(14, 3, 20, 700))};

    static Ui::TForm_Asetukset &ui() { return *Form_Asetukset->ui; }

private slots:
    void initTestCase() { createForms(); }

    void createdFromTheClock()
    {
        // The clock stands at 14:03:20.700 and the field shows 20, so the fraction is dropped and
        // not rounded up to 21.
        QCOMPARE(targetTexts(), QStringList({"15", "12", "2026", "14", "3", "20"}));
        // The years run from the year of the start to fifty years on: 2026 to 2026 + 50 = 2076.
        QCOMPARE(ui().Spin_Year->MinValue(), 2026);
        QCOMPARE(ui().Spin_Year->MaxValue(), 2076);
        QVERIFY(!ui().CheckBox_Paalla->isChecked());
        QVERIFY(!Form_Tamzo->stayOnTop());
        // The expected place belongs to a screen of this size. Checking the size first makes a
        // different screen fail here and not as a misplaced window.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), OffscreenScreen);
        QCOMPARE(Form_Asetukset->pos(), OffscreenSettingsPlace);
        QCOMPARE(Form_Asetukset->windowTitle(), QStringLiteral("Tamzo - Settings"));
        QCOMPARE(Form_Asetukset->size(), QSize(209, 193));
    }

    void target_data()
    {
        QTest::addColumn<QStringList>("fields"); // day, month, year, hour, min, sec
        QTest::addColumn<bool>("dateValid");
        QTest::addColumn<bool>("timeValid");
        QTest::addColumn<QDateTime>("expected");
        // Hour, minute and second default to 0, so a call with a date alone gives midnight, which
        // is also what a valid date with an invalid time must yield.
        auto dt = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        QTest::newRow("ordinary") << QStringList{"24", "12", "2026", "18", "30", "5"} << true
                                  << true << dt(2026, 12, 24, 18, 30, 5);
        // The year 2000 lies below the field's minimum of 2026 and is still expected back as
        // typed: the range does not clamp typed text.
        QTest::newRow("29 Feb 2000")
            << QStringList{"29", "2", "2000", "0", "0", "0"} << true << true << dt(2000, 2, 29);
        QTest::newRow("29 Feb 2024") << QStringList{"29", "2", "2024", "12", "0", "0"} << true
                                     << true << dt(2024, 2, 29, 12);
        // 2100 divides by 100 but not by 400, so it has no 29 February, unlike 2000 above.
        QTest::newRow("29 Feb 2100")
            << QStringList{"29", "2", "2100", "12", "0", "0"} << false << true << QDateTime();
        QTest::newRow("31 April") << QStringList{"31", "4", "2027", "12", "0", "0"} << false << true
                                  << QDateTime();
        QTest::newRow("day 45 while typing")
            << QStringList{"45", "1", "2027", "1", "0", "0"} << false << true << QDateTime();
        QTest::newRow("negative month")
            << QStringList{"1", "-1", "2027", "1", "0", "0"} << false << true << QDateTime();
        // An invalid time does not spoil the date. The expected value is 2 January 2027 at 00:00,
        // and the valid hour 10 is dropped together with the minutes.
        QTest::newRow("minutes 75: date at midnight")
            << QStringList{"2", "1", "2027", "10", "75", "0"} << true << false << dt(2027, 1, 2);
        QTest::newRow("hour 24: date at midnight")
            << QStringList{"2", "1", "2027", "24", "0", "0"} << true << false << dt(2027, 1, 2);
        QTest::newRow("negative second")
            << QStringList{"2", "1", "2027", "1", "0", "-1"} << true << false << dt(2027, 1, 2);
        // Unparsable text counts as the field's minimum: day 1, year of start, hour 0.
        QTest::newRow("empty day and year, lone sign hour")
            << QStringList{"", "3", "", "-", "15", "0"} << true << true << dt(2026, 3, 1, 0, 15);
    }
    void target()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, dateValid);
        QFETCH(bool, timeValid);
        QFETCH(QDateTime, expected);
        typeTarget(fields);
        // The beep counter runs on over the whole class, so the difference is compared and not the
        // total. One beep is due when either the date or the time is invalid.
        const int before = fixture.beeps();
        const TDateTime value = Form_Asetukset->TargetDateTime();
        QCOMPARE(fixture.beeps() - before, (dateValid && timeValid) ? 0 : 1);
        // An invalid date gives exactly 0.0, whatever the time fields hold, and there is nothing
        // to decode.
        if (!dateValid) {
            QCOMPARE(value, 0.0);
            return;
        }
        const DateTimeParts p = decodeDateTime(value);
        QCOMPARE(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)),
                 expected);
        // The target is made of whole seconds; the 700 ms of the fixture's clock must not leak
        // into it.
        QCOMPARE(p.msec, 0);
    }

    void yearOutsideRangeStepsToItsEnd()
    {
        // A step from outside the range lands on the nearest end instead of moving by one: 1999
        // and Up gives 2026, not 2000, and 2100 and Down gives 2076, not 2099.
        typeTarget({"1", "1", "1999", "0", "0", "0"});
        QTest::keyClick(ui().Spin_Year->lineEdit(), Qt::Key_Up);
        QCOMPARE(ui().Spin_Year->text(), QStringLiteral("2026"));
        ui().Spin_Year->lineEdit()->setText("2100");
        QTest::keyClick(ui().Spin_Year->lineEdit(), Qt::Key_Down);
        QCOMPARE(ui().Spin_Year->text(), QStringLiteral("2076"));
    }

    void okAppliesTheSwitch()
    {
        ui().CheckBox_Paalla->setChecked(true);
        QVERIFY(!Form_Tamzo->stayOnTop()); // ticking alone changes nothing
        // The click is queued before exec(), which blocks until the dialog closes; it is delivered
        // by the event loop that exec() runs.
        QTimer::singleShot(0, ui().Btn_Ok, &QPushButton::click);
        QCOMPARE(Form_Asetukset->exec(), int(QDialog::Accepted));
        QVERIFY(Form_Tamzo->stayOnTop());
        // The way back is tested too, and it leaves the strip without stay-on-top for the tests
        // that follow.
        ui().CheckBox_Paalla->setChecked(false);
        QTimer::singleShot(0, ui().Btn_Ok, &QPushButton::click);
        Form_Asetukset->exec();
        QVERIFY(!Form_Tamzo->stayOnTop());
    }

    void escapeDoesNotClose()
    {
        Form_Asetukset->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Asetukset));
        QTest::keyClick(Form_Asetukset, Qt::Key_Escape);
        Form_Asetukset->close();
        QVERIFY(Form_Asetukset->isVisible());
        // Accepting is the way out that works, and it leaves the dialog hidden for the next test.
        Form_Asetukset->accept();
        QVERIFY(!Form_Asetukset->isVisible());
    }

    void tabWalksTheFocusOrder()
    {
        QList<QWidget *> want;
        for (TSpinEdit *spin : targetFields())
            want << spin;
        want << ui().CheckBox_Paalla << ui().Btn_Tietoja << ui().Btn_Ok;
        Form_Asetukset->show();
        // The window must be active first, since QApplication::focusWidget() is null while no
        // window of the application is.
        QVERIFY(QTest::qWaitForWindowActive(Form_Asetukset));
        ui().Spin_Day->setFocus();
        for (QWidget *expected : want) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // In a spin edit the focus sits in the edit inside it, so a focused descendant of the
            // expected widget counts as well.
            QVERIFY2(focus == expected || expected->isAncestorOf(focus),
                     qPrintable(expected->objectName()));
            // The key goes to the widget that has the focus, so each round starts where the last
            // Tab led. A wrong step shows up at the next expected widget.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        Form_Asetukset->accept();
        // Neither button may answer to Enter pressed in a field, so both the default and the
        // automatic default have to be off.
        QVERIFY(!ui().Btn_Ok->isDefault() && !ui().Btn_Ok->autoDefault());
        QVERIFY(!ui().Btn_Tietoja->isDefault() && !ui().Btn_Tietoja->autoDefault());
    }

    void fieldsSayWhichFieldTheyAre_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        const char *rows[][2] = {{"Spin_Day", "Day"},     {"Spin_Month", "Month"},
                                 {"Spin_Year", "Year"},   {"Spin_Hour", "Hours"},
                                 {"Spin_Min", "Minutes"}, {"Spin_Sec", "Seconds"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << row[0] << row[1];
    }
    void fieldsSayWhichFieldTheyAre()
    {
        // A screen reader announces the widget with the keyboard focus, which is the
        // edit inside a spin edit: that one must say which field it is.
        QFETCH(QString, field);
        QFETCH(QString, name);
        auto *spin = Form_Asetukset->findChild<TSpinEdit *>(field);
        QVERIFY(spin);
        Form_Asetukset->show();
        QVERIFY(QTest::qWaitForWindowActive(Form_Asetukset));
        spin->setFocus();
        QTRY_VERIFY(spin->lineEdit()->hasFocus());

        QAccessibleInterface *focused =
            QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::SpinBox);
        QCOMPARE(focused->text(QAccessible::Name), name);
        QCOMPARE(focused->text(QAccessible::Value), spin->text());
        // The spin edit has an accessible object of its own beside that of its inner edit, and
        // both must give the field's name.
        QAccessibleInterface *whole = QAccessible::queryAccessibleInterface(spin);
        QCOMPARE(whole->text(QAccessible::Name), name);
        // The label above the field is its label to assistive technology too (beside
        // the group box, which labels every field in it).
        QStringList labels;
        // Each relation is a pair of an accessible object and the kind of relation; the object's
        // name is collected. The list is searched for the field's name, since it may hold the
        // group box's name as well.
        for (const auto &relation : whole->relations(QAccessible::Label))
            labels << relation.first->text(QAccessible::Name);
        QVERIFY2(labels.contains(name), qPrintable(labels.join(", ")));
        Form_Asetukset->accept();
    }

    // As it shows, before it is active, the dialog tells that it is not the active window:
    // an event Qt's bridge passes on as window:deactivate only for the role Window, which
    // the dialog takes for that moment alone. Then it becomes active as ever, a dialog.
    void tellsItIsNotActiveAsItShows()
    {
        // The recorder must exist before show(), because the event looked for is sent while the
        // dialog is being shown.
        AccessibleEvents events;
        Form_Asetukset->show();
        QVERIFY(QTest::qWaitForWindowActive(Form_Asetukset));
        const QList<AccessibleEvents::Seen> told =
            events.about(Form_Asetukset, QAccessible::StateChanged);
        QVERIFY(!told.isEmpty());
        // The order matters here: the first state change has to be about the active state, and at
        // that moment the role is Window and the state not active. Later events may differ.
        QVERIFY(told.first().changed.active);
        QCOMPARE(told.first().role, QAccessible::Window);
        QVERIFY(!told.first().active);
        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(Form_Asetukset);
        // Asked again once the dialog is active, the role must be back to Dialog; keeping Window
        // would announce the wrong kind of window from then on.
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QVERIFY(dialog->state().active);
        Form_Asetukset->accept();
    }
};

QTEST_MAIN(TestF_Asetukset)
#include "tst_F_Asetukset.moc"
