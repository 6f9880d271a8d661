/*
 * Bus-less build: no note service is ever registered.
 */
#include "app/NoteService.h"

namespace NoteService {

std::unique_ptr<QObject> start(frmMain &)
{
    return nullptr;
}

} // namespace NoteService
