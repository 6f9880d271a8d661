#include "app/StartOptions.h"

namespace StartOptions {

// Windows has one platform; the variables a Linux session sets mean nothing here.
void preferX11OnWayland() {}

} // namespace StartOptions
