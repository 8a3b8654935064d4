#pragma once

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <optional>
#include <stdexcept>

namespace vantory::test {

// The task's value once it has finished, running this thread's event loop meanwhile; for values
// without a default (QCoro::waitFor needs one). Fails loudly after a minute instead of hanging.
template <typename T> T await(QCoro::Task<T>&& task)
{
    std::optional<T> value;
    bool done = false;
    auto waiter = [](QCoro::Task<T> task, std::optional<T>& value, bool& done) -> QCoro::Task<> {
        value.emplace(co_await task);
        done = true;
    }(std::move(task), value, done);
    QDeadlineTimer deadline(60'000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!done)
        throw std::runtime_error("task did not finish within a minute");
    return std::move(*value);
}

} // namespace vantory::test
