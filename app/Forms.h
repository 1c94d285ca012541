#pragma once
// The program's three windows, created in order and destroyed in reverse order.

// Creates Form_Tamzo and Form_Asetukset.
void createForms();
class TForm_About;
// Form_About, created the first time it is asked for: nothing of it is needed before
// it is shown, and its pictures and fonts would cost memory and start time.
TForm_About *aboutForm();
// Hides each window, runs its destruction handler and frees it: the About dialog,
// the settings dialog, then the strip. An error in a handler is shown and the
// next window goes on.
void destroyForms();
// Frees the windows without their destruction handlers, which would write settings
// they may not have read.
void discardForms();
