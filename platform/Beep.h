#pragma once
// The beep the program sounds: the services' beep (Services.h).

void beep();
