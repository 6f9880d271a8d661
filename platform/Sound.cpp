/*
 * Sends each sound to the installed player, or to the system player while none is installed.
 */
#include "platform/Sound.h"

#include "platform/SystemSound.h"

namespace Sound {

namespace {
SoundPlayer *s_player = nullptr;
}

void play(const QString &fileName)
{
    if (s_player)
        s_player->play(fileName);
    else
        systemSoundPlayer().play(fileName);
}

void setPlayer(SoundPlayer *player)
{
    s_player = player;
}

} // namespace Sound
