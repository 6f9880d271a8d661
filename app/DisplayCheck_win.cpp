#include "app/DisplayCheck.h"

// Windows always has its desktop: the toolkit's platform there needs no check.
namespace DisplayCheck {

std::string problemBeforeStart(int, const char *const *)
{
    return std::string();
}

Guard::Guard(int, const char *const *) {}

Guard::~Guard() = default;

void Guard::done() {}

} // namespace DisplayCheck
