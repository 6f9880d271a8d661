// The command word typed on the note.
#include "note/frmMain.h"

#include "note/VirtualKey.h"
#include "settings/SettingsStore.h"

#include <QKeyEvent>

namespace {
const QString CommandWord = QStringLiteral("zapall");
constexpr int KeptKeys = 100;
} // namespace

// Picture1 and picSplash hand their keys to this handler too (eventFilter).
// Each key press, an auto-repeated one included, records one character.
void frmMain::keyPressEvent(QKeyEvent *event)
{
    // A key without a code of its own (a letter of another alphabet, say) is
    // still a key-down between the letters of the word, so it leaves a mark
    // that no key code gives.
    const int code = VirtualKey::fromQt(event->key(), event->modifiers());
    keyDown(code != 0 ? code : QChar::ReplacementCharacter);
    event->accept();
}

void frmMain::keyDown(int keyCode)
{
    // The character whose code is the key's code; Shift plays no part.
    TypedKeys.append(QChar(keyCode));
    CheckTypedCommands();
}

void frmMain::CheckTypedCommands()
{
    if (TypedKeys.right(CommandWord.size()).toLower() == CommandWord) {
        // Without a count the note falls back to its welcome message; a count
        // that was not stored leaves nothing to delete, which is fine.
        SettingsStore::Delete(QStringLiteral("Messages"), QStringLiteral("Count"));
        LoadMessages();
        ShowMessage();
    }
    if (TypedKeys.size() > KeptKeys)
        TypedKeys = TypedKeys.right(KeptKeys);
}
