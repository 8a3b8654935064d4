#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantory::test {

// One of the calendar store's services held still (SIGSTOP) for the hold's lifetime or until
// `release`: every call to it waits, as calls to a store slow to answer do on a loaded machine or
// in a session's first minute. The service is started first when it does not run yet. Use it only
// inside a throw-away session (see `EdsTestCalendar::isPrivateSession`).
class EdsServiceHold {
public:
    enum class Service { sourceRegistry, calendarFactory };

    explicit EdsServiceHold(Service service);
    ~EdsServiceHold();
    EdsServiceHold(const EdsServiceHold&) = delete;
    EdsServiceHold& operator=(const EdsServiceHold&) = delete;

    // Held once every thread of each process found is stopped. Nothing is held when the service
    // could not be found or stopped; `error` says why.
    bool isHeld() const { return !held_.isEmpty() && error_.isEmpty(); }
    QString error() const { return error_; }
    // The bus connections (unique names) of the processes held.
    QStringList connections() const { return connections_; }
    // Lets the service go on: it answers what waited. Nothing when it is not held.
    void release();
    // Ends the service held with SIGKILL, as one killed while calls wait on it: they get no answer.
    // Nothing is held afterwards.
    void kill();

private:
    // Until every thread of each process signalled has stopped, at most `limitMSecs`; else says why
    // in `error_`.
    void waitUntilStopped(int limitMSecs);

    QList<uint> held_;
    QStringList connections_;
    QString error_;
};

} // namespace vantory::test
