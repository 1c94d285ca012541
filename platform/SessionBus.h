#pragma once
// The session bus the program talks to, and never one of its own. Where the session
// names no bus, libdbus (and so Qt, whose accessibility bridge connects at start-up)
// falls back to "autolaunch": it runs dbus-launch, which starts a private bus daemon
// that serves nothing the desktop shows and outlives the program.

#include <QString>

// Called before the application object exists. Names the user's bus socket where there
// is one (as libdbus would itself), else an address that connects nowhere. A non-empty
// DBUS_SESSION_BUS_ADDRESS is the user's choice and stays.
void keepSessionBusFromAutolaunch();

// "unix:path=" and the user's bus socket, $XDG_RUNTIME_DIR/bus; empty where there is none.
QString userBusAddress();
