#pragma once

#include <thread>

// Opens the desktop's session bus on a worker thread while the note is built.
//
// Qt's bridge to assistive technology opens the session bus on the interface
// thread, and waits for it, as soon as the first control changes: before the
// note's window is even mapped. Where no bus runs, the bus library first tries
// to launch one. Opened ahead, the bridge finds the connection ready (or
// already refused), and the note reaches the screen sooner.
class SessionBusWarmUp
{
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();

    SessionBusWarmUp(const SessionBusWarmUp &) = delete;
    SessionBusWarmUp &operator=(const SessionBusWarmUp &) = delete;

private:
    std::thread m_worker;
};
