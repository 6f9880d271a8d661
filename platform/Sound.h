#pragma once

#include <QString>

// Plays short .wav files by name, relative to the current directory (then
// to the program's folder), asynchronously: play() returns at once, a new sound stops the one playing,
// and a missing or unreadable file gives the desktop's beep.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &fileName) = 0;
};

namespace Sound {

void play(const QString &fileName);

// nullptr goes back to the real player (tests install a recorder).
void setPlayer(SoundPlayer *player);

} // namespace Sound
