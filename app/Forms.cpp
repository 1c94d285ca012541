#include "Forms.h"

#include "Endings.h"
#include "F_About.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"

void createForms()
{
    new TForm_Tamzo();
    new TForm_Asetukset(Form_Tamzo);
}

TForm_About *aboutForm()
{
    if (!Form_About)
        new TForm_About(Form_Asetukset);
    return Form_About;
}

namespace
{
template <typename Form> void destroyForm(Form *&form)
{
    if (!form)
        return;
    form->hide();
    writeWindowSettings(form, true);
    delete form;
    form = nullptr;
}
} // namespace

void destroyForms()
{
    // The strip's tick reads the settings dialog, which goes first; an error box
    // shown during the exit runs events, so the timer must be still by then.
    if (Form_Tamzo)
        Form_Tamzo->Timer1.stop();
    destroyForm(Form_About);
    destroyForm(Form_Asetukset);
    destroyForm(Form_Tamzo);
}

void discardForms()
{
    delete Form_About;
    delete Form_Asetukset;
    delete Form_Tamzo;
    Form_About = nullptr;
    Form_Asetukset = nullptr;
    Form_Tamzo = nullptr;
}
