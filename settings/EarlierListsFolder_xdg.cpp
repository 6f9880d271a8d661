/*
 * Places the kept lists in Notavo/lists under StateFolder::path().
 */
#include "settings/EarlierLists.h"

#include "fileio/StateFolder.h"

namespace EarlierLists {

QString folder()
{
    return StateFolder::path() + QStringLiteral("/Notavo/lists");
}

} // namespace EarlierLists
