#pragma once

#include <QString>

namespace vantory::test {

// The X server of the test's display (DISPLAY) as a process: found as the peer of a connection to
// it and held through a pidfd, so that a signal reaches that server only, also once it has ended
// and its number went to another process.
class X11ServerProcess {
public:
    X11ServerProcess();
    // A server frozen here goes on.
    ~X11ServerProcess();
    X11ServerProcess(const X11ServerProcess&) = delete;
    X11ServerProcess& operator=(const X11ServerProcess&) = delete;

    // Empty once the server is found; else why it is not.
    QString error() const { return error_; }

    // Stops the server (SIGSTOP): from then on every request waits, a new connection's set-up too,
    // until it goes on. A test that freezes it sends nothing to it meanwhile, or waits as well.
    bool freeze();
    bool resume();
    // Ends the server as a session's end does (SIGTERM).
    bool terminate();
    // Whether the server has ended within the limit.
    bool waitForEnd(int limitMSecs);

private:
    bool send(int signalNumber);

    int pidfd_ = -1;
    bool frozen_ = false;
    QString error_;
};

} // namespace vantory::test
