// The pictures read from the resources: whole, and without Qt's image plugins.
#include "Pictures.h"

#include <QFile>
#include <QImage>
#include <QTest>

class TestPictures : public QObject
{
    Q_OBJECT

    static QStringList pictures()
    {
        return {":/art/title.xpm", ":/art/digits.xpm", ":/art/minimise.xpm", ":/art/close.xpm",
                ":/art/tamzo.xpm"};
    }
    static bool imagePluginLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    }

private slots:
    // Runs first: a reader left to guess the format would have loaded them.
    void readingLoadsNoImagePlugin()
    {
        QVERIFY(!imagePluginLoaded());
        for (const QString &path : pictures())
            QVERIFY2(!loadPicture(qPrintable(path)).isNull(), qPrintable(path));
        QVERIFY(!imagePluginLoaded());
    }

    void sameAsAGuessingReader()
    {
        for (const QString &path : pictures()) {
            const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!expected.isNull(), qPrintable(path));
            QCOMPARE(loadPicture(qPrintable(path)).toImage().convertToFormat(QImage::Format_ARGB32),
                     expected);
        }
    }

    void missingPictureIsEmpty() { QVERIFY(loadPicture(":/art/none.xpm").isNull()); }
};

QTEST_MAIN(TestPictures)
#include "tst_Pictures.moc"
