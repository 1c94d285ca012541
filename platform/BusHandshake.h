#pragma once
// A session bus that accepts connections and never answers (its daemon stopped, a wedged
// desktop) would hold Qt's start for good: its accessibility bridge waits without a
// time-out for the bus's first answer. So before Qt starts, the bus is given a moment to
// answer a plain connection, its authentication and its Hello; a bus that does not
// answer in time is no bus for this run. Nothing here uses Qt's event loop or libdbus.

#include <QByteArray>

// The longest the check waits for the bus, from the connection to the Hello's reply.
constexpr int BusAnswerWait = 400;

enum class BusAnswer {
    Answered,   // the Hello's reply came
    Silent,     // connected, and nothing came in time
    Unreachable // no connection (no socket, refused); libdbus fails at once there too
};

// Connects to the first Unix socket `address` names (path= or abstract=, as in
// DBUS_SESSION_BUS_ADDRESS), authenticates as this user and says Hello, all within
// `waitMs` milliseconds. An address without a Unix socket counts as answered: it is left
// to libdbus.
BusAnswer askSessionBus(const QByteArray &address, int waitMs = BusAnswerWait);

// Called before the application object exists, once the bus's address is settled. A bus
// that stays silent is replaced, for this process, by an address that connects nowhere,
// so that Qt's accessibility bridge and the notice at the end go without a bus; one line
// on stderr says so.
void dropSilentSessionBus();
