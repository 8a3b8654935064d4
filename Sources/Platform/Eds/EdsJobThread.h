#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace vantory {

// A thread of its own whose GLib main context is its thread-default one: the jobs posted to it run
// there one after another, and between them the context dispatches what the libraries report on it
// (the signals of the calendar clients and views made there). A job that a backend holds up holds up
// only the jobs behind it on this thread.
class EdsJobThread {
public:
    using Job = std::function<void()>;

    // `atEnd` runs on the thread once it stops, after the jobs posted before, while its context is
    // still its own: what was made there is let go there.
    explicit EdsJobThread(Job atEnd = {});
    // Stops, and waits for nothing: a thread still held by a backend is left to run out, with what
    // its jobs hold.
    ~EdsJobThread();
    EdsJobThread(const EdsJobThread&) = delete;
    EdsJobThread& operator=(const EdsJobThread&) = delete;

    // Any thread: runs `job` on the thread after those posted before. False, and nothing runs, once
    // the thread stops.
    bool post(Job job);
    // Any thread: no job is taken from now on; the thread runs those posted before, then `atEnd`, and
    // ends.
    void stop();
    // After `stop`: waits until the thread has ended, at most until `deadline`; false when it has
    // not, and is left to run out.
    bool finish(std::chrono::steady_clock::time_point deadline);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace vantory
