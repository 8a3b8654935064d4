#pragma once

#include "Vantory/Shared/ViewClock.h"

#include <QList>

#include <algorithm>
#include <memory>

namespace vantory::test {

// A clock the test moves by hand. `advance` moves the wall clock and the timers together and runs
// the calls that come due, in the order of their time; `sleep` moves only the wall clock, as a
// suspended computer does.
class FakeViewClock final : public ViewClock {
public:
    explicit FakeViewClock(Instant start) : wall_(start) { }

    Instant now() const override { return wall_; }

    Timer after(qint64 msecs, std::function<void()> action) override
    {
        auto token = std::make_shared<int>(0);
        calls_.append({elapsed_ + std::max<qint64>(0, msecs), sequence_++, token, std::move(action)});
        return std::make_unique<Handle>(std::move(token));
    }

    void advance(qint64 msecs)
    {
        const qint64 target = elapsed_ + msecs;
        for (;;) {
            calls_.removeIf([](const Pending& call) { return call.token.expired(); });
            const auto next = std::min_element(calls_.begin(), calls_.end(), [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == calls_.end() || next->due > target)
                break;
            wall_ = wall_.addMSecs(next->due - elapsed_);
            elapsed_ = next->due;
            const std::function<void()> action = next->action;
            calls_.erase(next);
            action();
        }
        wall_ = wall_.addMSecs(target - elapsed_);
        elapsed_ = target;
    }
    void advanceSeconds(double seconds) { advance(qint64(seconds * 1000)); }

    void sleep(qint64 msecs) { wall_ = wall_.addMSecs(msecs); }
    void setWallClock(Instant wall) { wall_ = wall; }

    // The calls still waiting, by how long until they run.
    QList<qint64> pendingDelays()
    {
        calls_.removeIf([](const Pending& call) { return call.token.expired(); });
        QList<qint64> delays;
        for (const Pending& call : calls_)
            delays.append(call.due - elapsed_);
        std::sort(delays.begin(), delays.end());
        return delays;
    }

private:
    struct Handle final : Call {
        explicit Handle(std::shared_ptr<int> token) : token(std::move(token)) { }
        std::shared_ptr<int> token;
    };
    struct Pending {
        qint64 due;
        qint64 sequence;
        std::weak_ptr<int> token;
        std::function<void()> action;
    };

    Instant wall_;
    qint64 elapsed_ = 0;
    qint64 sequence_ = 0;
    QList<Pending> calls_;
};

} // namespace vantory::test
