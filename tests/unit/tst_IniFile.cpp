// The INI file service (IniFile.h) on files on disk: keys read one per call, batches of
// writes reaching the file whole or not at all, the layout and the text rules of
// IniText through a real file, and the errors a window's write raises. How the file is
// rewritten (links, modes, locks, the ways of writing) is the file rewrite's, tested
// beside it.

#include "Error.h"
#include "IniFile.h"

#include "CaseFolder.h"
#include "FileBytes.h"
#include "FolderTree.h"
#include "IniEntries.h"
#include "IniTextCases.h"
#include "RenameCounter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Tests with a _data() partner run once per row. Most write exact bytes to a file, go through the
// service, and compare the bytes on disk as well as the values read, so that a wrong layout shows
// even where the value reads back.
class tst_IniFile : public QObject
{
    Q_OBJECT

private:
    CaseFolder m_dir;
    QString path(const QString &name = QStringLiteral("TAMZO.CFG")) const
    {
        return m_dir.path(name);
    }

private slots:
    // Runs before each test and again before each data row, with cleanup() after it, so a row
    // finds no file left by the one before. Where the folder can't be made, the test itself is not
    // run.
    void init() { QVERIFY(m_dir.make()); }
    void cleanup() { m_dir.remove(); }

    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void writeNumbers_data();
    void writeNumbers();
    void readString_data();
    void readString();
    void writeLayout_data();
    void writeLayout();
    void unwritableNamesRefused_data();
    void unwritableNamesRefused();
    void errorNamesFullPath();
    void missingFolderFails();
    void batchWrites_data();
    void batchWrites();
    void updateFileFailsOnce();
    void badInput_data();
    void badInput();
    void fuzzWritesReadBack();
};

// The default is a number the text could not give by being read halfway: "1F" would give 1 and a
// lone "0x" 0, while the expected 9 can only be the default.
void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << QByteArray("[Tamzo]\nDay=17\n") << -1 << 17;
    QTest::newRow("0x for day") << QByteArray("[Tamzo]\nDay=0x1F\n") << -1 << 31;
    // The dollar sign marks hexadecimal, as 0x does: 7 * 256 + 14 * 16 + 8 = 2024.
    QTest::newRow("dollar for year") << QByteArray("[Tamzo]\nDay=$7E8\n") << -1 << 2024;
    QTest::newRow("lone 0x fails") << QByteArray("[Tamzo]\nDay=0x\n") << 9 << 9;
    QTest::newRow("1F fails") << QByteArray("[Tamzo]\nDay=1F\n") << 9 << 9;
    QTest::newRow("blanks trimmed by the service")
        << QByteArray("[Tamzo]\nDay= \t5 \t\n") << 9 << 5;
    QTest::newRow("empty value") << QByteArray("[Tamzo]\nDay=\n") << 9 << 9;
    QTest::newRow("missing key") << QByteArray("[Tamzo]\nMonth=5\n") << 9 << 9;
    QTest::newRow("missing section") << QByteArray("[Other]\nDay=5\n") << 9 << 9;
    // A semicolon after a value starts no comment. The value is the whole of "5 ;x", which is no
    // number, so the default comes back.
    QTest::newRow("trailing comment is value text") << QByteArray("[Tamzo]\nDay=5 ;x\n") << 9 << 9;
    QTest::newRow("quotes are value text") << QByteArray("[Tamzo]\nDay=\"5\"\n") << 9 << 9;
    QTest::newRow("CRLF") << QByteArray("[Tamzo]\r\nDay=-12\r\n") << 9 << -12;
}

void tst_IniFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);

    writeBytes(path(), content);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", defaultValue), expected);
}

// Any number but zero is true, in each notation readInteger() covers. Text that is no number gives
// the default, which is why some rows come with both defaults: with false alone, "yes" giving the
// default would look the same as "yes" meaning false.
void tst_IniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("1") << QByteArray("OnTop=1") << false << true;
    QTest::newRow("2") << QByteArray("OnTop=2") << false << true;
    QTest::newRow("-1") << QByteArray("OnTop=-1") << false << true;
    QTest::newRow("0x1") << QByteArray("OnTop=0x1") << false << true;
    QTest::newRow("0") << QByteArray("OnTop=0") << false << false;
    QTest::newRow("0 over a true default") << QByteArray("OnTop=0") << true << false;
    QTest::newRow("$0 over a true default") << QByteArray("OnTop=$0") << true << false;
    QTest::newRow("yes") << QByteArray("OnTop=yes") << false << false;
    QTest::newRow("true") << QByteArray("OnTop=true") << false << false;
    QTest::newRow("empty") << QByteArray("OnTop=") << false << false;
    QTest::newRow("yes gives a true default") << QByteArray("OnTop=yes") << true << true;
    QTest::newRow("missing, default false") << QByteArray("Other=1") << false << false;
    // The key that is there holds 0, so reading the wrong key would show as false.
    QTest::newRow("missing, default true") << QByteArray("Other=0") << true << true;
}

void tst_IniFile::readBool()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    writeBytes(path(), "[Tamzo]\n" + line + "\n");
    QCOMPARE(TIniFile(path()).ReadBool("Tamzo", "OnTop", defaultValue), expected);
}

// For the rows with asBool set, value stands for the bool, 1 or 0.
void tst_IniFile::writeNumbers_data()
{
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << false << 0 << QByteArray("[Tamzo]\nDay=0\n");
    QTest::newRow("positive, no plus") << false << 450 << QByteArray("[Tamzo]\nDay=450\n");
    QTest::newRow("negative") << false << -5 << QByteArray("[Tamzo]\nDay=-5\n");
    QTest::newRow("max") << false << 2147483647 << QByteArray("[Tamzo]\nDay=2147483647\n");
    // The literal 2147483648 does not fit an int, so negating it would give a wider type than the
    // column's. Subtracting 1 from -2147483647 stays an int throughout.
    QTest::newRow("min") << false << int(-2147483647 - 1)
                         << QByteArray("[Tamzo]\nDay=-2147483648\n");
    QTest::newRow("true") << true << 1 << QByteArray("[Tamzo]\nDay=1\n");
    QTest::newRow("false") << true << 0 << QByteArray("[Tamzo]\nDay=0\n");
}

void tst_IniFile::writeNumbers()
{
    QFETCH(bool, asBool);
    QFETCH(int, value);
    QFETCH(QByteArray, expected);

    TIniFile ini(path());
    if (asBool)
        ini.WriteBool("Tamzo", "Day", value != 0);
    else
        ini.WriteInteger("Tamzo", "Day", value);
    // "<unreadable>" is what readBytes() gives where there is no file to read: the object holds
    // its writes back until UpdateFile().
    QCOMPARE(readBytes(path()), QByteArray("<unreadable>")); // nothing before UpdateFile()
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), expected);
    // The default passed always differs from the value written, so a read that fell back on it
    // would fail. With 450 written, 450 ^ 1 = 451 is the default; for a bool it is the opposite
    // one.
    if (asBool)
        QCOMPARE(ini.ReadBool("Tamzo", "Day", value == 0), value != 0);
    else
        QCOMPARE(ini.ReadInteger("Tamzo", "Day", value ^ 1), value);
}

void tst_IniFile::readString_data()
{
    // The rows have to fill the columns readString() fetches: content, section, key, found and
    // expected.
    readRows();
}

void tst_IniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, expected);

    writeBytes(path(), content);
    const std::optional<QString> value = iniFindString(path(), section, key);
    // The optional tells a missing key from one with an empty value, which iniReadString() cannot.
    // ReadString() may give its default only for a missing key, so a key found empty must give an
    // empty string.
    QCOMPARE(value.has_value(), found);
    QCOMPARE(iniReadString(path(), section, key), expected);
    QCOMPARE(TIniFile(path()).ReadString(section, key, "default"), found ? expected : "default");
}

void tst_IniFile::writeLayout_data()
{
    // The rows have to fill the columns writeLayout() fetches: existing, before, section, key,
    // value and after.
    writeRows();
}

void tst_IniFile::writeLayout()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    // Without an existing file the write has to create it.
    if (existing)
        writeBytes(path(), before);
    QVERIFY(iniWriteString(path(), section, key, value));
    QCOMPARE(readBytes(path()), after);
    // Blanks around a value do not survive the round trip: " 5 " written would read back as "5".
    QCOMPARE(iniFindString(path(), section, key), std::optional(value.trimmed()));
}

void tst_IniFile::unwritableNamesRefused_data()
{
    unwritableNameRows();
}

void tst_IniFile::unwritableNamesRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before("[Tamzo]\nDay=3\n");
    writeBytes(path(), before);
    // A refused write returns false, leaves every byte as it was, and leaves no second file in the
    // folder.
    QVERIFY(!iniWriteString(path(), section, key, value));
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::errorNamesFullPath()
{
    // The current folder belongs to the whole process, so it is remembered here and put back
    // further down.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.root()));
    // Asked anew instead of taken from m_dir.root(): where a link leads to the folder, the system
    // may spell its path differently, and the message is compared letter by letter.
    const QString here = QDir::currentPath();
    writeBytes(path(), "[Tamzo]\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0444), 0);

    // Stays empty if UpdateFile() throws nothing, so a missing error fails the comparison below.
    QString message;
    try {
        TIniFile ini("TAMZO.CFG");
        ini.WriteBool("Tamzo", "OnTop", true);
        ini.UpdateFile();
    } catch (const Error &e) {
        message = QString::fromUtf8(e.what());
    }
    // Put back before the comparison, since a failing QCOMPARE returns from the test at once.
    QDir::setCurrent(previous);
    QCOMPARE(message, "Unable to write to " + here + "/TAMZO.CFG");
}

void tst_IniFile::missingFolderFails()
{
    const QString file = m_dir.root() + "/missing/TAMZO.CFG";
    QVERIFY(!iniWriteString(file, "Tamzo", "Day", "5"));
    // Reading raises no error where the file cannot be opened; it gives an empty string.
    QCOMPARE(iniReadString(file, "Tamzo", "Day"), QString());
    QString message;
    try {
        TIniFile ini(file);
        ini.WriteString("Tamzo", "Day", "5");
        ini.UpdateFile();
    } catch (const Error &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, "Unable to write to " + file);
    // The write creates neither the missing folder nor a stray file beside it.
    QCOMPARE(tree(m_dir.root()), QStringList());
}

// Each entry of a batch is "section|key|value". An empty before means that no file exists, and
// "<unreadable>" in after that none was created.
void tst_IniFile::batchWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("the settings dialog's keys, new file")
        << QByteArray()
        << QStringList{"Tamzo|Year|2026", "Tamzo|Month|12", "Tamzo|Day|15", "Tamzo|Hour|14",
                       "Tamzo|Min|3",     "Tamzo|Sec|20",   "Tamzo|OnTop|0"}
        << true
        << QByteArray("[Tamzo]\nYear=2026\nMonth=12\nDay=15\nHour=14\nMin=3\nSec=20\n"
                      "OnTop=0\n");
    // Day is replaced where it stands, while Year and B go to the end of their own sections,
    // whatever their order in the batch. The new lines take the file's CRLF.
    QTest::newRow("replaced and added, others kept")
        << QByteArray("; mine\r\n[Tamzo]\r\nDay=3\r\nX=1\r\n[Other]\r\nA=1\r\n")
        << QStringList{"Tamzo|Year|2030", "Tamzo|Day|5", "Other|B|2"} << true
        << QByteArray("; mine\r\n[Tamzo]\r\nDay=5\r\nX=1\r\nYear=2030\r\n[Other]\r\nA=1\r\n"
                      "B=2\r\n");
    // Names match whatever their case, and the file keeps its own spelling: "tamzo|DAY" changes
    // the line that begins with Day.
    QTest::newRow("a key given twice keeps the last value")
        << QByteArray("[Tamzo]\nDay=3\n") << QStringList{"Tamzo|Day|4", "tamzo|DAY|5"} << true
        << QByteArray("[Tamzo]\nDay=5\n");
    // The batch succeeds without touching the file: batchWrites() expects no rename here.
    QTest::newRow("nothing changes, nothing replaced")
        << QByteArray("[Tamzo]\nLeft=1\nTop=2\n") << QStringList{"Tamzo|Left|1", "Tamzo|Top|2"}
        << true << QByteArray("[Tamzo]\nLeft=1\nTop=2\n");
    QTest::newRow("a bad name late in the batch writes nothing")
        << QByteArray("[Tamzo]\nDay=3\n") << QStringList{"Tamzo|Day|5", "Tamzo|D=y|1"} << false
        << QByteArray("[Tamzo]\nDay=3\n");
    // A line feed in the value would start a new line in the file, so the value is refused, and
    // the good Day=5 before it is dropped as well.
    QTest::newRow("a bad value late in the batch writes nothing")
        << QByteArray() << QStringList{"Tamzo|Day|5", "Tamzo|Month|1\n2"} << false
        << QByteArray("<unreadable>");
}

// A batch is applied in order and replaces the file once, or not at all.
void tst_IniFile::batchWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, batch);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    if (!before.isEmpty())
        writeBytes(path(), before);
    // Set up after the starting file is written and before the batch, the only write it is meant
    // to count.
    RenameCounter renames(m_dir.root());
    QCOMPARE(iniWriteStrings(path(), entries(batch)), ok);
    QCOMPARE(readBytes(path()), after);
    // One rename for a batch that changed something, however many keys it holds. The test of ok is
    // needed for the failed batch without a file, where after is "<unreadable>" and so differs
    // from the empty before.
    QCOMPARE(renames.count(), after != before && ok ? 1 : 0);
    // The list holds the name once, or not at all where the batch failed and there was no file to
    // begin with.
    QCOMPARE(tree(m_dir.root()), QStringList(ok || !before.isEmpty() ? 1 : 0, "TAMZO.CFG"));
}

// A window's failed batch raises one error and is forgotten.
void tst_IniFile::updateFileFailsOnce()
{
    writeBytes(path(), "[Tamzo]\nDay=3\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    TIniFile ini(path());
    ini.WriteInteger("Tamzo", "Day", 5);
    ini.WriteInteger("Tamzo", "Month", 6);
    QVERIFY_THROWS_EXCEPTION(Error, ini.UpdateFile());
    // Writable again, so that a batch still held after the error would now reach the file and show
    // as Day=5 and Month=6.
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=3\n"));
    // The same object goes on working after its failure, and writes only what it was given since.
    ini.WriteInteger("Tamzo", "Day", 7);
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=7\n"));
}

void tst_IniFile::badInput_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("dayBefore");
    QTest::addColumn<QByteArray>("after"); // with Day=7 written

    QTest::newRow("empty") << QByteArray() << false << "" << QByteArray("[Tamzo]\nDay=7\n");

    QByteArray sections;
    // Adds sections until they pass 4 MiB. The next row uses them twice, over 8 MiB in all, which
    // has to stay within MaxFileSize or the write would be refused.
    for (int i = 0; sections.size() < 4 * 1024 * 1024; ++i)
        sections += "[S" + QByteArray::number(i) + "]\nKey=Value " + QByteArray::number(i) + "\n";
    QTest::newRow("huge, key in the middle") << sections + "[Tamzo]\nDay=3\n" + sections << true
                                             << "3" << sections + "[Tamzo]\nDay=7\n" + sections;
    QTest::newRow("huge, no section") << sections << false << "" << sections + "[Tamzo]\nDay=7\n";

    // Random bytes without a line feed: one line before any section.
    QRandomGenerator random(7);
    // Left uninitialized because the loop below sets each byte. The fixed seed gives the same
    // bytes on every run.
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    for (char &c : binary) {
        c = char(random.bounded(256));
        if (c == '\n')
            c = 'n';
    }
    // The junk ends without a line feed, so one is added before the new header. Without it the
    // header would be the tail of the junk line and open no section.
    QTest::newRow("binary") << binary << false << "" << binary + "\n[Tamzo]\nDay=7\n";

    // Catches code that takes the text for a C string, which would end at the first NUL.
    const QByteArray nuls(1024 * 1024, '\0');
    QTest::newRow("NUL-filled") << nuls << false << "" << nuls + "\n[Tamzo]\nDay=7\n";
    QTest::newRow("NULs around the section")
        << nuls + "\n[Tamzo]\nDay=3\n" + nuls << true << "3" << nuls + "\n[Tamzo]\nDay=7\n" + nuls;

    const QByteArray longValue(3 * 1024 * 1024, 'x');
    QTest::newRow("very long line before the key") << "[Tamzo]\nNote=" + longValue + "\nDay=3\n"
                                                   << true << "3"
                                                   << "[Tamzo]\nNote=" + longValue + "\nDay=7\n";
    QTest::newRow("very long value replaced")
        << "[Tamzo]\nDay=" + longValue + "\nYear=1\n"
        << true << QString::fromLatin1(longValue) << QByteArray("[Tamzo]\nDay=7\nYear=1\n");
    // The new key goes right below the header, ahead of the long line, which stays last and still
    // has no line end.
    QTest::newRow("very long line without equals") << "[Tamzo]\n" + longValue << false << ""
                                                   << "[Tamzo]\nDay=7\n" + longValue;

    // The replaced line gains no line end that it did not have.
    QTest::newRow("no final line end")
        << QByteArray("[Tamzo]\nDay=3") << true << "3" << QByteArray("[Tamzo]\nDay=7");
    QTest::newRow("CRLF") << QByteArray("[Tamzo]\r\nDay=3\r\n") << true << "3"
                          << QByteArray("[Tamzo]\r\nDay=7\r\n");
    // CR alone ends no line: the key sits after the header's closing bracket.
    QTest::newRow("lone CRs") << QByteArray("[Tamzo]\rDay=3\r") << false << ""
                              << QByteArray("[Tamzo]\rDay=3\r\nDay=7\n");
    // The first match counts for reading and writing alike. The second Day and the later [tamzo]
    // section are left as they are.
    QTest::newRow("duplicates") << QByteArray("[Tamzo]\nDay=1\nDay=2\n[tamzo]\nDay=3\n") << true
                                << "1" << QByteArray("[Tamzo]\nDay=7\nDay=2\n[tamzo]\nDay=3\n");
}

void tst_IniFile::badInput()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, found);
    QFETCH(QString, dayBefore);
    QFETCH(QByteArray, after);

    // An empty before makes an empty file here, not a missing one as in batchWrites().
    writeBytes(path(), before);
    QCOMPARE(iniFindString(path(), "Tamzo", "Day").has_value(), found);
    QCOMPARE(iniReadString(path(), "Tamzo", "Day"), dayBefore);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "7"));
    QCOMPARE(readBytes(path()), after);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 0), 7);
}

// Junk built mostly from the characters the layout cares about. After a write the key
// reads back, the keys around it read as before, and writing the same value again
// changes no byte.
void tst_IniFile::fuzzWritesReadBack()
{
    // Holds whole and broken headers, line ends of each kind, names in two cases, a BOM, and bytes
    // that are not valid UTF-8. The NUL is built with a length, since the literal "\0" would make
    // an empty array.
    const QList<QByteArray> pieces = {
        "[",
        "]",
        "=",
        ";",
        "#",
        "\r",
        "\n",
        "\r\n",
        " ",
        "\t",
        QByteArray(1, '\0'),
        "Tamzo",
        "tamzo",
        "Day",
        "DAY",
        "Year",
        "Other",
        "[Tamzo]",
        "[Other]\n",
        "Day=",
        "\xEF\xBB\xBF",
        "\xFF",
        "\xC3",
        "\xC3\xA4",
        "x",
        "5",
        "\n[Tamzo",
        "Year=1\n",
    };
    // Names a careless match could take for Day in [Tamzo]: the same key in another section, its
    // beginning "Da", and "Day=" with the equals sign.
    const QList<QPair<QString, QString>> neighbours = {
        {"Tamzo", "Year"}, {"Other", "Day"}, {"Tamzo", "Da"}, {"Tamzo", "Day="}, {"Other", "Year"},
    };
    // A fixed seed, so a failing round comes up again on the next run.
    QRandomGenerator random(20240517);
    for (int round = 0; round < 400; ++round) {
        QByteArray junk;
        // From 0 to 79 pieces; with 0 the file is empty.
        const int count = random.bounded(80);
        for (int i = 0; i < count; ++i) {
            if (random.bounded(8) == 0)
                junk += char(random.bounded(256));
            else
                junk += pieces[random.bounded(int(pieces.size()))];
        }
        writeBytes(path(), junk);

        // Kept as optionals, so a neighbour that was missing and turns up after the write fails,
        // even with an empty value.
        QList<std::optional<QString>> around;
        for (const auto &[section, key] : neighbours)
            around << iniFindString(path(), section, key);

        // Covers the whole range of int, negative numbers included. Digits and a sign have no
        // blanks to trim, so the text must read back exactly.
        const QString value = QString::number(int(random.generate()));
        // The junk is percent-encoded for the failure message, because a raw NUL would cut the
        // message short.
        QVERIFY2(iniWriteString(path(), "Tamzo", "Day", value),
                 junk.toPercentEncoding().constData());
        QCOMPARE(iniReadString(path(), "tamzo", "day"), value);
        for (qsizetype i = 0; i < neighbours.size(); ++i)
            QCOMPARE(iniFindString(path(), neighbours[i].first, neighbours[i].second), around[i]);

        // Taken after the first write, so the second is compared with the service's own layout and
        // not with the junk.
        const QByteArray written = readBytes(path());
        QVERIFY(iniWriteString(path(), "Tamzo", "Day", value));
        QCOMPARE(readBytes(path()), written);
        // A BOM the file began with stays first.
        if (junk.startsWith("\xEF\xBB\xBF"))
            QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    }
    // Checked once after all the rounds: some 800 writes have left nothing behind but the file
    // itself.
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
