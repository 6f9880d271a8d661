// The message table, the count line and the two arrow buttons.
#include "note/frmMain.h"

#include "platform/Sound.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumber.h"

#include <QFrame>
#include <QLabel>

namespace {
const QString Section = QStringLiteral("Messages");
// The character before the s is U+00B4, as the note has always spelt it.
const QString WelcomeMessage = QStringLiteral("Welkom by Ruvelin\u00B4s Computer Notavo");
} // namespace

void frmMain::LoadMessages()
{
    // "-1", an absent count and a count that is not a number all mean that no
    // list was ever stored.
    const qint32 count = StoredNumber::toInt32(SettingsStore::Get(Section, QStringLiteral("Count"), QStringLiteral("-1"))).value_or(-1);
    if (count == -1) {
        Messages[1] = WelcomeMessage;
        MessageCount = 1;
        MessageIndex = 1;
        return;
    }

    // The table holds MaxMessages; a larger stored count shows the first ones
    // and a negative one an empty list.
    MessageCount = qBound<qint32>(0, count, MaxMessages);
    for (qint32 i = 1; i <= MessageCount; ++i)
        Messages[i] = SettingsStore::Get(Section, QString::number(i), QStringLiteral("Bericht"));
}

void frmMain::ShowMessage()
{
    if (MessageCount > 0 && MessageIndex < 1)
        MessageIndex = 1;
    if (MessageIndex > MessageCount)
        MessageIndex = MessageCount;
    if (MessageIndex < 0) // only with an empty list
        MessageIndex = 0;

    labMessageCount->setText(QStringLiteral("(%1 van de %2 berichten)").arg(MessageIndex).arg(MessageCount));
    labMessage->setText(Messages[MessageIndex]);
    SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QString::number(MessageIndex));
    emit messageShown();
}

void frmMain::btnMoveUp_Click()
{
    Sound::play(QStringLiteral("Esalarm.wav"));
    Picture1->setFocus();
    MessageIndex = qMax(MessageIndex - 1, 1);
    ShowMessage();
}

void frmMain::btnMoveDown_Click()
{
    Sound::play(QStringLiteral("Esalarm.wav"));
    Picture1->setFocus();
    MessageIndex = qMin(MessageIndex + 1, MessageCount);
    ShowMessage();
}
