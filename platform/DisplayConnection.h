#pragma once
// The connection to the X display as a descriptor, so that a wait outside the event loop
// can watch it hang up: Qt notices the loss only when it next reads from it.

// The X connection's descriptor; -1 on other platforms.
int displayConnectionFd();
