#pragma once
// The settings dialog: the target moment and the "Always on top" switch. Its six
// fields are the only copy of the target; the strip reads them on every tick.

#include "DateTime.h"
#include "IniFile.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TForm_Asetukset;
}

class TForm_Asetukset : public QDialog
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
    void FormDestroy();
    // The keys FormDestroy() writes, with their values now, in its order (as
    // TIniFile::WriteInteger and WriteBool put them).
    QList<IniEntry> settingsToWrite() const;
    void Btn_OkClick();
    void Btn_TietojaClick();

    std::unique_ptr<Ui::TForm_Asetukset> ui;

private:
    // Gives the exit's watchdog the values as they are now.
    void keepValues();
    // possible, when given, is set false where the fields form no date or time.
    TDateTime targetFromFields(bool *possible) const;

public slots:
    // No cancel: Esc and the window manager's close leave the dialog open.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
};

extern TForm_Asetukset *Form_Asetukset;
