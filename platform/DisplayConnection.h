#pragma once
// The program's connection to the X display, where it has one. As a descriptor too, so
// that a wait outside the event loop can watch it hang up: Qt notices the loss only when
// it next reads from it.

struct xcb_connection_t;

// Qt's connection to the X display; null on other platforms.
xcb_connection_t *displayConnection();

// The X connection's descriptor; -1 on other platforms.
int displayConnectionFd();
