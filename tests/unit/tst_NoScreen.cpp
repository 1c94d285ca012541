// The windows on a platform that reports no screen, as Qt does while every monitor is
// unplugged: Qt's offscreen platform with a configuration of no screens. The windows
// are made and placed by the stand-in screen, and the fonts take the reference
// resolution. Nothing is shown: Qt itself refuses to make a window without a screen.
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "FileBytes.h"
#include "FontHeight.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QTest>

class TestNoScreen : public QObject
{
    Q_OBJECT

    FormsFixture fixture;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QGuiApplication::primaryScreen(), "the platform reports a screen");
        QVERIFY(QGuiApplication::screens().isEmpty());
    }

    void standIn()
    {
        QCOMPARE(primaryScreenGeometry(), QRect(0, 0, 640, 480));
        QCOMPARE(screenDotsPerInch(), 96.0);
    }

    // With no settings file the strip and the settings dialog take their first places
    // from the stand-in, as they would from a 640 x 480 screen.
    void windowsPlacedByTheStandIn()
    {
        createForms();
        QCOMPARE(Form_Tamzo->pos(), QPoint(130, 148));
        QCOMPARE(Form_Tamzo->size(), QSize(120, 36));
        QCOMPARE(Form_Asetukset->pos(), QPoint(160, 120));
        QCOMPARE(aboutForm()->size(), QSize(205, 220));
    }

    // With no screen to judge by, a stored place is taken as it is, far as it may lie from
    // the stand-in: the monitors may come back as they were. Nor does the change of the
    // screens that brings none move the strip.
    void storedPlaceKept()
    {
        destroyForms();
        writeBytes(fixture.settingsPath(), "[Tamzo]\nLeft=3000\nTop=2000\n");
        createForms();
        QCOMPARE(Form_Tamzo->pos(), QPoint(3000, 2000));
        Form_Tamzo->keepOnScreen();
        QCOMPARE(Form_Tamzo->pos(), QPoint(3000, 2000));
    }
};

QTEST_MAIN(TestNoScreen)
#include "tst_NoScreen.moc"
