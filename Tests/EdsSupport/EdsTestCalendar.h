#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vantory::test {

// Writes calendars and events into the Evolution Data Server of the current session bus, through
// libecal, so that tests and benchmarks read them back through the product's own code. Use it only
// inside run-in-private-session (see `isPrivateSession`): it changes the store it reaches.
class EdsTestCalendar {
public:
    // run-in-private-session marks its throw-away session; nothing else may be written to.
    static bool isPrivateSession();
    // The session's built-in "Personal" calendar; nothing (with `error` set) when unreachable.
    static std::unique_ptr<EdsTestCalendar> openPersonal(QString* error);
    // A new calendar "On This Computer" with the given name, colour and backend, once it opens.
    static std::unique_ptr<EdsTestCalendar> create(const QString& displayName, const QString& color,
                                                   const QString& backend, QString* error);
    // A new calendar of a CalDAV server at http://127.0.0.1:<port>/calendar/, committed to the
    // registry but not opened here: a server that does not answer holds its open up for as long as
    // the store tries it (a minute and a half), and one that refuses lets it open without its events.
    static std::unique_ptr<EdsTestCalendar> createOnServer(const QString& displayName, quint16 port, QString* error);
    // A new calendar whose backend does not exist, so that it never opens: a broken calendar.
    static std::unique_ptr<EdsTestCalendar> createUnopenable(const QString& displayName, const QString& color,
                                                             QString* error);

    ~EdsTestCalendar();
    EdsTestCalendar(const EdsTestCalendar&) = delete;
    EdsTestCalendar& operator=(const EdsTestCalendar&) = delete;

    QString uid() const;
    // Opens the calendar again, as a client of the calendar factory that runs now (the bus starts one
    // when none does): a factory that ended took the calendar's client with it.
    bool reconnect(QString* error);
    // Adds events, each given as one VEVENT's iCalendar text. False, with a reason, on failure.
    bool add(const QStringList& events, QString* error);
    // Stores a moved or changed occurrence (a VEVENT with a RECURRENCE-ID) of an existing series.
    bool changeOccurrence(const QString& event, QString* error);
    // Removes every event.
    bool clear(QString* error);
    // Removes the calendar from the registry.
    bool remove(QString* error);

private:
    struct Private;
    static std::unique_ptr<EdsTestCalendar> commit(const QString& displayName, const QString& color,
                                                   const QString& backend, QString* error,
                                                   std::optional<quint16> serverPort = std::nullopt);
    explicit EdsTestCalendar(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

} // namespace vantory::test
