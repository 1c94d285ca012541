// The texts offered to translators are the program's: lupdate run over the sources now
// finds exactly the texts each .ts file holds, its obsolete and vanished ones aside. A
// text added, changed or dropped in the code without `update_translations` fails here,
// and so does a text lupdate cannot place (a tr() without a context, say).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// The texts of a .ts file that are still in use, each as "context | source" with its
// disambiguation after a further " | " where it has one. Empty with `error` set when the
// file cannot be read.
QStringList textsInUse(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    QStringList texts;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString comment;
    bool inUse = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("message")) {
                source.clear();
                comment.clear();
                inUse = true;
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const auto type = xml.attributes().value(QLatin1String("type"));
                inUse = type != QLatin1String("obsolete") && type != QLatin1String("vanished");
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && inUse) {
            QString text = context + QLatin1String(" | ") + source;
            if (!comment.isEmpty())
                text += QLatin1String(" | ") + comment;
            texts << text;
        }
    }
    if (xml.hasError())
        error = xml.errorString();
    texts.sort();
    return texts;
}

// The texts of `a` that `b` lacks, one a line.
QString missingFrom(const QStringList &a, const QStringList &b)
{
    QStringList missing;
    for (const QString &text : a)
        if (!b.contains(text))
            missing << QLatin1String("  ") + text;
    return missing.join(QLatin1Char('\n'));
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_sourceTexts;

private slots:
    // lupdate over the sources, once, into a .ts file of its own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString fresh = m_dir.filePath(QStringLiteral("words.ts"));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(TAMZO_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-no-ui-lines"), QStringLiteral("@" TAMZO_WORDS_LIST),
                       QStringLiteral("-ts"), fresh});
        QVERIFY2(lupdate.waitForFinished(-1), qPrintable(lupdate.errorString()));
        const QString output = QString::fromLocal8Bit(lupdate.readAll());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 qPrintable(output));
        // Its complaints name a place in a source file: "file.cpp:53: ...".
        const QRegularExpression complaint(QStringLiteral("^\\S+:\\d+: .*$"),
                                           QRegularExpression::MultilineOption);
        QStringList complaints;
        for (const auto &match : complaint.globalMatch(output))
            complaints << match.captured();
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));

        QString error;
        m_sourceTexts = textsInUse(fresh, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(!m_sourceTexts.isEmpty(), "lupdate found no text in the sources at all");
    }

    void sameTextsAsTheSources_data()
    {
        QTest::addColumn<QString>("tsFile");
        const QDir folder(QStringLiteral(TAMZO_TS_DIR));
        const QStringList files =
            folder.entryList({QStringLiteral("tamzo_*.ts")}, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), TAMZO_TS_DIR);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
    void sameTextsAsTheSources()
    {
        QFETCH(QString, tsFile);
        QString error;
        const QStringList committed = textsInUse(tsFile, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString added = missingFrom(m_sourceTexts, committed);
        const QString gone = missingFrom(committed, m_sourceTexts);
        QVERIFY2(added.isEmpty() && gone.isEmpty(),
                 qPrintable(QStringLiteral("the .ts file is not up to date with the sources "
                                           "(cmake --build build --target update_translations)"
                                           "\nnew in the sources:\n%1\ngone from them:\n%2")
                                .arg(added, gone)));
    }
};

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_Translations.moc"
