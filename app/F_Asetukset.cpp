#include "F_Asetukset.h"

#include "Beep.h"
#include "F_About.h"
#include "F_Tamzo.h"
#include "FontHeight.h"
#include "IniFile.h"
#include "ScaleFormFonts.h"
#include "Settings.h"
#include "WindowPlace.h"
#include "ui_F_Asetukset.h"

#include "AccessibleFactory.h"
#include "TellAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

TForm_Asetukset *Form_Asetukset = nullptr;

namespace
{
// The dialog's top-left corner stands this share of the screen's width and height
// from the screen's.
constexpr int PlaceDivisor = 4;
// The target's year can be set from this year to this many years ahead.
constexpr int YearsAhead = 50;

// The six fields of the target: each with its key in the settings file and the part of
// the present moment it starts from when the file has none.
struct TargetField {
    TSpinEdit *Ui_TForm_Asetukset::*spin;
    const char *key;
    int DateTimeParts::*now;
};
// The dialog as assistive technology sees it: Qt's own view of a dialog, which can also
// tell that it is not the active window (see TForm_Asetukset::showEvent).
class TSettingsAccessible : public QAccessibleWidget
{
public:
    explicit TSettingsAccessible(TForm_Asetukset *dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog)
    {
    }

    QAccessible::Role role() const override
    {
        return m_tellingActivation ? QAccessible::Window : QAccessible::Dialog;
    }

    // Sends window:deactivate for the dialog, with its state as it is now. Qt's bridge to
    // AT-SPI tells a change of the active state only of an interface whose role is
    // Window, so for that moment the dialog answers that role; a screen reader has long
    // taken its role as Dialog, and keeps it.
    void tellInactive()
    {
        if (widget()->isActiveWindow())
            return;
        QAccessible::State changed;
        changed.active = true;
        m_tellingActivation = true;
        QAccessibleStateChangeEvent told(widget(), changed);
        tellAccessibility(told);
        m_tellingActivation = false;
    }

private:
    bool m_tellingActivation = false;
};

constexpr TargetField TargetFields[] = {
    {&Ui_TForm_Asetukset::Spin_Year, "Year", &DateTimeParts::year},
    {&Ui_TForm_Asetukset::Spin_Month, "Month", &DateTimeParts::month},
    {&Ui_TForm_Asetukset::Spin_Day, "Day", &DateTimeParts::day},
    {&Ui_TForm_Asetukset::Spin_Hour, "Hour", &DateTimeParts::hour},
    {&Ui_TForm_Asetukset::Spin_Min, "Min", &DateTimeParts::minute},
    {&Ui_TForm_Asetukset::Spin_Sec, "Sec", &DateTimeParts::second},
};
} // namespace

TForm_Asetukset::TForm_Asetukset(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      TExitWriter(RunBatch::Dialog), ui(new Ui::TForm_Asetukset())
{
    Form_Asetukset = this;
    installAccessibleFactory<TForm_Asetukset, TSettingsAccessible>();
    ui->setupUi(this);
    setFixedSize(size()); // the layout's
    setFontFace(this, QStringLiteral("Arial"), -12);
    connect(ui->Btn_Ok, &QPushButton::clicked, this, &TForm_Asetukset::Btn_OkClick);
    connect(ui->Btn_Tietoja, &QPushButton::clicked, this, &TForm_Asetukset::Btn_TietojaClick);
    // The first showing starts in the day field; later ones return where the user left.
    ui->Spin_Day->setFocus();
    // What the exit would write, kept as it changes for an exit without the event loop.
    for (const TargetField &f : TargetFields)
        connect(ui.get()->*f.spin, &TSpinEdit::TextChanged, this, [this] { keepValues(); });
    connect(ui->CheckBox_Paalla, &QCheckBox::toggled, this, [this] { keepValues(); });
    FormCreate();
    keepValues();
}

TForm_Asetukset::~TForm_Asetukset()
{
    if (Form_Asetukset == this)
        Form_Asetukset = nullptr;
}

TForm_About *aboutForm()
{
    if (!Form_About)
        new TForm_About(Form_Asetukset);
    return Form_About;
}

TDateTime TForm_Asetukset::TargetDateTime()
{
    bool possible = true;
    const TDateTime result = targetFromFields(&possible);
    if (!possible)
        beep();
    return result;
}

TDateTime TForm_Asetukset::targetWithoutBeep() const
{
    return targetFromFields(nullptr);
}

TDateTime TForm_Asetukset::targetFromFields(bool *possible) const
{
    TDateTime result = 0;
    if (!tryEncodeDate(ui->Spin_Year->Value(), ui->Spin_Month->Value(), ui->Spin_Day->Value(),
                       result)) {
        if (possible)
            *possible = false;
        return 0;
    }
    TDateTime time = 0;
    if (!tryEncodeTime(ui->Spin_Hour->Value(), ui->Spin_Min->Value(), ui->Spin_Sec->Value(), 0,
                       time)) {
        if (possible)
            *possible = false;
        return result;
    }
    return result + time;
}

void TForm_Asetukset::FormCreate()
{
    ScaleFormFonts(this);
    const QRect screen = primaryScreenGeometry();
    move(screen.width() / PlaceDivisor, screen.height() / PlaceDivisor);

    const DateTimeParts now = decodeDateTime(nowDateTime());
    const TIniFile ini(settingsFile());
    // Stored values pass through the fields' setters, which clamp them to the
    // layout's ranges; the year range is narrowed only afterwards.
    for (const TargetField &f : TargetFields)
        (ui.get()->*f.spin)
            ->setValue(ini.ReadInteger(SettingsSection, QLatin1String(f.key), now.*f.now));
    ui->CheckBox_Paalla->setChecked(ini.ReadBool(SettingsSection, QStringLiteral("OnTop"), false));

    // Narrowed after the values are in place, so a stored year is shown as it is.
    ui->Spin_Year->setMinValue(now.year);
    ui->Spin_Year->setMaxValue(now.year + YearsAhead);

    Form_Tamzo->SetStayOnTop(ui->CheckBox_Paalla->isChecked());
}

QList<IniEntry> TForm_Asetukset::settingsToWrite() const
{
    QList<IniEntry> entries;
    // The fields are written as they read, in range or not.
    for (const TargetField &f : TargetFields)
        entries.append(
            {SettingsSection, QLatin1String(f.key), QString::number((ui.get()->*f.spin)->Value())});
    entries.append({SettingsSection, QStringLiteral("OnTop"),
                    ui->CheckBox_Paalla->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    return entries;
}

void TForm_Asetukset::showEvent(QShowEvent *event)
{
    // Orca, handling a mouse press, takes whatever window is active by then for the one
    // the press went to, without a word. If it handles the click on the digits only once
    // this dialog is active, it has made the dialog its window in silence, and then takes
    // the dialog's activation for old news: it would speak the first field without the
    // dialog's title. Told first that the dialog is not (yet) active, it lets go of it
    // there and announces the activation that follows. Where the press came in time, the
    // dialog is not Orca's window and this changes nothing.
    if (auto *dialog =
            dynamic_cast<TSettingsAccessible *>(QAccessible::queryAccessibleInterface(this)))
        dialog->tellInactive();
    QDialog::showEvent(event);
}

void TForm_Asetukset::Btn_OkClick()
{
    Form_Tamzo->SetStayOnTop(ui->CheckBox_Paalla->isChecked());
    accept();
}

void TForm_Asetukset::Btn_TietojaClick()
{
    aboutForm()->exec();
}
