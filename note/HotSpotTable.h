#pragma once

#include <QPoint>
#include <QString>

// What a press on a painted button does.
enum class SpotAction { MinimiseToTray, ShowHelp, Drag };

// The note's painted buttons, each described once: its name among the hot
// spots, its shape file beside the program, the lit picture (the object name
// of the note's hidden label holding it) and where it is painted on the note
// picture, the sound of the pointer entering it, the name screen readers
// speak, and what a press does.
struct HotSpotRow
{
    const char *name;
    const char *shapeFile;
    const char *highlight;
    QPoint place;
    const char *sound;
    const char *spoken;
    SpotAction action;
};

namespace HotSpotTable {

// The row of the named spot, or null for an empty or unknown name.
const HotSpotRow *find(const QString &name);

} // namespace HotSpotTable
