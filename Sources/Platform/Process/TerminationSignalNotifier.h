#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <memory>

namespace vantory {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the GUI thread, so that a termination asked for
// by the session, by `kill` or by the closing of the terminal it was started from runs the
// application's orderly shutdown instead of ending the process where it stands. SIGINT and SIGHUP
// inherited as ignored (a background job, nohup) stay ignored. The handler only writes the signal number to a pipe
// (async-signal-safe); the notifier reads it in the event loop. One object at a time; the previous handlers come back
// when it is destroyed, unless the signals are caught for the whole process.
class TerminationSignalNotifier : public QObject {
    Q_OBJECT
public:
    // The signals that ask for the orderly quit; SIGHUP: the terminal it was started from closed.
    static constexpr std::array<int, 3> stopSignals{SIGTERM, SIGINT, SIGHUP};

    explicit TerminationSignalNotifier(QObject* parent = nullptr);
    ~TerminationSignalNotifier() override;

    // For main, before anything else: from now until the process ends, the stop signals only write
    // to the pipe, which a notifier reads once the event loop runs. A stop signal that arrives while
    // the application starts is then handled by its first loop, and one that arrives while it ends
    // (its notifier gone) changes nothing: neither ends the process where it stands. False when the
    // pipe or the handlers could not be set up.
    static bool catchForTheProcess();

    // False when the pipe or the handlers could not be set up (the signals then end the process).
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    int fds_[2] = {-1, -1};
    // Whether this notifier set up the pipe and the handlers, which then go with it.
    bool ownsHandlers_ = false;
    std::array<struct sigaction, stopSignals.size()> previous_{};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vantory
