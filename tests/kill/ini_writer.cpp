// Writes the settings as the program does at exit: the settings dialog's seven keys in
// one batch, then the strip's two. Round r writes values of its own, so every state the
// file passes through can be told apart. Says "R" on its standard output just before the
// first write, so a killer can aim at the writes rather than at the process start.
//
//   ini_writer <settings file> <first round> <rounds>

#include "Application.h"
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
    try {
        for (int round = first; round < first + rounds; ++round)
            for (const QList<IniEntry> &window : killRoundWindows(round)) {
                TIniFile ini(path);
                for (const IniEntry &entry : window)
                    ini.WriteString(entry.section, entry.key, entry.value);
                ini.UpdateFile();
            }
    } catch (const TamzoError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
