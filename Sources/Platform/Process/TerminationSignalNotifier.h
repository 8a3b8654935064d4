#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

namespace vantory {

// Turns SIGTERM and SIGINT into a signal on the GUI thread, so that a termination asked for by
// the session or by `kill` runs the application's orderly shutdown instead of ending the process
// where it stands. The handler only writes the signal number to a pipe (async-signal-safe); the
// notifier reads it in the event loop. One object at a time; the previous handlers come back when
// it is destroyed.
class TerminationSignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalNotifier(QObject* parent = nullptr);
    ~TerminationSignalNotifier() override;

    // False when the pipe or the handlers could not be set up (the signals then end the process).
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    int fds_[2] = {-1, -1};
    struct sigaction previous_[2]{};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vantory
