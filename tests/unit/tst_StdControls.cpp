// The small standard controls: the clickable image, by mouse and by assistive
// technology.
#include "StdControls.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>

class TestStdControls : public QObject
{
    Q_OBJECT

private slots:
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
    }
    void imageClick()
    {
        QFETCH(QString, how);
        QFETCH(int, clicks);
        QWidget parent;
        parent.resize(40, 20);
        auto *image = new TImage(&parent);
        image->setGeometry(4, 4, 8, 8);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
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
            QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(20, 3));
        } else if (how == "press action") {
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else if (how == "press action, modal") {
            QDialog dialog(&parent);
            dialog.setModal(true);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else {
            actions->doAction(QAccessibleActionInterface::setFocusAction());
        }
        QCOMPARE(spy.count(), clicks);
    }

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
};

QTEST_MAIN(TestStdControls)
#include "tst_StdControls.moc"
