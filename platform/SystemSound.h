#pragma once

#include "platform/Sound.h"

namespace Sound {

// The operating system's own player, made with the first sound.
SoundPlayer &systemSoundPlayer();

} // namespace Sound
