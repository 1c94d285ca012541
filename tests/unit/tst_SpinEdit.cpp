// The numeric spin edit, driven through real key and mouse events.
#include "AccessibleEvents.h"
#include "SpinEdit.h"
#include "StandInServices.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Drives a TSpinEdit the way a user would and checks what its inner line edit shows, what Value()
// reads from it, and what assistive technology is told. Tests that need focus or real events build
// a Fixture, which puts the spin edit beside a second field that can take the focus away; tests of
// plain reading and setting use a bare TSpinEdit. The rule running through them is that text is
// read as typed, even out of range, and is brought into range only by setValue, by a step, or when
// the focus leaves. Data functions supply the rows for the test of the same name. The beep counter
// is shared by the whole class, so tests compare it before and after an action.
class TestSpinEdit : public QObject
{
    Q_OBJECT

    struct Fixture {
        // Owns the two controls below as its children, so they are destroyed with the fixture and
        // need no delete.
        QWidget window;
        TSpinEdit *spin;
        // Exists only to receive the focus, so that a test can make the spin edit lose it for
        // real.
        QLineEdit *other;
        Fixture(int min, int max, int maxLength)
        {
            spin = new TSpinEdit(&window);
            spin->setGeometry(0, 0, 53, 24);
            other = new QLineEdit(&window);
            other->setGeometry(0, 30, 50, 20);
            spin->setMinValue(min);
            spin->setMaxValue(max);
            spin->setMaxLength(maxLength);
            window.show();
            window.activateWindow();
            // Focus and key handling depend on the window being active, so the wait comes before
            // setFocus. A failed QVERIFY returns from the constructor at this point.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            spin->setFocus();
        }
        // Selecting everything first makes the first key replace the old text. Without it the new
        // characters would join the old ones and could run into the maximum length: with a limit
        // of 2, "18" would leave no room for "25".
        void type(const QString &text)
        {
            spin->lineEdit()->selectAll();
            QTest::keyClicks(spin->lineEdit(), text);
        }
    };

    // Lives as long as the test object, so its count carries over from one test or row to the
    // next.
    StandInServices standIns; // counts the beeps

private slots:
    // The rows are read against a range of 1 to 31. Text that is no whole 32-bit number gives the
    // minimum, 1; any other number comes back unchanged, even outside the range.
    void readsTextWithoutClamping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("in range") << "15" << 15;
        QTest::newRow("above range reads as typed") << "45" << 45;
        QTest::newRow("leading blanks and plus") << "  +7" << 7;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("empty -> minimum") << "" << 1;
        QTest::newRow("lone sign -> minimum") << "-" << 1;
        QTest::newRow("decimal separator -> minimum") << "1.5" << 1;
        // Blanks are treated differently by side: in front of the number they are skipped, as in "
        // +7", but one after it makes the whole text unreadable.
        QTest::newRow("trailing blank -> minimum") << "5 " << 1;
        // One more than the largest 32-bit integer, so it must fall back to the minimum and not
        // wrap round to a negative number. The next row is the largest that still fits.
        QTest::newRow("beyond 32 bits -> minimum") << "2147483648" << 1;
        QTest::newRow("32-bit maximum") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int: the plain literal would
        // have a wider type and no longer match the int column.
        QTest::newRow("32-bit minimum") << "-2147483648" << -2147483647 - 1;
    }
    void readsTextWithoutClamping()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        TSpinEdit spin;
        spin.setMinValue(1);
        spin.setMaxValue(31);
        spin.lineEdit()->setText(text);
        QCOMPARE(spin.Value(), value);
        // Reading must not rewrite the field: after Value() has returned the minimum for "1.5",
        // the text is still "1.5".
        QCOMPARE(spin.text(), text);
    }

    // setValue clamps at once, 13 to 12 and -5 to 1 in a range of 1 to 12. Moving the range does
    // not: with 7 in the field and a new range of 8 to 20, both text and value stay 7.
    void setValueClampsAndRangeLeavesText()
    {
        TSpinEdit spin;
        spin.setMinValue(1);
        spin.setMaxValue(12);
        spin.setValue(13);
        QCOMPARE(spin.text(), QStringLiteral("12"));
        spin.setValue(-5);
        QCOMPARE(spin.text(), QStringLiteral("1"));
        spin.setValue(7);
        spin.setMinValue(8);
        spin.setMaxValue(20);
        QCOMPARE(spin.text(), QStringLiteral("7"));
        QCOMPARE(spin.Value(), 7);
    }

    void typedValueClampedWhenFocusLeaves()
    {
        Fixture f(1, 31, 2);
        f.type("45");
        QCOMPARE(f.spin->Value(), 45);
        QCOMPARE(f.spin->text(), QStringLiteral("45"));
        // Moving the focus to the other field is what triggers the clamp from 45 to 31. Up to here
        // both the text and Value() still give 45.
        f.other->setFocus();
        QTRY_COMPARE(f.spin->text(), QStringLiteral("31"));
    }

    // Both reasons take the focus away for a time without the user having moved on to another
    // field, so half-finished text must not be corrected under them.
    void focusLossWithoutLeavingKeepsText_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("context menu") << int(Qt::PopupFocusReason);
        QTest::newRow("another application") << int(Qt::ActiveWindowFocusReason);
    }
    void focusLossWithoutLeavingKeepsText()
    {
        QFETCH(int, reason);
        Fixture f(1, 31, 2);
        f.type("45");
        // The event is sent straight to the line edit because the test has to choose the reason.
        // The out-of-range 45 must survive it.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(f.spin->lineEdit(), &out);
        QCOMPARE(f.spin->text(), QStringLiteral("45"));
        // The counterpart to the event above: the same text with a Tab reason is clamped to 31,
        // which shows that the reason alone makes the difference.
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.spin->lineEdit(), &tab);
        QCOMPARE(f.spin->text(), QStringLiteral("31"));
    }

    void unparsableTextSurvivesFocusLoss()
    {
        Fixture f(1, 31, 2);
        f.type("-");
        f.other->setFocus();
        // Waits until the focus has really moved; otherwise the unchanged text below would prove
        // nothing.
        QTRY_VERIFY(f.other->hasFocus());
        // A lone sign reads as the minimum, 1, but the fallback value is not written back, so the
        // clamp on leaving applies to readable numbers only.
        QCOMPARE(f.spin->text(), QStringLiteral("-"));
        QCOMPARE(f.spin->Value(), 1);
    }

    void maxLengthLimitsTyping()
    {
        Fixture f(1, 9999, 4);
        // Six keys against a limit of four: the first four stay and the rest are dropped, so the
        // field does not scroll on to "3456".
        f.type("123456");
        QCOMPARE(f.spin->text(), QStringLiteral("1234"));
    }

    // A step starts from the value as read and the result is then clamped. From 1999, Up gives
    // 2000, which is raised to 2026; from 3000, Down gives 2999, which is lowered to 2076.
    // Clamping before the step would give 2027 and 2075 instead.
    void arrowKeysStepFromValueRead()
    {
        Fixture f(2026, 2076, 4);
        f.spin->lineEdit()->setText("1999");
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Up);
        QCOMPARE(f.spin->text(), QStringLiteral("2026"));
        f.spin->lineEdit()->setText("3000");
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Down);
        QCOMPARE(f.spin->text(), QStringLiteral("2076"));
        f.spin->lineEdit()->setText("2030");
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Up);
        QCOMPARE(f.spin->text(), QStringLiteral("2031"));
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Down);
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Down);
        QCOMPARE(f.spin->text(), QStringLiteral("2029"));
    }

    void buttonsStepAndRepeat()
    {
        Fixture f(0, 59, 2);
        f.spin->setValue(10);
        // These two times, in milliseconds, are also used further down to work out how long to
        // wait after the release.
        QCOMPARE(f.spin->upButton()->autoRepeatDelay(), 400);
        QCOMPARE(f.spin->upButton()->autoRepeatInterval(), 100);
        QTest::mouseClick(f.spin->upButton(), Qt::LeftButton);
        QCOMPARE(f.spin->Value(), 11);
        QTest::mouseClick(f.spin->downButton(), Qt::LeftButton);
        QTest::mouseClick(f.spin->downButton(), Qt::LeftButton);
        QCOMPARE(f.spin->Value(), 9);
        // Held down: one step at once, then more once the repeat starts. The timeout only
        // bounds the wait on a machine that is slow to run the test at all.
        QTest::mousePress(f.spin->upButton(), Qt::LeftButton);
        QCOMPARE(f.spin->Value(), 10);
        // The press itself gave 10, so reaching 12 takes at least two repeats: the first after the
        // delay, the second after the interval.
        QTRY_VERIFY_WITH_TIMEOUT(f.spin->Value() >= 12, 60000);
        QTest::mouseRelease(f.spin->upButton(), Qt::LeftButton);
        // Taken after the release, since how many repeats ran by then depends on the speed of the
        // machine.
        const int released = f.spin->Value();
        // Released, it stops: a timer set now for later than the next repeat was due has
        // fired, so a repeat left running would have fired before it.
        bool later = false;
        // 400 + 2 * 100 = 600 ms, longer than either the first delay or a single interval.
        QTimer::singleShot(f.spin->upButton()->autoRepeatDelay() +
                               2 * f.spin->upButton()->autoRepeatInterval(),
                           [&later] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 60000);
        QCOMPARE(f.spin->Value(), released);
    }

    // The filter works on single characters, not on whether the result is a number: a decimal
    // point is let in although "12." then reads as the minimum. A refused key must beep once and
    // leave the text alone.
    void rejectedCharactersBeep_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << int(Qt::Key_7) << "7" << true;
        QTest::newRow("plus") << int(Qt::Key_Plus) << "+" << true;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << true;
        QTest::newRow("decimal point") << int(Qt::Key_Period) << "." << true;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << false;
        QTest::newRow("space") << int(Qt::Key_Space) << " " << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << false;
    }
    void rejectedCharactersBeep()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // With a maximum length of 0 a third character is still expected to go in after "12", so 0
        // does not limit the typing.
        Fixture f(0, 99999, 0);
        f.spin->lineEdit()->setText("12");
        // Puts the cursor at the end with nothing selected, so an accepted key is appended, "12"
        // and "7" giving "127", and does not replace anything.
        f.spin->lineEdit()->end(false);
        const int before = standIns.beeps();
        // Built by hand so that the event carries exactly the text of the row, such as "\r" for
        // both Enter keys.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(f.spin->lineEdit(), &press);
        QCOMPARE(standIns.beeps() - before, accepted ? 0 : 1);
        QCOMPARE(f.spin->text(), accepted ? QStringLiteral("12") + text : QStringLiteral("12"));
    }

    // Backspace is neither digit nor sign, yet it edits the field, so the character filter must
    // let it through without a beep.
    void backspaceIsAccepted()
    {
        Fixture f(0, 59, 2);
        f.spin->lineEdit()->setText("42");
        f.spin->lineEdit()->end(false);
        const int before = standIns.beeps();
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(f.spin->text(), QStringLiteral("4"));
        QCOMPARE(standIns.beeps(), before);
    }

    // Gives the order in which a name is looked for: the control's own accessible name, then the
    // label whose buddy it is, then the title of the group box around it.
    void editCarriesTheFieldName_data()
    {
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("buddyLabel");
        QTest::addColumn<QString>("name");
        QTest::newRow("buddy label") << ""
                                     << "Minutes"
                                     << "Minutes";
        QTest::newRow("own accessible name before the label") << "Width"
                                                              << "Minutes"
                                                              << "Width";
        QTest::newRow("only the group box") << ""
                                            << ""
                                            << "Date and time";
    }
    void editCarriesTheFieldName()
    {
        // The edit inside has the focus, so it is the one a screen reader announces.
        QFETCH(QString, accessibleName);
        QFETCH(QString, buddyLabel);
        QFETCH(QString, name);
        QGroupBox group(QStringLiteral("Date and time"));
        auto *spin = new TSpinEdit(&group);
        spin->setAccessibleName(accessibleName);
        // The buddy is the spin edit, not the edit inside, so the name has to be passed inwards.
        // With an empty row no label is made at all, which leaves the group box as the only
        // source.
        if (!buddyLabel.isEmpty())
            (new QLabel(buddyLabel, &group))->setBuddy(spin);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(spin->lineEdit());
        QVERIFY(edit);
        QCOMPARE(edit->role(), QAccessible::SpinBox);
        QCOMPARE(edit->text(QAccessible::Name), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(spin)->text(QAccessible::Name), name);
    }

    // The edit, which has the focus, is a spin button: the value as the field reads it,
    // its range, and the field's whole text, as one run of attributes.
    void fieldIsASpinButton_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("a day") << 1 << 31 << 2 << "18" << 18;
        QTest::newRow("a year, four characters") << 2026 << 2076 << 4 << "2026" << 2026;
        QTest::newRow("beyond the range, read as typed") << 1 << 31 << 2 << "45" << 45;
        // Here the value, 0, comes from the minimum while the text stays empty, so the character
        // loop in the test does not run and only the checks around it apply.
        QTest::newRow("empty, read as the minimum") << 0 << 59 << 2 << "" << 0;
    }
    void fieldIsASpinButton()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, maxLength);
        QFETCH(QString, text);
        QFETCH(int, value);
        Fixture f(min, max, maxLength);
        f.spin->lineEdit()->setText(text);
        // Makes the selection the whole text, which the selection check further down compares with
        // the row's text.
        f.spin->lineEdit()->selectAll();
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(f.spin->lineEdit());
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::SpinBox);
        QVERIFY(field->state().editable);
        QVERIFY(field->state().focused);

        QAccessibleValueInterface *values = field->valueInterface();
        QVERIFY(values);
        // The row with 45 in a range of 1 to 31 shows that the value is reported as read, while
        // minimum and maximum still give the range.
        QCOMPARE(values->currentValue().toInt(), value);
        QCOMPARE(values->minimumValue().toInt(), min);
        QCOMPARE(values->maximumValue().toInt(), max);
        QCOMPARE(values->minimumStepSize().toInt(), 1);

        QAccessibleTextInterface *chars = field->textInterface();
        QVERIFY(chars);
        QVERIFY(field->editableTextInterface());
        const int count = int(text.size());
        QCOMPARE(chars->characterCount(), count);
        QCOMPARE(chars->text(0, count), text);
        int start = -1;
        int end = -1;
        chars->selection(0, &start, &end);
        QCOMPARE(chars->text(start, end), text);
        // Character rectangles are in screen coordinates, so the edit's own rectangle is mapped to
        // the screen before the two are compared.
        const QRect edit(f.spin->lineEdit()->mapToGlobal(QPoint(0, 0)),
                         f.spin->lineEdit()->size());
        int left = edit.left();
        for (int i = 0; i < count; ++i) {
            // Whichever offset is asked for, the run must span the whole text, from 0 to count.
            chars->attributes(i, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, count);
            const QRect place = chars->characterRect(i);
            QVERIFY(!place.isEmpty());
            QVERIFY(edit.contains(place));
            QVERIFY(place.left() >= left); // left to right, none over another
            // QRect::right() is the last pixel inside, so the next character may start one further
            // on: a character 6 wide at 100 ends at 105, and the next may begin at 106.
            left = place.right() + 1;
            // The way back: the centre of a character's rectangle must lead to the same offset.
            QCOMPARE(chars->offsetAtPoint(place.center()), i);
        }
        // The offset just past the last character has no rectangle; for empty text that is offset
        // 0.
        QCOMPARE(chars->characterRect(count), QRect());
    }

    // Each change of the value is told as the value the field then reads: by the keys,
    // by the arrows, by typing.
    void valueChangesAreTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("Up key") << "Up" << QList<int>{19};
        QTest::newRow("Down key") << "Down" << QList<int>{17};
        QTest::newRow("up arrow") << "up arrow" << QList<int>{19};
        QTest::newRow("down arrow") << "down arrow" << QList<int>{17};
        QTest::newRow("typing over the value") << "type 25" << QList<int>{2, 25};
        QTest::newRow("Backspace") << "Backspace" << QList<int>{1};
    }
    void valueChangesAreTold()
    {
        QFETCH(QString, how);
        QFETCH(QList<int>, told);
        Fixture f(1, 31, 2);
        f.spin->setValue(18);
        f.spin->lineEdit()->end(false);
        // Set up after the value has been put to 18, since the lists in the rows leave that first
        // change out.
        AccessibleEvents events;
        QLineEdit *edit = f.spin->lineEdit();
        // The last branch serves the "type 25" row: mid(5) cuts off "type " and leaves the "25" to
        // be typed.
        if (how == "Up")
            QTest::keyClick(edit, Qt::Key_Up);
        else if (how == "Down")
            QTest::keyClick(edit, Qt::Key_Down);
        else if (how == "up arrow")
            QTest::mouseClick(f.spin->upButton(), Qt::LeftButton);
        else if (how == "down arrow")
            QTest::mouseClick(f.spin->downButton(), Qt::LeftButton);
        else if (how == "Backspace")
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            f.type(how.mid(5));
        QList<int> values;
        for (const AccessibleEvents::Seen &s : events.about(edit, QAccessible::ValueChanged)) {
            QCOMPARE(s.role, QAccessible::SpinBox);
            values << s.value.toInt();
        }
        QCOMPARE(values, told);
        // last() needs a list that is not empty. The comparison before it sees to that, as it ends
        // the test on a mismatch and each row expects at least one value.
        QCOMPARE(values.last(), f.spin->Value());
    }

    // The arrows are left out: the spin edit holds its field alone.
    void spinHoldsTheFieldAlone()
    {
        Fixture f(1, 31, 2);
        QAccessibleInterface *spin = QAccessible::queryAccessibleInterface(f.spin);
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(f.spin->lineEdit());
        QCOMPARE(spin->childCount(), 1);
        QCOMPARE(spin->child(0), field);
        QCOMPARE(spin->indexOfChild(field), 0);
        QCOMPARE(field->parent(), spin);
        // The button does have a place in the widget, but it is not counted among the accessible
        // children, so its index is -1.
        QCOMPARE(spin->indexOfChild(QAccessible::queryAccessibleInterface(f.spin->upButton())), -1);
        const QPoint onField = field->rect().center();
        QCOMPARE(spin->childAt(onField.x(), onField.y()), field);
        const QPoint onArrow = f.spin->upButton()->mapToGlobal(f.spin->upButton()->rect().center());
        // A point on the arrow lies inside the spin edit but not on the field, so it must find no
        // child, not the nearest one.
        QCOMPARE(spin->childAt(onArrow.x(), onArrow.y()), nullptr);
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// after it because a Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_MAIN(TestSpinEdit)
#include "tst_SpinEdit.moc"
