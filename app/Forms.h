#pragma once
// The program's three windows, created in order and destroyed in reverse order.

// Creates Form_Tamzo and Form_Asetukset; Form_About comes when first asked for
// (aboutForm()).
void createForms();
// Hides each window, runs its destruction handler and frees it: the About dialog, then
// the windows that write, in the order they write. An error in a handler is shown and
// the next window goes on.
void destroyForms();
// Frees the windows without their destruction handlers, which would write settings
// they may not have read.
void discardForms();
