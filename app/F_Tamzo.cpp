#include "F_Tamzo.h"

#include "AccessibleFactory.h"
#include "Colors.h"
#include "Countdown.h"
#include "F_Asetukset.h"
#include "FontHeight.h"
#include "IniFile.h"
#include "ScaleFormFonts.h"
#include "Settings.h"
#include "TimeLeftWords.h"
#include "Translations.h"
#include "WindowPlace.h"
#include "ui_F_Tamzo.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <optional>

TForm_Tamzo *Form_Tamzo = nullptr;

namespace
{
// With no place stored, the strip starts a quarter of the free width from the primary
// screen's left edge and a third of the free height from its top.
constexpr int StartLeftDivisor = 4;
constexpr int StartTopDivisor = 3;

// To assistive technology the strip is a window, not a pane inside one. Its description
// is the time left in words, made when it is asked for: no event goes out as it changes,
// so a screen reader reads it on demand and is never made to speak once a second.
class TStripAccessible : public QAccessibleWidget
{
public:
    explicit TStripAccessible(QWidget *strip) : QAccessibleWidget(strip, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return static_cast<const TForm_Tamzo *>(widget())->timeLeftText();
        return QAccessibleWidget::text(t);
    }
};

// The target as the settings dialog's fields give it, read between the ticks; none before
// the dialog exists.
std::optional<TDateTime> targetBetweenTicks()
{
    if (!Form_Asetukset)
        return std::nullopt;
    return Form_Asetukset->targetWithoutBeep();
}
} // namespace

TForm_Tamzo::TForm_Tamzo(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), TExitWriter(RunBatch::Strip),
      ui(new Ui::TForm_Tamzo()), m_drag(this), m_place(this), m_screens([this] { keepOnScreen(); }),
      m_endNotice(nowMSecsSinceEpoch(), targetBetweenTicks)
{
    Form_Tamzo = this;
    installAccessibleFactory<TForm_Tamzo, TStripAccessible>();
    ui->setupUi(this);
    setFixedSize(size()); // the layout's
    setFontFace(this, QStringLiteral("MS Sans Serif"), -13);
    setBlackBackground(this);

    // The frame and the title picture are part of the surface: a press on them
    // drags the strip.
    ui->ZeBevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The strip sits on the desktop and is seldom the active window: its tooltip shows
    // all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // As the strip becomes active the keyboard focus is the strip's own, not its digits':
    // a screen reader announces the strip and its time left, and Tab or Shift+Tab then
    // moves among the digits and the two glyphs.
    setFocus();

    connect(ui->ZeDigi, &TZeDigi::OnClick, this, &TForm_Tamzo::ZeDigiClick);
    connect(ui->Img_Pienennys, &TImage::OnClick, this, &TForm_Tamzo::Img_PienennysClick);
    connect(ui->Img_Sulje, &TImage::OnClick, this, &TForm_Tamzo::Img_SuljeClick);

    // One tick a second, each landing just after the count steps. The first comes a
    // second after creation, with 0 shown until then; it sets the phase for the rest.
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TForm_Tamzo::Timer1Timer);
    Timer1.start(TickMSecs);
    // A moment that comes before the first tick is met all the same: a first look as soon
    // as the run's loop runs, when the settings dialog has read the target.
    QTimer::singleShot(0, this, [this] { m_endNotice.lookNow(); });

    FormCreate();
    keepValues();
}

TForm_Tamzo::~TForm_Tamzo()
{
    if (Form_Tamzo == this)
        Form_Tamzo = nullptr;
}

void TForm_Tamzo::FormCreate()
{
    ScaleFormFonts(this);
    const QPoint start = startPlace();
    const TIniFile ini(settingsFile());
    const QPoint stored(ini.ReadInteger(SettingsSection, QStringLiteral("Left"), start.x()),
                        ini.ReadInteger(SettingsSection, QStringLiteral("Top"), start.y()));
    // A stored place is used as it is, however little of the strip it leaves on a screen.
    // One that leaves nothing (kept on a monitor since unplugged, say) would put the
    // program's only window out of reach.
    move(offEveryScreen(QRect(stored, size())) ? start : stored);
}

QPoint TForm_Tamzo::startPlace() const
{
    const QRect screen = primaryScreenGeometry();
    return screen.topLeft() + QPoint((screen.width() - width()) / StartLeftDivisor,
                                     (screen.height() - height()) / StartTopDivisor);
}

void TForm_Tamzo::keepOnScreen()
{
    // Under Wayland the strip is never told where it is: nothing to judge by.
    if (!windowPlacesKnown())
        return;
    const QPoint now = isVisible() ? windowPlace(this) : pos();
    if (!offEveryScreen(QRect(now, size())))
        return;
    const QPoint start = startPlace();
    move(start);
    m_place.placedAt(start);
    keepValues();
}

QList<IniEntry> TForm_Tamzo::settingsToWrite() const
{
    // Under Wayland the strip is never told where it is: the stored place stays.
    if (!windowPlacesKnown())
        return {};
    const QPoint place = placeToKeep();
    return {{SettingsSection, QStringLiteral("Left"), QString::number(place.x())},
            {SettingsSection, QStringLiteral("Top"), QString::number(place.y())}};
}

void TForm_Tamzo::Timer1Timer()
{
    const qint64 now = nowMSecsSinceEpoch();
    // Set anew only when off the step's phase (after a jump of the clock, say):
    // re-arming a timer costs, and each tick is on time again after the next one.
    // Done first, so an error further on cannot stop the ticks.
    const int interval = tickInterval(now);
    if (interval != Timer1.interval())
        Timer1.start(interval);
    const TDateTime target = Form_Asetukset->TargetDateTime();
    const qint64 moment = localReadingToMSecsCached(target);
    ui->ZeDigi->setValue(secondsToMoment(moment, now));
    m_endNotice.look(target, moment, now);
    // A tooltip that shows keeps up with the count.
    if (!m_tip.isEmpty() && QToolTip::isVisible() && QToolTip::text() == m_tip) {
        m_tip = timeLeftInWords(target, moment, now, wordsLocale());
        QToolTip::showText(m_tipAt, m_tip, this);
    }
    if (m_place.settle())
        keepValues();
}

QString TForm_Tamzo::timeLeftText() const
{
    const std::optional<TDateTime> target = targetBetweenTicks();
    if (!target)
        return QString();
    return timeLeftInWords(*target, localReadingToMSecsCached(*target), nowMSecsSinceEpoch(),
                           wordsLocale());
}

bool TForm_Tamzo::event(QEvent *event)
{
    // A rest of the pointer anywhere on the strip: its parts have no tooltips of their own
    // and pass the question up.
    if (event->type() == QEvent::ToolTip) {
        m_tipAt = static_cast<QHelpEvent *>(event)->globalPos();
        m_tip = timeLeftText();
        QToolTip::showText(m_tipAt, m_tip, this);
        return true;
    }
    return QWidget::event(event);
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
    const QPoint where = placeToKeep();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(where);
    if (visible)
        show();
}

QPoint TForm_Tamzo::placeToKeep() const
{
    return m_place.place();
}

void TForm_Tamzo::setVisible(bool visible)
{
    if (visible != isVisible()) {
        if (visible)
            m_place.showing();
        else
            m_place.hiding();
    }
    QWidget::setVisible(visible);
    keepValues();
}

void TForm_Tamzo::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    keepValues();
}

void TForm_Tamzo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_place.pressed();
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
    keepValues();
}
