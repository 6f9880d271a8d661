#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestNoteMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    void firstRunShowsWelcome()
    {
        frmMain note;
        note.Load();
        QCOMPARE(note.labMessageCount->text(), QStringLiteral("(1 van de 1 berichten)"));
        QCOMPARE(note.labMessage->text(), QStringLiteral("Welkom by Ruvelin\u00B4s Computer Notavo"));
    }
};

QTEST_MAIN(TestNoteMessages)
#include "tst_notemessages.moc"
