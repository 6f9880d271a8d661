#pragma once

class QObject;
class QAccessibleInterface;
class QString;

// The note's painted buttons are pictures, not widgets: screen readers learn
// of them through this, as four buttons named Minimise, Help, Close and Move,
// each with its place on the screen and a press action.
namespace NoteAccessibility {

QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace NoteAccessibility
