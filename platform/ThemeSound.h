#pragma once
// A sound of the desktop's sound theme, played by the program itself through libcanberra
// (which reads the freedesktop sound theme and plays through PulseAudio, or ALSA), for
// desktops whose notification service plays none.
//
// libcanberra connects to the sound server synchronously, and a server that is missing
// or never answers could hold the caller for as long as it likes. So each sound plays on
// a thread of its own, which nothing waits for: not the tick, not the exit. Nothing
// connects before the first sound is asked for.

#include <QString>

// Starts `eventId` (a name of the freedesktop sound naming, "alarm-clock-elapsed") with
// `description` for the sound server's list of what plays, and returns at once. Where no
// sound server or theme plays it, nothing happens and nothing is said.
void playThemeSound(const QString &eventId, const QString &description);
