// The command word typed on the note.
#include "note/frmMain.h"

#include "note/VirtualKey.h"
#include "settings/MessageList.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {
const QString CommandWord = QStringLiteral("zapall");
constexpr int KeptKeys = 100;
} // namespace

// Picture1's focus is shown only once the keyboard brought it there: at
// start-up and after a click the note looks as it always has.
void frmMain::showSinkFocus(QEvent *event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // A menu or another window taking the focus for a while changes nothing.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    const bool shown =
        event->type() == QEvent::FocusIn && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    if (shown == m_sinkFocusShown)
        return;
    m_sinkFocusShown = shown;
    update(sinkFocusFrame());
}

// Each key press, an auto-repeated one included, records one character: the
// one whose code is the key's code; Shift plays no part.
void frmMain::keyDown(const QKeyEvent *event)
{
    // A key without a code of its own (a letter of another alphabet, say) is
    // still a key-down between the letters of the word, so it leaves a mark
    // that no key code gives.
    const int code = VirtualKey::fromQt(event->key(), event->modifiers());
    TypedKeys.append(QChar(code != 0 ? code : QChar::ReplacementCharacter));
    CheckTypedCommands();
}

void frmMain::CheckTypedCommands()
{
    if (TypedKeys.right(CommandWord.size()).toLower() == CommandWord) {
        // Without a count the note falls back to its welcome message; a count
        // that was not stored leaves nothing to delete, which is fine.
        MessageList::forget();
        LoadMessages();
        ShowMessage();
    }
    if (TypedKeys.size() > KeptKeys)
        TypedKeys = TypedKeys.right(KeptKeys);
}
