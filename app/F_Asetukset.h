#pragma once
// The settings dialog: the target moment and the "Always on top" switch. Its six
// fields are the only copy of the target; the strip reads them on every tick.

#include "DateTime.h"
#include "ExitWriter.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TForm_Asetukset;
}

class TForm_About;

class TForm_Asetukset : public QDialog, public TExitWriter
{
    Q_OBJECT
public:
    explicit TForm_Asetukset(QWidget *parent = nullptr);
    ~TForm_Asetukset() override;

    TDateTime TargetDateTime();
    // The same value, without the beep for fields that form no date or time: for those
    // who read the target between the ticks (the tooltip, the moment's timer).
    TDateTime targetWithoutBeep() const;
    void FormCreate();
    // The keys FormDestroy() writes, with their values now, in its order (as
    // TIniFile::WriteInteger and WriteBool put them).
    QList<IniEntry> settingsToWrite() const override;
    void Btn_OkClick();
    void Btn_TietojaClick();

    std::unique_ptr<Ui::TForm_Asetukset> ui;

private:
    // possible, when given, is set false where the fields form no date or time.
    TDateTime targetFromFields(bool *possible) const;

public slots:
    // No cancel: Esc and the window manager's close leave the dialog open.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
};

extern TForm_Asetukset *Form_Asetukset;

// Form_About, the settings dialog's own, created the first time it is asked for: nothing
// of it is needed before it is shown, and its pictures and fonts would cost memory and
// start time.
TForm_About *aboutForm();
