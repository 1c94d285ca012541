// Writes the settings as the program does at exit: the settings dialog's seven keys in
// one batch, then the strip's two. Round r writes values of its own, so every state the
// file passes through can be told apart. Says "R" on its standard output just before the
// first write, so a killer can aim at the writes rather than at the process start. A
// batch that is refused is left and the next one tried, as the program's exit does; the
// status is then 2.
//
//   ini_writer <settings file> <first round> <rounds>

#include "Error.h"
#include "KillRounds.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ini_writer <file> <first round> <rounds>\n");
        return 64;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int first = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    if (::write(STDOUT_FILENO, "R", 1) != 1)
        return 65;
    int status = 0;
    for (int round = first; round < first + rounds; ++round)
        for (const QList<IniEntry> &window : killRoundWindows(round)) {
            TIniFile ini(path);
            for (const IniEntry &entry : window)
                ini.WriteString(entry.section, entry.key, entry.value);
            try {
                ini.UpdateFile();
            } catch (const Error &) {
                status = 2; // expected where the test refuses writes; it checks the status
            }
        }
    return status;
}

// The writer is killed on purpose; a leak check running at that moment would report the
// kill, not a leak (LeakSanitizer cannot read a dying thread's registers).
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
