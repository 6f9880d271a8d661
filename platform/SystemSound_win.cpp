#include "platform/SystemSound.h"

#include <QDir>

#include <windows.h>

#include <mmsystem.h>

namespace Sound {

namespace {

// The system's own asynchronous player: a new sound stops the one playing,
// and a file that is missing or is no wave gives the system's default sound.
class WinMmSound final : public SoundPlayer
{
public:
    void play(const QString &fileName) override
    {
        // Resolved against the current folder now, not searched for along the
        // system's folders as a bare name would be.
        const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName));
        PlaySoundW(reinterpret_cast<const wchar_t *>(path.utf16()), nullptr, SND_FILENAME | SND_ASYNC);
    }
};

} // namespace

SoundPlayer &systemSoundPlayer()
{
    static WinMmSound player;
    return player;
}

} // namespace Sound
