#pragma once
// The program's three windows, created in order and destroyed in reverse order.

// Creates Form_Tamzo, Form_Asetukset and Form_About.
void createForms();
// Hides each window, runs its destruction handler and frees it: the About dialog,
// the settings dialog, then the strip. An error in a handler is shown and the
// next window goes on.
void destroyForms();
