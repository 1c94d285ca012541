#include "Forms.h"

#include "Endings.h"
#include "ExitWriter.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"

void createForms()
{
    new TForm_Tamzo();
    new TForm_Asetukset(Form_Tamzo);
}

void destroyForms()
{
    // The strip's tick reads the settings dialog, which goes first; an error box
    // shown during the exit runs events, so the timer must be still by then.
    if (Form_Tamzo)
        Form_Tamzo->Timer1.stop();
    // The About dialog writes nothing. Each window clears its own pointer as it goes.
    if (Form_About) {
        Form_About->hide();
        delete Form_About;
    }
    // A window is the child of the one that writes after it, so each goes before its
    // parent.
    for (TExitWriter *writer : exitWriters()) {
        QWidget *window = dynamic_cast<QWidget *>(writer);
        window->hide();
        writeWindowSettings(writer, true);
        delete window;
    }
}

void discardForms()
{
    delete Form_About;
    delete Form_Asetukset;
    delete Form_Tamzo;
}
