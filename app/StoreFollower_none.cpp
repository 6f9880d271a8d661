#include "app/StoreFollower.h"

namespace StoreFollower {

std::unique_ptr<QObject> start(frmMain &)
{
    return nullptr;
}

} // namespace StoreFollower
