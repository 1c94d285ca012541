// The strip on a platform with two screens side by side, the primary one on the right
// (Qt's offscreen platform with a configuration of two, which adds its screens in the order
// of their names, the first the primary): it starts on the primary screen, keeps a stored
// place on either screen, and leaves one that lies on neither.
#include "F_Tamzo.h"
#include "FileBytes.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "IniFile.h"
#include "Settings.h"
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace
{
// On the primary screen, 800 x 600 at 1024,0: a quarter of its free width and a third
// of its free height into it.
const QPoint Start(1024 + 170, 188);
} // namespace

class TestTwoScreens : public QObject
{
    Q_OBJECT

    FormsFixture fixture;

private slots:
    void initTestCase()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(1024, 0, 800, 600));
        QCOMPARE(screens.last()->geometry(), QRect(0, 0, 1024, 768));
    }

    void placeAtStart_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("none stored") << QByteArray() << Start;
        QTest::newRow("on the left screen")
            << QByteArray("Left=100\nTop=100\n") << QPoint(100, 100);
        QTest::newRow("on the primary screen")
            << QByteArray("Left=1500\nTop=300\n") << QPoint(1500, 300);
        QTest::newRow("across the seam") << QByteArray("Left=980\nTop=300\n") << QPoint(980, 300);
        QTest::newRow("under the primary screen, beside the left one")
            << QByteArray("Left=1100\nTop=700\n") << Start;
        QTest::newRow("reaching the left screen from under the primary one")
            << QByteArray("Left=1000\nTop=700\n") << QPoint(1000, 700);
        QTest::newRow("left of both") << QByteArray("Left=-500\nTop=300\n") << Start;
    }
    void placeAtStart()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QPoint, place);
        writeBytes(fixture.settingsPath(), "[Tamzo]\n" + stored);
        createForms();
        QCOMPARE(Form_Tamzo->pos(), place);
        destroyForms();
        const TIniFile ini(fixture.settingsPath());
        QCOMPARE(QPoint(ini.ReadInteger(SettingsSection, "Left", -1),
                        ini.ReadInteger(SettingsSection, "Top", -1)),
                 place);
    }

    // Left where neither screen is while the program runs, it comes back to the primary one.
    void lostBetweenTheScreens()
    {
        writeBytes(fixture.settingsPath(), "[Tamzo]\nLeft=100\nTop=100\n");
        createForms();
        Form_Tamzo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_Tamzo));
        // Newer Qt hands a shown window's move to the platform, which tells it back
        // later (pos() too): the strip judges by where the window stands, so that first.
        Form_Tamzo->move(1100, 700);
        QTRY_COMPARE(windowPlace(Form_Tamzo), QPoint(1100, 700));
        Form_Tamzo->keepOnScreen();
        QTRY_COMPARE(Form_Tamzo->pos(), Start);
        Form_Tamzo->move(1000, 700);
        QTRY_COMPARE(windowPlace(Form_Tamzo), QPoint(1000, 700));
        Form_Tamzo->keepOnScreen();
        QCOMPARE(Form_Tamzo->pos(), QPoint(1000, 700));
    }
};

QTEST_MAIN(TestTwoScreens)
#include "tst_TwoScreens.moc"
