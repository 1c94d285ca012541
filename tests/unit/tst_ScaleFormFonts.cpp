// Font scaling of the windows at the common screen resolutions.
#include "Application.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "FontHeight.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "ScaleFormFonts.h"
#include "Settings.h"
#include "StdControls.h"
#include "TextExtent.h"
#include "ui_F_Asetukset.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{
struct Snapshot {
    QMap<QString, int> heights;
    QMap<QString, QRect> geometry;
};

Snapshot snapshot(QWidget *form)
{
    Snapshot s;
    s.heights[QStringLiteral("<window>")] = fontHeight(form);
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // The dialogs are children of the strip, but windows of their own.
        if (w->objectName().isEmpty() || w->window() != form)
            continue;
        s.heights[w->objectName()] = fontHeight(w);
        s.geometry[w->objectName()] = w->geometry();
    }
    s.geometry[QStringLiteral("<window>")] = form->geometry();
    return s;
}
} // namespace

class TestScaleFormFonts : public QObject
{
    Q_OBJECT

    FormsFixture fixture;

private slots:
    void init() { createForms(); }
    void cleanup() { destroyForms(); }

    void windows_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("factor"); // -1: the routine leaves everything alone
        QTest::newRow("72 dpi") << 72 << 0;
        QTest::newRow("96 dpi") << 96 << -1;
        QTest::newRow("120 dpi") << 120 << 1;
        QTest::newRow("144 dpi") << 144 << 1;
        QTest::newRow("192 dpi") << 192 << 2;
        QTest::newRow("288 dpi") << 288 << 3;
    }
    void windows()
    {
        QFETCH(int, dpi);
        QFETCH(int, factor);
        const QList<QWidget *> forms = {Form_Tamzo, Form_Asetukset, aboutForm()};
        for (QWidget *form : forms) {
            const Snapshot before = snapshot(form);
            QList<QWidget *> direct;
            for (QObject *o : form->children())
                if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
                    direct << w;
            const QFont windowFont = form->font();

            ScaleFormFonts(form, dpi);

            const Snapshot after = snapshot(form);
            // Nothing moves, and only labels sized to their text change size: to
            // their text's in the font they now have.
            QCOMPARE(after.geometry.keys(), before.geometry.keys());
            for (auto it = after.geometry.cbegin(); it != after.geometry.cend(); ++it) {
                const QRect was = before.geometry.value(it.key());
                QVERIFY2(it->topLeft() == was.topLeft(), qPrintable(it.key()));
                QSize want = was.size();
                const auto *label = form->findChild<TLabel *>(it.key());
                if (label && label->AutoSize())
                    want = textExtent(label->font(), label->text());
                QVERIFY2(it->size() == want, qPrintable(it.key()));
            }
            QCOMPARE(form->font(), windowFont);
            QCOMPARE(after.heights.value("<window>"), before.heights.value("<window>"));
            for (QWidget *w : direct) {
                const int want = factor < 0 ? before.heights[w->objectName()]
                                            : before.heights[w->objectName()] * factor;
                QVERIFY2(fontHeight(w) == want, qPrintable(w->objectName()));
                if (want < 0)
                    QCOMPARE(w->font().pixelSize(), -want);
                // Everything below a direct child that had no font of its own follows it.
                for (QWidget *nested : w->findChildren<QWidget *>()) {
                    if (nested->testAttribute(Qt::WA_SetFont) || nested->isWindow())
                        continue;
                    QVERIFY2(fontHeight(nested) == fontHeight(w), qPrintable(nested->objectName()));
                    QCOMPARE(nested->font().pixelSize(), w->font().pixelSize());
                }
            }
        }
    }

    void settingsDialogAt192()
    {
        ScaleFormFonts(Form_Asetukset, 192);
        auto &u = *Form_Asetukset->ui;
        for (QWidget *w : QList<QWidget *>{u.GroupBox1, u.Btn_Ok, u.Btn_Tietoja, u.CheckBox_Paalla,
                                           u.Label8, u.Label12, u.Spin_Day, u.Spin_Sec})
            QVERIFY2(fontHeight(w) == -24, qPrintable(w->objectName()));
        QCOMPARE(u.Spin_Day->lineEdit()->font().pixelSize(), 24);
        QCOMPARE(u.Label8->font().pixelSize(), 24);
        QCOMPARE(fontHeight(Form_Asetukset), -12);
        QCOMPARE(u.Spin_Day->geometry(), QRect(13, 39, 53, 24));
    }

    // What Qt reports of a screen, per the user's Xft.dpi and scale factors: the
    // logical resolution is divided by QT_SCREEN_SCALE_FACTORS but not by
    // QT_SCALE_FACTOR; the device pixel ratio is the product of every factor.
    void userScaleFactor_data()
    {
        QTest::addColumn<double>("logicalDpi");
        QTest::addColumn<double>("globalFactor");
        QTest::addColumn<double>("devicePixelRatio");
        QTest::addColumn<int>("pixelsPerInch");
        QTest::addColumn<int>("groupBoxHeight"); // the settings dialog's, -12 in the layout
        QTest::newRow("96 dpi, no factor") << 96.0 << 1.0 << 1.0 << 96 << -12;
        QTest::newRow("192 dpi, no factor") << 192.0 << 1.0 << 1.0 << 192 << -24;
        QTest::newRow("72 dpi, no factor") << 72.0 << 1.0 << 1.0 << 72 << 0;
        QTest::newRow("96 dpi, QT_SCALE_FACTOR=2") << 96.0 << 2.0 << 2.0 << 96 << -12;
        QTest::newRow("192 dpi, QT_SCALE_FACTOR=2") << 192.0 << 2.0 << 2.0 << 96 << -12;
        QTest::newRow("96 dpi, QT_SCREEN_SCALE_FACTORS=2") << 48.0 << 1.0 << 2.0 << 96 << -12;
        QTest::newRow("192 dpi, QT_SCREEN_SCALE_FACTORS=2") << 96.0 << 1.0 << 2.0 << 96 << -12;
        QTest::newRow("192 dpi, both factors 2") << 96.0 << 2.0 << 4.0 << 96 << -12;
        QTest::newRow("288 dpi, QT_SCALE_FACTOR=3") << 288.0 << 3.0 << 3.0 << 96 << -12;
        QTest::newRow("384 dpi, QT_SCALE_FACTOR=2") << 384.0 << 2.0 << 2.0 << 192 << -24;
        QTest::newRow("576 dpi, QT_SCREEN_SCALE_FACTORS=2") << 288.0 << 1.0 << 2.0 << 288 << -36;
        QTest::newRow("144 dpi, QT_SCALE_FACTOR=1.5") << 144.0 << 1.5 << 1.5 << 96 << -12;
        QTest::newRow("120 dpi, QT_SCALE_FACTOR=1.25") << 120.0 << 1.25 << 1.25 << 96 << -12;
        QTest::newRow("96 dpi, QT_SCALE_FACTOR=0.5") << 96.0 << 0.5 << 0.5 << 192 << -24;
        QTest::newRow("96 dpi, compositor's scale 2") << 96.0 << 1.0 << 2.0 << 96 << -12;
    }
    void userScaleFactor()
    {
        QFETCH(double, logicalDpi);
        QFETCH(double, globalFactor);
        QFETCH(double, devicePixelRatio);
        QFETCH(int, pixelsPerInch);
        QFETCH(int, groupBoxHeight);
        const int resolution = fontPixelsPerInch(logicalDpi, globalFactor, devicePixelRatio);
        QCOMPARE(resolution, pixelsPerInch);
        ScaleFormFonts(Form_Asetukset, resolution);
        QCOMPARE(fontHeight(Form_Asetukset->ui->GroupBox1), groupBoxHeight);
        QCOMPARE(fontHeight(Form_Asetukset->ui->Label8), groupBoxHeight);
    }

    void globalFactorFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<double>("factor");
        QTest::newRow("unset") << QByteArray() << 1.0;
        QTest::newRow("2") << QByteArray("2") << 2.0;
        QTest::newRow("1.5") << QByteArray("1.5") << 1.5;
        QTest::newRow("empty") << QByteArray("") << 1.0;
        QTest::newRow("not a number") << QByteArray("two") << 1.0;
        QTest::newRow("zero") << QByteArray("0") << 1.0;
        QTest::newRow("negative") << QByteArray("-2") << 1.0;
    }
    void globalFactorFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, factor);
        const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
        const bool wasSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
        if (value.isNull())
            qunsetenv("QT_SCALE_FACTOR");
        else
            qputenv("QT_SCALE_FACTOR", value);
        const double read = userGlobalScaleFactor();
        if (wasSet)
            qputenv("QT_SCALE_FACTOR", saved);
        else
            qunsetenv("QT_SCALE_FACTOR");
        QCOMPARE(read, factor);
    }

    // Whether the windows are the 96-dpi windows enlarged (the style's measures too).
    void userFactorGiven_data()
    {
        QTest::addColumn<QByteArray>("scaleFactor");
        QTest::addColumn<QByteArray>("screenScaleFactors");
        QTest::addColumn<bool>("scales");
        QTest::newRow("none") << QByteArray() << QByteArray() << false;
        QTest::newRow("QT_SCALE_FACTOR=2") << QByteArray("2") << QByteArray() << true;
        QTest::newRow("QT_SCALE_FACTOR=1.5") << QByteArray("1.5") << QByteArray() << true;
        QTest::newRow("QT_SCALE_FACTOR=1") << QByteArray("1") << QByteArray() << false;
        QTest::newRow("QT_SCALE_FACTOR=abc") << QByteArray("abc") << QByteArray() << false;
        QTest::newRow("screens 2") << QByteArray() << QByteArray("2") << true;
        QTest::newRow("screens 1;2") << QByteArray() << QByteArray("1;2") << true;
        QTest::newRow("screens by name, 1") << QByteArray() << QByteArray("DP-1=1;HDMI-1=1;") << false;
        QTest::newRow("screens by name, 2") << QByteArray() << QByteArray("DP-1=1;HDMI-1=2") << true;
    }
    void userFactorGiven()
    {
        QFETCH(QByteArray, scaleFactor);
        QFETCH(QByteArray, screenScaleFactors);
        QFETCH(bool, scales);
        QCOMPARE(scalesWindows(scaleFactor, screenScaleFactors), scales);
    }

    void sameHeightKeepsFollowing()
    {
        // At 120 dpi the factor is 1: nothing is written, so nothing stops following.
        ScaleFormFonts(Form_Asetukset, 120);
        QVERIFY(!Form_Asetukset->ui->GroupBox1->testAttribute(Qt::WA_SetFont));
        setFontFace(Form_Asetukset, QStringLiteral("Arial"), -15);
        QCOMPARE(fontHeight(Form_Asetukset->ui->Label8), -15);
    }

    void positiveHeightStaysPositive()
    {
        QWidget form;
        auto *label = new QLabel(QStringLiteral("Tg"), &form);
        setFontFace(label, QStringLiteral("Arial"), 20);
        QCOMPARE(fontHeight(label), 20);
        ScaleFormFonts(&form, 192);
        QCOMPARE(fontHeight(label), 40);
        // A positive height is the cell: ascent plus descent come to about that.
        QVERIFY(qAbs(QFontMetrics(label->font()).height() - 40) <= 2);
    }

    void windowWithoutChildren()
    {
        QWidget form;
        setFontFace(&form, QStringLiteral("Arial"), -12);
        const QFont font = form.font();
        ScaleFormFonts(&form, 288);
        QCOMPARE(form.font(), font);
        QCOMPARE(fontHeight(&form), -12);
    }
};

QTEST_MAIN(TestScaleFormFonts)
#include "tst_ScaleFormFonts.moc"
