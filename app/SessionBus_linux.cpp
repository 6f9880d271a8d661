#include "app/SessionBus.h"

#include <QDBusConnection>

SessionBusWarmUp::SessionBusWarmUp()
    : m_worker([] {
          // Qt keeps the connection (or the refusal) for every later caller.
          QDBusConnection::sessionBus();
      })
{
}

SessionBusWarmUp::~SessionBusWarmUp()
{
    m_worker.join();
}
