#pragma once

#include "SharedCore/LogCategory.h"
#include "SharedCore/LogSink.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace vantory {

// The logging facade: one logger per area (a LogCategory). Messages may be
// given as text or as a callable producing it. `debug` writes nothing and never calls it;
// `info`, `notice` and `error` always build the message exactly once, then ask the sink whether
// the level is on.
class FileLogger {
public:
    static constexpr const char16_t* defaultSubsystem = u"com.vantory.app";

    explicit FileLogger(LogCategory category) : FileLogger(QString::fromUtf16(defaultSubsystem), category) { }
    FileLogger(QString subsystem, LogCategory category)
        : subsystem_(std::move(subsystem)),
          category_(rawValue(category))
    {
    }

    template <typename Message> void debug(Message&&) const { }
    template <typename Message> void info(Message&& message) const
    {
        write(LogLevel::info, build(std::forward<Message>(message)));
    }
    template <typename Message> void notice(Message&& message) const
    {
        write(LogLevel::notice, build(std::forward<Message>(message)));
    }
    template <typename Message> void error(Message&& message) const
    {
        write(LogLevel::error, build(std::forward<Message>(message)));
    }

    const QString& subsystem() const { return subsystem_; }
    const QString& category() const { return category_; }

    // Process-wide destination of every logger; standard error until the application installs
    // the journal. Returns the previous sink so tests can put it back.
    static std::shared_ptr<LogSink> setSink(std::shared_ptr<LogSink> sink);
    static std::shared_ptr<LogSink> sink();

private:
    template <typename Message> static QString build(Message&& message)
    {
        if constexpr (std::is_invocable_v<Message>)
            return QString(std::forward<Message>(message)());
        else
            return QString(std::forward<Message>(message));
    }
    void write(LogLevel level, const QString& message) const;

    QString subsystem_;
    QString category_;
};

} // namespace vantory
