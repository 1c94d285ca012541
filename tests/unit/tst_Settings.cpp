// The settings file as the windows use it: read at creation, written at exit.
#include "DateTime.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "FileBytes.h"
#include "Forms.h"
#include "FormsFixture.h"
#include "RenameCounter.h"
#include "Settings.h"
#include "ui_F_Asetukset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace
{
// The settings file's replacements while the forms are destroyed.
int replacementsAtExit(const QString &folder)
{
    RenameCounter replacements(folder, QStringLiteral("TAMZO.CFG"));
    destroyForms();
    return replacements.count();
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    FormsFixture fixture{QDateTime(QDate(2026, 12, 15), QTime(14, 3, 20, 500))};

    QString path() const { return fixture.settingsPath(); }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Tamzo")); // as the program does
    }
    void cleanup()
    {
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path());
        QDir(fixture.configHome() + "/tamzo").removeRecursively();
    }

    void settingsFileBesideExecutable()
    {
        const QString binary = QFileInfo("/proc/self/exe").canonicalFilePath();
        const QString expected = QFileInfo(binary).absolutePath() + "/TAMZO.CFG";
        QCOMPARE(settingsFilePath(), expected);

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fixture.folder()));
        const QString fromElsewhere = settingsFilePath();
        QDir::setCurrent(previous);
        QCOMPARE(fromElsewhere, expected);
    }

    // The user's copy, once there, is what the windows read and write; the file beside
    // the program is left alone.
    void userCopyOnceItExists()
    {
        const QString copy = fixture.configHome() + "/tamzo" + fixture.folder() + "/TAMZO.CFG";
        QCOMPARE(settingsFile().copy(), copy);
        const QByteArray beside("[Tamzo]\nDay=3\nLeft=10\nTop=20\n");
        writeBytes(path(), beside);
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        writeBytes(copy, "[Other]\nKey=kept\n[Tamzo]\nDay=7\nLeft=30\nTop=40\n");
        createForms();
        QCOMPARE(Form_Tamzo->pos(), QPoint(30, 40));
        QCOMPARE(targetTexts().first(), QString("7"));
        Form_Tamzo->move(50, 60);
        destroyForms();
        QCOMPARE(readBytes(path()), beside);
        QCOMPARE(readBytes(copy),
                 QByteArray("[Other]\nKey=kept\n[Tamzo]\nDay=7\nLeft=50\nTop=60\nYear=2026\n"
                            "Month=12\nHour=14\nMin=3\nSec=20\nOnTop=0\n"));
    }

    void firstRunWritesAllKeys()
    {
        createForms();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), OffscreenScreen);
        QCOMPARE(Form_Tamzo->pos(), OffscreenStripStart);
        QCOMPARE(targetTexts(), QStringList({"15", "12", "2026", "14", "3", "20"}));
        QVERIFY(!Form_Tamzo->stayOnTop());
        destroyForms();
        QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nYear=2026\nMonth=12\nDay=15\nHour=14\n"
                                               "Min=3\nSec=20\nOnTop=0\nLeft=170\nTop=254\n"));
    }

    // Each window's keys reach the file together, as one replacement, and only when
    // they change something.
    void oneReplacementPerWindow()
    {
        createForms();
        QCOMPARE(replacementsAtExit(fixture.folder()), 2);
        const QByteArray first = readBytes(path());
        QVERIFY(first.contains("OnTop=0\nLeft="));

        createForms();
        QCOMPARE(replacementsAtExit(fixture.folder()), 0);
        QCOMPARE(readBytes(path()), first);

        createForms();
        Form_Tamzo->move(Form_Tamzo->pos() + QPoint(7, 9));
        QCOMPARE(replacementsAtExit(fixture.folder()), 1);

        createForms();
        Form_Asetukset->ui->Spin_Day->setValue(3);
        Form_Asetukset->ui->Spin_Hour->setValue(4);
        QCOMPARE(replacementsAtExit(fixture.folder()), 1);
        QVERIFY(readBytes(path()).contains("Day=3\nHour=4\n"));
        QCOMPARE(QDir(fixture.folder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"TAMZO.CFG"});
    }

    void storedValuesAtStart_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("hex day, $ year, clamped month and hour, on top 2")
            << QByteArray("[Tamzo]\nDay=0x1F\nYear=$7E8\nMonth=13\nHour=-5\nOnTop=2\n"
                          "Left=-40\nTop=790\n")
            << QStringList{"31", "12", "2024", "0", "3", "20"} << true << QPoint(-40, 790);
        QTest::newRow("unreadable values give the defaults")
            << QByteArray("[tamzo]\nday=0x\nmonth=1F\nyear= \nmin=7 8\nontop=yes\nleft=+12\n")
            << QStringList{"15", "12", "2026", "14", "3", "20"} << false << QPoint(12, 254);
        QTest::newRow("year beyond the field")
            << QByteArray("[Tamzo]\nYear=12000\nSec=59\n")
            << QStringList{"15", "12", "9999", "14", "3", "59"} << false << QPoint(170, 254);
        QTest::newRow("past year shown as stored")
            << QByteArray("[Tamzo]\nYear=1999\n")
            << QStringList{"15", "12", "1999", "14", "3", "20"} << false << QPoint(170, 254);
    }
    void storedValuesAtStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, shown);
        QFETCH(bool, onTop);
        QFETCH(QPoint, place);
        writeBytes(path(), file);
        createForms();
        QCOMPARE(targetTexts(), shown);
        QCOMPARE(Form_Tamzo->stayOnTop(), onTop);
        QCOMPARE(Form_Asetukset->ui->CheckBox_Paalla->isChecked(), onTop);
        QCOMPARE(Form_Tamzo->pos(), place); // on the offscreen screen of 800 x 800
        QCOMPARE(Form_Asetukset->ui->Spin_Year->MinValue(), 2026);
        destroyForms();
    }

    void otherContentSurvives()
    {
        writeBytes(path(), "; kept\r\n[Other]\r\nKey=Value\r\n[Tamzo]\r\nDay=3\r\nExtra=1\r\n");
        createForms();
        Form_Asetukset->ui->Spin_Day->lineEdit()->setText("45"); // written as it reads
        Form_Tamzo->move(10, 20);
        destroyForms();
        QCOMPARE(readBytes(path()),
                 QByteArray("; kept\r\n[Other]\r\nKey=Value\r\n[Tamzo]\r\nDay=45\r\n"
                            "Extra=1\r\nYear=2026\r\nMonth=12\r\nHour=14\r\nMin=3\r\n"
                            "Sec=20\r\nOnTop=0\r\nLeft=10\r\nTop=20\r\n"));
    }

    void failedWritesShowTwoBoxes()
    {
        const QByteArray content("[Tamzo]\nYear=2027\n");
        writeBytes(path(), content);
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup));
        createForms();
        QStringList boxes;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&boxes] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The second box comes after the settings dialog is gone: it stays
                // up across a second, and no tick may reach the strip meanwhile.
                if (boxes.size() == 1)
                    QTest::qWait(1300);
                boxes << box->windowTitle() + "|" + box->text() + "|" +
                             QString::number(int(box->icon()));
                box->accept();
            }
        });
        closer.start(20);
        destroyForms();
        const QString line = "Tamzo|Unable to write to " + path() + ".|" +
                             QString::number(int(QMessageBox::Critical));
        QCOMPARE(boxes, QStringList({line, line}));
        QCOMPARE(readBytes(path()), content);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
