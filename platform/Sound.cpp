#include "platform/Sound.h"

#include "platform/PulseSound.h"

namespace Sound {

namespace {
SoundPlayer *s_player = nullptr;
}

void play(const QString &fileName)
{
    if (s_player)
        s_player->play(fileName);
    else
        PulseSound::instance().play(fileName);
}

void setPlayer(SoundPlayer *player) { s_player = player; }

} // namespace Sound
