#pragma once
// The INI text rules as tables of bytes in and bytes out. tst_IniText runs them on the
// text alone, tst_IniFile through a file on disk: both must give the same answers.

#include <QByteArray>
#include <QString>
#include <QTest>

// Byte strings with embedded NULs keep their full length.
template <std::size_t N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// content, section, key -> found, expected (the value text)
inline void readRows()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected");

    const QByteArray basic("[Other]\nDay=1\n[Tamzo]\nYear=2024\nDay=17\n");
    QTest::newRow("plain") << basic << "Tamzo"
                           << "Day" << true << "17";
    QTest::newRow("other section") << basic << "Other"
                                   << "Day" << true << "1";
    QTest::newRow("missing key") << basic << "Tamzo"
                                 << "Month" << false << "";
    QTest::newRow("missing section") << basic << "Nothing"
                                     << "Day" << false << "";
    QTest::newRow("empty file") << QByteArray() << "Tamzo"
                                << "Day" << false << "";
    QTest::newRow("names ignore case") << basic << "TAMZO"
                                       << "dAY" << true << "17";
    QTest::newRow("blanks around names in file")
        << QByteArray(" \t[ Tamzo ]\t\n \tDay \t= \t17 \t\n") << "Tamzo"
        << "Day" << true << "17";
    QTest::newRow("blanks around asked names") << basic << " Tamzo\t"
                                               << "\tDay " << true << "17";
    QTest::newRow("empty value is found") << QByteArray("[Tamzo]\nDay=\n") << "Tamzo"
                                          << "Day" << true << "";
    QTest::newRow("value keeps inner blanks and equals")
        << QByteArray("[Tamzo]\nNote= a = b  c \n") << "Tamzo"
        << "Note" << true << "a = b  c";
    QTest::newRow("quotes kept") << QByteArray("[Tamzo]\nNote=\"x\"\n") << "Tamzo"
                                 << "Note" << true << "\"x\"";
    QTest::newRow("first duplicate key wins") << QByteArray("[Tamzo]\nDay=1\nDay=2\n") << "Tamzo"
                                              << "Day" << true << "1";
    QTest::newRow("first duplicate section wins")
        << QByteArray("[Tamzo]\nYear=1\n[Tamzo]\nDay=2\n") << "Tamzo"
        << "Day" << false << "";
    QTest::newRow("semicolon comment") << QByteArray("[Tamzo]\n;Day=1\nDay=2\n") << "Tamzo"
                                       << "Day" << true << "2";
    QTest::newRow("hash comment, indented") << QByteArray("[Tamzo]\n  #Day=1\nDay=2\n") << "Tamzo"
                                            << "Day" << true << "2";
    QTest::newRow("key before any section") << QByteArray("Day=1\n[Tamzo]\n") << "Tamzo"
                                            << "Day" << false << "";
    QTest::newRow("line without equals ignored") << QByteArray("[Tamzo]\nDay\nDay=2\n") << "Tamzo"
                                                 << "Day" << true << "2";
    QTest::newRow("text after header ignored") << QByteArray("[Tamzo] ; main\nDay=2\n") << "Tamzo"
                                               << "Day" << true << "2";
    QTest::newRow("header without bracket") << QByteArray("[Tamzo\nDay=2\n") << "Tamzo"
                                            << "Day" << true << "2";
    QTest::newRow("unclosed header ends the section before")
        << QByteArray("[Tamzo]\n[Junk\nDay=2\n") << "Tamzo"
        << "Day" << false << "";
    QTest::newRow("CRLF") << QByteArray("[Tamzo]\r\nDay=2\r\n") << "Tamzo"
                          << "Day" << true << "2";
    QTest::newRow("BOM before header") << QByteArray("\xEF\xBB\xBF[Tamzo]\nDay=2\n") << "Tamzo"
                                       << "Day" << true << "2";
    const QString feff(QChar(0xFEFF));
    QTest::newRow("U+FEFF leading a value is kept") << QByteArray("[Tamzo]\nDay=\xEF\xBB\xBF"
                                                                  "2\n")
                                                    << "Tamzo"
                                                    << "Day" << true << feff + "2";
    QTest::newRow("U+FEFF leading a key name is part of it") << QByteArray("[Tamzo]\n\xEF\xBB\xBF"
                                                                           "Day=1\nDay=2\n")
                                                             << "Tamzo"
                                                             << "Day" << true << "2";
    QTest::newRow("U+FEFF leading a key name is asked for")
        << QByteArray("[Tamzo]\n\xEF\xBB\xBF"
                      "Day=1\nDay=2\n")
        << "Tamzo" << feff + "Day" << true << "1";
    QTest::newRow("U+FEFF leading a section name")
        << QByteArray("[\xEF\xBB\xBFTamzo]\nDay=1\n[Tamzo]\nDay=2\n") << feff + "Tamzo"
        << "Day" << true << "1";
    QTest::newRow("a second BOM is text: no header line")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Tamzo]\nDay=2\n") << "Tamzo"
        << "Day" << false << "";
    QTest::newRow("no final line end") << QByteArray("[Tamzo]\nDay=2") << "Tamzo"
                                       << "Day" << true << "2";
    QTest::newRow("UTF-8 value") << QByteArray("[Tamzo]\nName=P\xC3\xA4iv\xC3\xA4\n") << "Tamzo"
                                 << "Name" << true << QString::fromUtf8("P\u00E4iv\u00E4");
    QTest::newRow("UTF-8 names ignore case")
        << QByteArray("[\xC3\x84LY]\n\xC3\x96=1\n") << QString::fromUtf8("\u00E4ly")
        << QString::fromUtf8("\u00F6") << true << "1";
    QTest::newRow("cut UTF-8 ending a value") << QByteArray("[Tamzo]\nName=a\xC3\n") << "Tamzo"
                                              << "Name" << true << QString::fromUtf8("a\uFFFD");
    QTest::newRow("cut UTF-8 ending a key name") << QByteArray("[Tamzo]\nN\xC3=1\nN=2\n") << "Tamzo"
                                                 << QString::fromUtf8("N\uFFFD") << true << "1";
    QTest::newRow("NUL inside value") << raw("[Tamzo]\nDay=1\0002\n") << "Tamzo"
                                      << "Day" << true << QString("1" + QString(QChar(0)) + "2");
    QTest::newRow("NUL line between keys") << raw("[Tamzo]\n\0\0\0\nDay=2\n") << "Tamzo"
                                           << "Day" << true << "2";
}

// existing (false: no text, no file), before, section, key, value -> after
inline void writeRows()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << false << QByteArray() << "Tamzo"
                              << "Day"
                              << "5" << QByteArray("[Tamzo]\nDay=5\n");
    QTest::newRow("empty file") << true << QByteArray() << "Tamzo"
                                << "Day"
                                << "5" << QByteArray("[Tamzo]\nDay=5\n");
    QTest::newRow("replaced in place, others kept")
        << true << QByteArray("[Other]\nDay=1\n[Tamzo]\nDay=3\nMonth=4\n[Last]\nX=y\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Other]\nDay=1\n[Tamzo]\nDay=5\nMonth=4\n[Last]\nX=y\n");
    QTest::newRow("added after the section's last key")
        << true << QByteArray("[Tamzo]\nYear=2024\n\n; next one\n[Other]\nA=1\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nYear=2024\nDay=5\n\n; next one\n[Other]\nA=1\n");
    QTest::newRow("added after junk-free header")
        << true << QByteArray("[Tamzo]\n\n[Other]\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nDay=5\n\n[Other]\n");
    QTest::newRow("added after header with comment lines only")
        << true << QByteArray("[Tamzo]\n; none yet\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nDay=5\n; none yet\n");
    QTest::newRow("section created at the end")
        << true << QByteArray("[Other]\nA=1\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Other]\nA=1\n[Tamzo]\nDay=5\n");
    QTest::newRow("names ignore case") << true << QByteArray("[TAMZO]\nday=3\n") << "tamzo"
                                       << "DAY"
                                       << "5" << QByteArray("[TAMZO]\nday=5\n");
    QTest::newRow("blanks before value kept, after it dropped")
        << true << QByteArray("  [ Tamzo ]  \n  Day  =  3  \nYear=1\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("  [ Tamzo ]  \n  Day  =  5\nYear=1\n");
    QTest::newRow("value and names trimmed") << true << QByteArray("[Tamzo]\n") << " Tamzo "
                                             << " Day\t"
                                             << " \t7 8\t " << QByteArray("[Tamzo]\nDay=7 8\n");
    QTest::newRow("empty value") << true << QByteArray("[Tamzo]\nDay=3\n") << "Tamzo"
                                 << "Day"
                                 << "" << QByteArray("[Tamzo]\nDay=\n");
    QTest::newRow("CRLF kept on replace")
        << true << QByteArray("[Tamzo]\r\nDay=3\r\nYear=1\r\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\r\nDay=5\r\nYear=1\r\n");
    QTest::newRow("CRLF for an added key") << true << QByteArray("[Tamzo]\r\nYear=1\r\n") << "Tamzo"
                                           << "Day"
                                           << "5" << QByteArray("[Tamzo]\r\nYear=1\r\nDay=5\r\n");
    QTest::newRow("CRLF for a new section")
        << true << QByteArray("[Other]\r\nA=1\r\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Other]\r\nA=1\r\n[Tamzo]\r\nDay=5\r\n");
    QTest::newRow("first line end sets the style")
        << true << QByteArray("[Other]\r\nA=1\nB=2\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Other]\r\nA=1\nB=2\n[Tamzo]\r\nDay=5\r\n");
    QTest::newRow("BOM kept") << true << QByteArray("\xEF\xBB\xBF[Tamzo]\nDay=3\n") << "Tamzo"
                              << "Day"
                              << "5" << QByteArray("\xEF\xBB\xBF[Tamzo]\nDay=5\n");
    QTest::newRow("BOM-only file") << true << QByteArray("\xEF\xBB\xBF") << "Tamzo"
                                   << "Day"
                                   << "5" << QByteArray("\xEF\xBB\xBF[Tamzo]\nDay=5\n");
    const QString feff(QChar(0xFEFF));
    QTest::newRow("U+FEFF leading a value") << true << QByteArray("[Tamzo]\nDay=3\n") << "Tamzo"
                                            << "Day" << feff + "5"
                                            << QByteArray("[Tamzo]\nDay=\xEF\xBB\xBF"
                                                          "5\n");
    QTest::newRow("U+FEFF leading a key name is another key")
        << true << QByteArray("[Tamzo]\nDay=3\n") << "Tamzo" << feff + "Day"
        << "5"
        << QByteArray("[Tamzo]\nDay=3\n\xEF\xBB\xBF"
                      "Day=5\n");
    QTest::newRow("U+FEFF leading a section name, new file")
        << false << QByteArray() << feff + "Tamzo"
        << "Day"
        << "5" << QByteArray("[\xEF\xBB\xBFTamzo]\nDay=5\n");
    QTest::newRow("U+FEFF value after a BOM") << true << QByteArray("\xEF\xBB\xBF") << "Tamzo"
                                              << "Day" << feff + feff
                                              << QByteArray("\xEF\xBB\xBF[Tamzo]\nDay=\xEF\xBB"
                                                            "\xBF\xEF\xBB\xBF\n");
    QTest::newRow("comments and blank lines byte for byte")
        << true << QByteArray("; top\n\n# hash \t\n[Tamzo]\n;Day=9\n  ; indented\n\nDay=3\n\n")
        << "Tamzo"
        << "Day"
        << "5" << QByteArray("; top\n\n# hash \t\n[Tamzo]\n;Day=9\n  ; indented\n\nDay=5\n\n");
    QTest::newRow("no final line end, replace") << true << QByteArray("[Tamzo]\nDay=3") << "Tamzo"
                                                << "Day"
                                                << "5" << QByteArray("[Tamzo]\nDay=5");
    QTest::newRow("no final line end, add") << true << QByteArray("[Tamzo]\nYear=1") << "Tamzo"
                                            << "Day"
                                            << "5" << QByteArray("[Tamzo]\nYear=1\nDay=5\n");
    QTest::newRow("no final line end, new section")
        << true << QByteArray("[Other]\r\nA=1") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Other]\r\nA=1\r\n[Tamzo]\r\nDay=5\r\n");
    QTest::newRow("first duplicate section gets the key")
        << true << QByteArray("[Tamzo]\nYear=1\n[Tamzo]\nDay=3\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nYear=1\nDay=5\n[Tamzo]\nDay=3\n");
    QTest::newRow("first duplicate key replaced")
        << true << QByteArray("[Tamzo]\nDay=1\nDay=2\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nDay=5\nDay=2\n");
    QTest::newRow("lines without equals kept")
        << true << QByteArray("[Tamzo]\njunk line\nDay=3\nmore junk\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\njunk line\nDay=5\nmore junk\n");
    QTest::newRow("key before any section is not ours")
        << true << QByteArray("Day=1\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("Day=1\n[Tamzo]\nDay=5\n");
    QTest::newRow("quoted value replaced whole")
        << true << QByteArray("[Tamzo]\nDay=\"3\" ; c\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo]\nDay=5\n");
    QTest::newRow("header without bracket is a section")
        << true << QByteArray("[Tamzo\nDay=3\n") << "Tamzo"
        << "Day"
        << "5" << QByteArray("[Tamzo\nDay=5\n");
    QTest::newRow("NUL bytes elsewhere kept")
        << true << raw("\0\0\n[Tamzo]\n\0=\0\nDay=3\n") << "Tamzo"
        << "Day"
        << "5" << raw("\0\0\n[Tamzo]\n\0=\0\nDay=5\n");
    QTest::newRow("non-ASCII value") << true << QByteArray("[Tamzo]\nName=x\n") << "Tamzo"
                                     << "Name" << QString::fromUtf8("\u00E4\u20AC")
                                     << QByteArray("[Tamzo]\nName=\xC3\xA4\xE2\x82\xAC\n");
    QTest::newRow("surrogate pair in value") << true << QByteArray("[Tamzo]\nName=x\n") << "Tamzo"
                                             << "Name" << QString::fromUtf8("\U0001F600")
                                             << QByteArray("[Tamzo]\nName=\xF0\x9F\x98\x80\n");
}

// section, key, value: names or values that would not read back, refused
inline void unwritableNameRows()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty section") << " "
                                   << "Day"
                                   << "1";
    QTest::newRow("empty key") << "Tamzo"
                               << "\t"
                               << "1";
    QTest::newRow("bracket in section") << "Tam]zo"
                                        << "Day"
                                        << "1";
    QTest::newRow("equals in key") << "Tamzo"
                                   << "D=y"
                                   << "1";
    QTest::newRow("key like a comment") << "Tamzo"
                                        << ";Day"
                                        << "1";
    QTest::newRow("key like a hash comment") << "Tamzo"
                                             << "#Day"
                                             << "1";
    QTest::newRow("key like a header") << "Tamzo"
                                       << "[Day"
                                       << "1";
    // UTF-8 has no form for them: written as '?', the key would never read back, and
    // every later write of it would add another line.
    const QString loneHigh(QChar(0xD800));
    const QString loneLow(QChar(0xDC00));
    QTest::newRow("unpaired high surrogate in key") << "Tamzo"
                                                    << "Day" + loneHigh << "1";
    QTest::newRow("unpaired low surrogate in section") << loneLow + "Tamzo"
                                                       << "Day"
                                                       << "1";
    QTest::newRow("unpaired surrogate in value") << "Tamzo"
                                                 << "Day"
                                                 << "1" + loneHigh;
    QTest::newRow("surrogates swapped in value") << "Tamzo"
                                                 << "Day" << loneLow + loneHigh;
    QTest::newRow("line feed in value") << "Tamzo"
                                        << "Day"
                                        << "1\n2";
    QTest::newRow("carriage return in key") << "Tamzo"
                                            << "D\ray"
                                            << "1";
    QTest::newRow("line feed in section") << "Tam\nzo"
                                          << "Day"
                                          << "1";
}
