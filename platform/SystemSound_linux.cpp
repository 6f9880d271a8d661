/*
 * On Linux, the system player is whatever PulseSound::instance() returns.
 */
#include "platform/SystemSound.h"

#include "platform/PulseSound.h"

namespace Sound {

SoundPlayer &systemSoundPlayer()
{
    return PulseSound::instance();
}

} // namespace Sound
