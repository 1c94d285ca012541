// The About dialog: what shows through where, the bevel lines, focus, closing,
// placement and its fonts.
#include "Colors.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "FontHeight.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "ScaleFormFonts.h"
#include "Settings.h"
#include "TextExtent.h"
#include "WidgetImages.h"
#include "ZeTexture.h"
#include "ui_F_About.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace
{
// The classic palette's button shadow and highlight, and the window text.
const QRgb Shadow = qRgb(128, 128, 128);
const QRgb Highlight = qRgb(255, 255, 255);
const QRgb WindowText = qRgb(0, 0, 0);

// Looks the pointer up on each call and keeps nothing, because labelsAtHigherResolutions() and
// fonts() replace the windows. A reference kept across such a change would point into a deleted
// dialog.
Ui::TForm_About &ui()
{
    return *Form_About->ui;
}

// Takes a new picture on each call. The tests index it by the dialog's own coordinates, so one
// pixel of the picture has to stand for one unit of the layout.
QImage dialogPicture()
{
    return grabbed(*Form_About);
}

// The background as the texture lays it: one tile repeated from the client's corner.
QRgb speckle(int x, int y)
{
    // The remainders wrap a dialog position into the tile: with a tile 64 pixels wide, x = 70
    // reads column 6. Positions must not be negative. The alpha is forced to opaque so that the
    // value can be compared directly with a pixel of the grabbed dialog.
    const QImage &tile = ui().ZeTexture1->TileBitmap();
    return tile.pixel(x % tile.width(), y % tile.height()) | 0xff000000u;
}

// Coverage of a label's text laid out in its box as a label lays it out; alpha > 0
// marks the pixels the text may touch.
QImage textCoverage(const QLabel *label)
{
    // The picture starts fully transparent and has the label's size, so the alpha of each pixel is
    // the coverage of the text there: 0 for untouched, 255 for solid ink, and between them for the
    // smoothed edges.
    QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter painter(&ink);
    painter.setFont(label->font());
    painter.setPen(Qt::black);
    painter.drawText(ink.rect(), int(label->alignment()), label->text());
    return ink;
}

// Gives null when the dialog has no label of that name, which is why the tests that take the name
// from a data row check the pointer first.
QLabel *labelNamed(const QString &name)
{
    return Form_About->findChild<QLabel *>(name);
}
} // namespace

// The test functions share one dialog and Qt Test runs them in the order they are declared. Those
// that show the dialog hide it or close it again, and the two that scale its fonts stand last and
// start from new windows, so a scaled layout does not reach the picture tests above them.
class TestF_About : public QObject
{
    Q_OBJECT

    FormsFixture fixture;

private slots:
    void initTestCase()
    {
        // The palette goes in before the windows are made, since the picture tests compare with
        // fixed colours. The result of aboutForm() is not needed here: the call is made so that
        // Form_About exists for the tests.
        installClassicPalette();
        createForms();
        aboutForm();
    }

    // Runs first: only the first showing places the dialog.
    void firstShowingCentredLaterKeepsPlace()
    {
        Form_About->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_About));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = Form_About->frameGeometry();
        // The frame is centred, not the client area, and whole-number division drops a half pixel.
        // On a screen 800 by 600, a frame of 205 by 220 would stand at (800 - 205) / 2 = 297 and
        // (600 - 220) / 2 = 190.
        QCOMPARE(outer.topLeft(), QPoint((screen.width() - outer.width()) / 2,
                                         (screen.height() - outer.height()) / 2));

        // The user moves it; hidden and shown again, it stays there.
        Form_About->move(17, 23);
        Form_About->hide();
        Form_About->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form_About));
        QCOMPARE(Form_About->pos(), QPoint(17, 23));
        Form_About->hide();
    }

    void window()
    {
        QCOMPARE(Form_About->windowTitle(), QStringLiteral("Tamzo - About"));
        // Equal minimum and maximum sizes keep the user from resizing the dialog, which the fixed
        // positions in the tests below rely on.
        QCOMPARE(Form_About->minimumSize(), QSize(205, 220));
        QCOMPARE(Form_About->maximumSize(), QSize(205, 220));
        const Qt::WindowFlags flags = Form_About->windowFlags();
        // The window type shares its bits with other types, so it is masked out and compared
        // whole, while the hints are single bits and are tested one by one.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        // A negative height is the font's pixel size with its sign turned, as fonts() checks: -24
        // there goes with a pixel size of 24.
        QCOMPARE(fontHeight(Form_About), -12);
        QCOMPARE(Form_About->font().family(), QStringLiteral("Arial"));
        QCOMPARE(ui().ZeTexture1->geometry(), Form_About->rect());
    }

    void drawingOrder()
    {
        QStringList stacked;
        // Qt keeps child widgets in stacking order, the lowest first. ZeTexture1 has to lead the
        // list because it fills the whole dialog and would cover anything below it. Children that
        // are windows of their own are left out, as they take no part in this stacking.
        for (QObject *o : Form_About->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
                stacked << w->objectName();
        QCOMPARE(stacked,
                 QStringList({"ZeTexture1", "Image1", "ZeGradLabel1", "Label1", "Label2", "Bevel1",
                              "Label3", "Label4", "Label5", "Label6", "Bevel2", "Btn_Ok"}));
    }

    void iconShowsTheSpeckleWhereTransparent()
    {
        const QImage icon =
            QImage(QStringLiteral(":/art/tamzo.xpm")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        // The icon is clear above and below its LED panel.
        for (int y : {0, 1, 2, 3, 28, 29, 30, 31})
            for (int x = 0; x < 32; ++x)
                QCOMPARE(qAlpha(icon.pixel(x, y)), 0);

        const QImage shot = dialogPicture();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The icon's corner is at 10,10 in the dialog. An XPM pixel is either clear or
                // opaque, so two cases are enough: the background shows, or the icon's own colour
                // does, with no blend to work out.
                const QRgb want =
                    qAlpha(icon.pixel(x, y)) == 0 ? speckle(10 + x, 10 + y) : icon.pixel(x, y);
                // A plain comparison with QFAIL names the pixel that differs, and it ends the test
                // at the first one.
                if (shot.pixel(10 + x, 10 + y) != want)
                    QFAIL(qPrintable(QStringLiteral("icon pixel %1,%2").arg(x).arg(y)));
            }
    }

    void labelsShowTheSpeckleAroundTheirText_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void labelsShowTheSpeckleAroundTheirText()
    {
        QFETCH(QString, name);
        const QLabel *label = labelNamed(name);
        QVERIFY(label);
        const QImage ink = textCoverage(label);
        const QImage shot = dialogPicture();
        int glyphPixels = 0;
        for (int y = 0; y < label->height(); ++y)
            for (int x = 0; x < label->width(); ++x) {
                // The ink picture counts from the label's corner and the grabbed picture from the
                // dialog's, so the label's position is added before either the dialog's pixel or
                // the speckle is read.
                const QPoint at = label->geometry().topLeft() + QPoint(x, y);
                const int coverage = qAlpha(ink.pixel(x, y));
                const QRgb got = shot.pixel(at);
                // Just the two clear cases are judged. A pixel without ink must be background and
                // one with full ink must have the text colour; a smoothed edge mixes the two and
                // is passed over.
                if (coverage == 0 && got != speckle(at.x(), at.y()))
                    QFAIL(qPrintable(QStringLiteral("background at %1,%2").arg(x).arg(y)));
                if (coverage == 255) {
                    ++glyphPixels;
                    if (got != WindowText)
                        QFAIL(qPrintable(QStringLiteral("glyph at %1,%2").arg(x).arg(y)));
                }
            }
        // Without this the loop could pass on a label that has no text, or whose letters have no
        // solid pixel, having compared no glyph at all.
        QVERIFY(glyphPixels > 20);
    }

    void captionShowsTheSpeckleAroundItsLetters()
    {
        // The outline and the shadow reach at most three pixels past the letters,
        // which start one pixel in from the box's corner.
        const TZeGradLabel *caption = ui().ZeGradLabel1;
        QFont font = caption->font();
        // The style is set on a copy, so the caption itself keeps its font. Without smoothing, a
        // pixel of the mask is either inked or clear.
        font.setStyleStrategy(QFont::NoAntialias);
        QImage ink(caption->size(), QImage::Format_ARGB32_Premultiplied);
        ink.fill(Qt::transparent);
        {
            QPainter painter(&ink);
            painter.setFont(font);
            // The text is drawn 36 times, at each offset from -1 to 4 both ways, which puts its
            // corner at 0 to 5. The union covers the letters with their outline and shadow and a
            // pixel to spare. The box of 1000 by 1000 is far larger than the caption, so it does
            // not cut the text off.
            for (int dy = -1; dy <= 4; ++dy)
                for (int dx = -1; dx <= 4; ++dx)
                    painter.drawText(QRect(1 + dx, 1 + dy, 1000, 1000),
                                     Qt::AlignLeft | Qt::AlignTop, caption->Caption());
        }
        const QImage shot = dialogPicture();
        int open = 0;
        for (int y = 0; y < caption->height(); ++y)
            for (int x = 0; x < caption->width(); ++x) {
                // Inked pixels may belong to the letters, the outline or the shadow, so nothing is
                // claimed about their colour. They are skipped, and the others are counted for the
                // check at the end.
                if (qAlpha(ink.pixel(x, y)) != 0)
                    continue;
                ++open;
                const QPoint at = caption->geometry().topLeft() + QPoint(x, y);
                if (shot.pixel(at) != speckle(at.x(), at.y()))
                    QFAIL(qPrintable(QStringLiteral("background at %1,%2").arg(x).arg(y)));
            }
        // The check covers a good part of the box: above, below and between the letters.
        QVERIFY(open > caption->width() * caption->height() / 4);
    }

    void bevelLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("Bevel1") << "Bevel1" << 5 << 95;
        QTest::newRow("Bevel2") << "Bevel2" << 4 << 120;
    }
    void bevelLines()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(int, top);
        const QWidget *bevel = Form_About->findChild<QWidget *>(name);
        QVERIFY(bevel);
        QCOMPARE(bevel->geometry(), QRect(left, top, 196, 6));
        const QImage shot = dialogPicture();
        // The box is 196 wide, so its last column is left + 195: columns 5 to 200 for Bevel1 and 4
        // to 199 for Bevel2. The columns just outside, left - 1 and right + 1, still lie within
        // the dialog's 205.
        const int right = left + 195;
        for (int x = left; x <= right; ++x) {
            // The line is two pixels high, dark above light, which makes it look cut into the
            // surface.
            QCOMPARE(shot.pixel(x, top), Shadow);
            QCOMPARE(shot.pixel(x, top + 1), Highlight);
        }
        // Nothing past the ends, and the rest of the box is not filled.
        for (int y = top; y < top + 2; ++y)
            for (int x : {left - 1, right + 1})
                QCOMPARE(shot.pixel(x, y), speckle(x, y));
        // The box is six pixels high and the line takes two, so the four rows from top + 2 to top
        // + 5 must still show the background.
        for (int y = top + 2; y < top + 6; ++y)
            for (int x = left; x <= right; ++x)
                QCOMPARE(shot.pixel(x, y), speckle(x, y));
    }

    void okAloneTakesTheFocus()
    {
        // The children may include objects that are not widgets, for which the cast gives null;
        // they cannot take the focus and are skipped.
        for (QObject *o : Form_About->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w == ui().Btn_Ok)
                continue;
            QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
        }
        QVERIFY(ui().Btn_Ok->focusPolicy() & Qt::TabFocus);
        // A push button in a QDialog is an automatic default unless told otherwise, and Enter
        // would then press it. The layout has to switch that off.
        QVERIFY(!ui().Btn_Ok->autoDefault());

        // The offscreen platform hands no activation back to a window it thinks is
        // still active after an earlier showing: another window takes it first, then
        // the dialog asks for it, as a window manager's click would give it.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        Form_About->show();
        Form_About->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form_About));
        QCOMPARE(QApplication::focusWidget(), ui().Btn_Ok);
        // OK is the one stop in the tab order, so Tab has to come back to it.
        QTest::keyClick(Form_About, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().Btn_Ok);
        Form_About->hide();
    }

    void closesThroughOkAlone()
    {
        bool openAfterEscape = false;
        bool openAfterClose = false;
        // exec() blocks in its own event loop, so the steps are queued beforehand and run once
        // that loop turns. The results go into variables and are judged after exec() returns,
        // since a failed QVERIFY inside the lambda would leave just the lambda. The click on OK
        // comes last, as it is what lets exec() return.
        QTimer::singleShot(0, this, [&] {
            QTest::keyClick(Form_About, Qt::Key_Escape);
            openAfterEscape = Form_About->isVisible();
            Form_About->close();
            openAfterClose = Form_About->isVisible();
            QTest::mouseClick(ui().Btn_Ok, Qt::LeftButton);
        });
        QCOMPARE(Form_About->exec(), 1);
        QVERIFY(openAfterEscape);
        QVERIFY(openAfterClose);
        QVERIFY(!Form_About->isVisible());
    }

    // The label tells the version that project(VERSION) gives the build, as
    // --version and the metainfo do.
    void versionLabelSaysTheProjectVersion()
    {
        // The two literals are joined when compiling, so PROJECT_VERSION has to be defined as a
        // quoted string.
        QCOMPARE(labelNamed("Label1")->text(), QStringLiteral("Version " PROJECT_VERSION));
    }

    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sizedToText");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("Label1") << "Label1" << false << QPoint(5, 50);
        QTest::newRow("Label2") << "Label2" << false << QPoint(5, 70);
        QTest::newRow("Label3") << "Label3" << false << QPoint(5, 100);
        QTest::newRow("Label4") << "Label4" << true << QPoint(10, 135);
        QTest::newRow("Label5") << "Label5" << true << QPoint(70, 135);
        QTest::newRow("Label6") << "Label6" << true << QPoint(70, 155);
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, name);
        QFETCH(bool, sizedToText);
        QFETCH(QPoint, topLeft);
        const QLabel *label = labelNamed(name);
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        // The width is checked by the ink, since slanted or overhanging glyphs can reach past the
        // text's advance. The height is checked by the full text extent.
        const QRect ink = metrics.boundingRect(label->text());
        const QSize text = textExtent(label->font(), label->text());
        QCOMPARE(label->pos(), topLeft);
        // Labels sized to their text must match its extent exactly. The others keep a fixed box of
        // 196 by 15, so for them the checks below are what catches a text grown too long.
        if (sizedToText)
            QCOMPARE(label->size(), text);
        else
            QCOMPARE(label->size(), QSize(196, 15));
        QVERIFY(ink.width() <= label->width());
        QVERIFY(text.height() <= label->height());
        // Inside the dialog too.
        QVERIFY(Form_About->rect().contains(label->geometry()));
    }

    // The addresses are sized to their text, so a scaled font makes them grow with
    // it, from the same corner; the lines above keep their boxes.
    void labelsAtHigherResolutions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("sizedToText");
        QTest::addColumn<int>("pixelSize");
        struct Row {
            const char *name;
            int height;
            bool sizedToText;
        };
        const Row rows[] = {{"Label1", 12, false}, {"Label2", 12, false}, {"Label3", 13, false},
                            {"Label4", 13, true},  {"Label5", 13, true},  {"Label6", 13, true}};
        // The factor dpi / 96 is whole-number division and exact for these two: 192 gives 2 and
        // 288 gives 3, so a height of 13 becomes 26 and 39. A value such as 144 would give 1 and a
        // wrong expectation.
        for (int dpi : {192, 288})
            for (const Row &row : rows)
                QTest::addRow("%s at %d dpi", row.name, dpi)
                    << QString::fromLatin1(row.name) << dpi << row.sizedToText
                    << row.height * (dpi / 96);
    }
    void labelsAtHigherResolutions()
    {
        QFETCH(QString, name);
        QFETCH(int, dpi);
        QFETCH(bool, sizedToText);
        QFETCH(int, pixelSize);
        // Each row scales the dialog, so each starts from new windows; otherwise the geometry
        // noted below as the starting point would already be scaled by the row before.
        destroyForms();
        createForms();
        aboutForm();
        const QLabel *label = labelNamed(name);
        QVERIFY(label);
        // Noted before scaling, to show afterwards that the corner stayed and that the labels
        // sized to their text really grew.
        const QRect before = label->geometry();

        ScaleFormFonts(Form_About, dpi);

        QCOMPARE(label->font().pixelSize(), pixelSize);
        const QSize text = textExtent(label->font(), label->text());
        QCOMPARE(label->pos(), before.topLeft());
        if (sizedToText) {
            QCOMPARE(label->size(), text);
            QVERIFY(label->width() > before.width() && label->height() > before.height());
        } else {
            QCOMPARE(label->size(), QSize(196, 15));
        }
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("at192");
        QTest::newRow("ZeGradLabel1") << "ZeGradLabel1" << true << -43 << -86;
        QTest::newRow("Label1") << "Label1" << true << -12 << -24;
        QTest::newRow("Label2") << "Label2" << true << -12 << -24;
        QTest::newRow("Label3") << "Label3" << true << -13 << -26;
        QTest::newRow("Label4") << "Label4" << true << -13 << -26;
        QTest::newRow("Label5") << "Label5" << true << -13 << -26;
        QTest::newRow("Label6") << "Label6" << true << -13 << -26;
        QTest::newRow("Btn_Ok") << "Btn_Ok" << false << -12 << -24;
    }
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(bool, bold);
        QFETCH(int, height);
        QFETCH(int, at192);
        // A fresh set of windows each row, so the scaling below starts from the layout.
        FormsFixture::recreateForms();
        // The dialog is asked for again after the windows are recreated, and the widget is looked
        // up after that, because pointers from the earlier set no longer hold.
        aboutForm();
        const QWidget *w = Form_About->findChild<QWidget *>(name);
        QVERIFY(w);
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QCOMPARE(w->font().bold(), bold);
        QCOMPARE(fontHeight(w), height);

        ScaleFormFonts(Form_About, 192);
        QCOMPARE(fontHeight(w), at192);
        QCOMPARE(w->font().pixelSize(), -at192);
        // Scaling changes the fonts of the widgets named in the rows but leaves the dialog's own
        // font at its layout height.
        QCOMPARE(fontHeight(Form_About), -12);
    }
};

QTEST_MAIN(TestF_About)
#include "tst_F_About.moc"
