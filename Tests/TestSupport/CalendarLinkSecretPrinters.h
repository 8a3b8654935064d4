#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretIDs.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRead.h"

#include <ostream>

// Readable failure output for the secret store's values (header only: the suites that include it
// link LauncherCore). Found by argument lookup.
namespace vantory {

inline void PrintTo(const CalendarLinkSecretRead& read, std::ostream* os)
{
    *os << caseName(read.kind).toStdString();
    if (read.url)
        *os << "(" << read.url->text().toStdString() << ")";
}

inline void PrintTo(const CalendarLinkSecretError& error, std::ostream* os)
{
    *os << error.errorDescription().toStdString();
}

inline void PrintTo(const CalendarLinkSecretIDs& listed, std::ostream* os)
{
    if (listed.error) {
        *os << "error " << listed.error->errorDescription().toStdString();
        return;
    }
    *os << "{";
    for (const Uuid& id : listed.ids)
        *os << " " << id.text().toStdString();
    *os << " }";
}

} // namespace vantory
