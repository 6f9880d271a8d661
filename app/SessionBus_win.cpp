#include "app/SessionBus.h"

// No session bus on Windows: nothing to open ahead.
SessionBusWarmUp::SessionBusWarmUp() = default;

SessionBusWarmUp::~SessionBusWarmUp() = default;
