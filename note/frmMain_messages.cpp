// The message table, the count line and the two arrow buttons.
#include "note/frmMain.h"

#include "platform/Sound.h"
#include "settings/MessageList.h"

#include <QFrame>
#include <QLabel>

namespace {
// The character before the s is U+00B4, as the note has always spelt it.
const QString WelcomeMessage = QStringLiteral("Welkom by Ruvelin\u00B4s Computer Notavo");
} // namespace

void frmMain::LoadMessages()
{
    const MessageList::Stored stored = MessageList::load();
    if (!stored.exists) {
        Messages[1] = WelcomeMessage;
        MessageCount = 1;
        MessageIndex = 1;
        return;
    }

    // A larger stored count shows the first ones, a negative one an empty list.
    MessageCount = qint32(stored.items.size());
    for (qint32 i = 1; i <= MessageCount; ++i)
        Messages[i] = stored.items.at(i - 1);
}

void frmMain::ShowMessage()
{
    displayMessage();
    MessageList::keepShownNumber(MessageIndex);
}

void frmMain::displayMessage()
{
    if (MessageCount > 0 && MessageIndex < 1)
        MessageIndex = 1;
    if (MessageIndex > MessageCount)
        MessageIndex = MessageCount;
    if (MessageIndex < 0) // only with an empty list
        MessageIndex = 0;

    labMessageCount->setText(QStringLiteral("(%1 van de %2 berichten)").arg(MessageIndex).arg(MessageCount));
    labMessage->setText(Messages[MessageIndex]);
    emit messageShown();
}

void frmMain::btnMoveUp_Click()
{
    acknowledgeReminder();
    Sound::play(QStringLiteral("Esalarm.wav"));
    Picture1->setFocus();
    MessageIndex = qMax(MessageIndex - 1, 1);
    ShowMessage();
}

void frmMain::btnMoveDown_Click()
{
    acknowledgeReminder();
    Sound::play(QStringLiteral("Esalarm.wav"));
    Picture1->setFocus();
    MessageIndex = qMin(MessageIndex + 1, MessageCount);
    ShowMessage();
}
