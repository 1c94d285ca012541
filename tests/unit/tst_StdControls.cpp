// The small standard controls: the clickable image, by mouse and by assistive
// technology; the label that sizes itself to its text.
#include "StdControls.h"
#include "TextExtent.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// Checks two small controls: TImage, which reports clicks through OnClick whether they come from
// the mouse, the keyboard or an accessible action, and TLabel, which fits its size to its text
// when AutoSize is on. The click and sizing tests take a word from their data row, carry out the
// matching action, and then compare one result, the number of signals or the size. The focus test
// compares the painted image pixel by pixel. Each test builds its widgets afresh, so no state
// passes between rows.
class TestStdControls : public QObject
{
    Q_OBJECT

private slots:
    // A click counts only for the left button, pressed and released on the image, or for its
    // equivalents by key and by press action. The modal row expects 0 because an action called by
    // assistive technology does not pass through the event handling that would otherwise block the
    // window behind a dialog.
    void imageClick_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left click") << "left click" << 1;
        QTest::newRow("right click") << "right click" << 0;
        QTest::newRow("press released outside") << "press released outside" << 0;
        QTest::newRow("press action") << "press action" << 1;
        QTest::newRow("press action under a modal dialog") << "press action, modal" << 0;
        QTest::newRow("focus action") << "focus action" << 0;
        // Where its owner lets it take the focus: Enter or Space, once per press.
        QTest::newRow("Enter") << "key Enter" << 1;
        QTest::newRow("Space") << "key Space" << 1;
        QTest::newRow("Enter held: the repeats") << "key Enter repeated" << 0;
        QTest::newRow("a letter") << "key A" << 0;
    }
    void imageClick()
    {
        QFETCH(QString, how);
        QFETCH(int, clicks);
        QWidget parent;
        // Leaves room around the image, so that a release can miss the image and still fall inside
        // its window.
        parent.resize(40, 20);
        auto *image = new TImage(&parent);
        image->setGeometry(4, 4, 8, 8);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Connected before the action, so it counts all the clicks the row causes.
        QSignalSpy spy(image, &TImage::OnClick);
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(image)->actionInterface();
        QVERIFY(actions);

        if (how == "left click") {
            QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(3, 3));
        } else if (how == "right click") {
            QTest::mouseClick(image, Qt::RightButton, {}, QPoint(3, 3));
        } else if (how == "press released outside") {
            QTest::mousePress(image, Qt::LeftButton, {}, QPoint(3, 3));
            // Positions are relative to the image, which is 8 wide, so x = 20 lies outside it, at
            // 24 in the 40 wide parent.
            QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(20, 3));
        } else if (how == "press action") {
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else if (how == "press action, modal") {
            QDialog dialog(&parent);
            dialog.setModal(true);
            // show() returns at once where exec() would wait for the dialog to close, so the
            // action can be called while the dialog is still open. The dialog goes away at the end
            // of this branch.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else if (how.startsWith("key ")) {
            image->setFocusPolicy(Qt::TabFocus);
            parent.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&parent));
            // The image may already have the focus from the window becoming active, and setFocus
            // on a widget that has it does nothing. Clearing it first makes the Tab reason arrive.
            image->clearFocus();
            image->setFocus(Qt::TabFocusReason);
            QVERIFY(image->hasFocus());
            const int key = how.contains("Enter") ? Qt::Key_Return
                            : how.contains("Space") ? Qt::Key_Space
                                                    : Qt::Key_A;
            // The last argument marks the event as an auto-repeat, which is true only for the "key
            // Enter repeated" row. That row sends the repeat alone, without a first press, and so
            // expects no click.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(),
                            how.endsWith("repeated"));
            QApplication::sendEvent(image, &press);
        } else {
            actions->doAction(QAccessibleActionInterface::setFocusAction());
        }
        QCOMPARE(spy.count(), clicks);
    }

    // Assistive technology must find a button it can name and press, so the role, the name and the
    // press action are checked together.
    void imageIsANamedButton()
    {
        QWidget parent;
        auto *image = new TImage(&parent);
        image->setAccessibleName(QStringLiteral("Close"));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(image);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Close"));
        QVERIFY(iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // Only the clickable image is a button; a plain picture stays a picture.
        QLabel picture(&parent);
        picture.setPixmap(QPixmap(8, 8));
        QCOMPARE(QAccessible::queryAccessibleInterface(&picture)->role(), QAccessible::Graphic);
    }

    // A focus the keyboard brought is marked by a white frame along the image's edge; one
    // given as the window becomes active leaves the picture as a mouse user sees it.
    void imageFocusMark_data()
    {
        // Held as an int and cast back to Qt::FocusReason in the test.
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("marked");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason) << false;
    }
    void imageFocusMark()
    {
        QFETCH(int, reason);
        QFETCH(bool, marked);
        QWidget parent;
        parent.resize(40, 20);
        auto *image = new TImage(&parent);
        image->setGeometry(4, 4, 8, 8);
        image->setFocusPolicy(Qt::TabFocus);
        // Uses the same format that the grabbed image is converted to, since QImage compares as
        // unequal when the formats differ.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(156, 99, 49));
        image->setPixmap(QPixmap::fromImage(picture));
        parent.show();
        parent.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        // Paints the image as it stands at the time of the call, so it can be used before, during
        // and after the focus.
        const auto look = [image] {
            return image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        image->clearFocus(); // it may have taken the focus as its window became active
        QCOMPARE(look(), picture);
        image->setFocus(Qt::FocusReason(reason));
        QImage want = picture;
        // Draws the expected frame one pixel wide along the four edges, 0 and 7 being the first
        // and last pixel of the 8 by 8 picture. The corners are set twice, to the same white. The
        // inner 6 by 6 pixels must stay as they were.
        if (marked)
            for (int i = 0; i < 8; ++i)
                for (const QPoint p : {QPoint(i, 0), QPoint(i, 7), QPoint(0, i), QPoint(7, i)})
                    want.setPixel(p, qRgb(255, 255, 255));
        QCOMPARE(look(), want);
        image->clearFocus();
        // The frame must go with the focus, leaving the picture exactly as it was.
        QCOMPARE(look(), picture);
    }

    void labelSizing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("autoSize");
        // Four changes, each with AutoSize on and off, give eight rows. The ones with it off show
        // that the same change then leaves the size alone.
        for (const char *change : {"text", "own font", "parent's font", "switched on"})
            for (bool autoSize : {true, false})
                QTest::addRow("%s, AutoSize %s", change, autoSize ? "on" : "off")
                    << QString::fromLatin1(change) << autoSize;
    }
    void labelSizing()
    {
        QFETCH(QString, change);
        QFETCH(bool, autoSize);
        QWidget parent;
        // A fixed pixel size for the start, so that the change to 26 below is a clear one whatever
        // the system font is.
        QFont small = parent.font();
        small.setPixelSize(10);
        parent.setFont(small);
        // Neither the parent nor the label is shown in this test, so the sizing has to happen
        // without waiting for the label to appear.
        auto *label = new TLabel(&parent);
        label->setGeometry(7, 9, 30, 11);
        label->setText(QStringLiteral("Internet:"));
        // The "switched on" rows start with AutoSize off, so that turning it on later is itself
        // the change under test. With "off" in the second column it simply stays off.
        label->setAutoSize(change == "switched on" ? false : autoSize);
        // The size before the change: already fitted to the text if AutoSize is on, otherwise
        // still 30 by 11.
        const QSize box = label->size();

        QFont large = small;
        large.setPixelSize(26);
        if (change == "text")
            label->setText(QStringLiteral("tamzo@example.org, and more"));
        else if (change == "own font")
            label->setFont(large);
        else if (change == "parent's font")
            parent.setFont(large);
        else
            label->setAutoSize(autoSize);

        // Measured with the label's font after the change, which in the "parent's font" rows is
        // inherited, as the label has none of its own.
        const QSize text = textExtent(label->font(), label->text());
        QCOMPARE(label->pos(), QPoint(7, 9));
        // Each change gives a text size other than the one before.
        QVERIFY(text != box);
        // With AutoSize off the size set at the start must hold, even where the new text no longer
        // fits into it.
        QCOMPARE(label->size(), autoSize ? text : QSize(30, 11));
    }
};

QTEST_MAIN(TestStdControls)
#include "tst_StdControls.moc"
