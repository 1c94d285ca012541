#pragma once
// Where the program's top-level windows stand on the screen, as far as it can know.

class QWidget;

// False under Wayland, where a client is never told where its windows are.
bool windowPlacesKnown();

// Brings Qt's record of a shown top-level window's place in line with the X server's:
// a window manager that moves its frame without telling the client (weston's XWayland
// one does) leaves the record stale. Does nothing where the record cannot be wrong.
void syncWindowPlace(QWidget *window);
