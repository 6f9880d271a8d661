#include "platform/PulseSound.h"

#include <QApplication>

PulseSound &PulseSound::instance()
{
    static PulseSound player;
    return player;
}

void PulseSound::play(const QString &fileName)
{
    Q_UNUSED(fileName);
    QApplication::beep();
}
