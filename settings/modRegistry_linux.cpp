#include "settings/modRegistry.h"

namespace modRegistry {

void RegisterAutostart(const std::string &path) { (void)path; }

void ClearAutostart() {}

} // namespace modRegistry
