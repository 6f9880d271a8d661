/*
 * No settings file is followed in this build: start always returns null.
 */
#include "app/StoreFollower.h"

namespace StoreFollower {

std::unique_ptr<QObject> start(std::function<void()>)
{
    return nullptr;
}

} // namespace StoreFollower
