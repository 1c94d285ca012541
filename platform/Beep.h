#pragma once
// The standard system beep. Tests read how many beeps sounded.

void beep();
int beepCount();
