#include "F_Tamzo.h"

#include "Countdown.h"
#include "F_Asetukset.h"
#include "FontHeight.h"
#include "IniFile.h"
#include "ScaleFormFonts.h"
#include "Settings.h"
#include "ui_F_Tamzo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

TForm_Tamzo *Form_Tamzo = nullptr;

namespace
{
constexpr int StripWidth = 120;
constexpr int StripHeight = 36;
} // namespace

TForm_Tamzo::TForm_Tamzo(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(new Ui::TForm_Tamzo), m_drag(this)
{
    Form_Tamzo = this;
    ui->setupUi(this);
    setFixedSize(StripWidth, StripHeight);
    setFontFace(this, QStringLiteral("MS Sans Serif"), -13);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    // The frame and the title picture are part of the surface: a press on them
    // drags the strip.
    ui->ZeBevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(ui->ZeDigi, &TZeDigi::OnClick, this, &TForm_Tamzo::ZeDigiClick);
    connect(ui->Img_Pienennys, &TImage::OnClick, this, &TForm_Tamzo::Img_PienennysClick);
    connect(ui->Img_Sulje, &TImage::OnClick, this, &TForm_Tamzo::Img_SuljeClick);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm_Tamzo::Timer1Timer);
    Timer1.start();

    FormCreate();
}

TForm_Tamzo::~TForm_Tamzo() = default;

void TForm_Tamzo::FormCreate()
{
    ScaleFormFonts(this);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const TIniFile ini(settingsFile());
    // A stored position is used as it is, even off the screen.
    const int left =
        ini.ReadInteger(SettingsSection, QStringLiteral("Left"), (screen.width() - StripWidth) / 4);
    const int top = ini.ReadInteger(SettingsSection, QStringLiteral("Top"),
                                    (screen.height() - StripHeight) / 3);
    move(left, top);
}

void TForm_Tamzo::FormDestroy()
{
    TIniFile ini(settingsFile());
    ini.WriteInteger(SettingsSection, QStringLiteral("Left"), x());
    ini.WriteInteger(SettingsSection, QStringLiteral("Top"), y());
    ini.UpdateFile();
}

void TForm_Tamzo::Timer1Timer()
{
    const qint64 now = localNow().toMSecsSinceEpoch();
    ui->ZeDigi->setValue(remainingSeconds(Form_Asetukset->TargetDateTime(), now));
}

void TForm_Tamzo::ZeDigiClick()
{
    Form_Asetukset->exec();
}

void TForm_Tamzo::Img_PienennysClick()
{
    showMinimized();
}

void TForm_Tamzo::Img_SuljeClick()
{
    close();
}

bool TForm_Tamzo::stayOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TForm_Tamzo::SetStayOnTop(bool on)
{
    if (on == stayOnTop())
        return;
    // Changing the flag re-creates the platform window; keep place and visibility.
    const QPoint where = pos();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(where);
    if (visible)
        show();
}

void TForm_Tamzo::mousePressEvent(QMouseEvent *event)
{
    if (!m_drag.press(event))
        QWidget::mousePressEvent(event);
}

void TForm_Tamzo::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag.move(event))
        QWidget::mouseMoveEvent(event);
}

void TForm_Tamzo::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drag.release(event))
        QWidget::mouseReleaseEvent(event);
}
