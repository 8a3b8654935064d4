#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkPreview.h"

#include <QString>

#include <optional>

namespace vantory {

// Where the check of the address in the calendar-link sheet stands.
struct CalendarLinkSheetPhase {
    enum class Kind {
        // No check result applies to the address as it stands.
        editing,
        // A check of the address runs.
        checking,
        // The address was fetched and read as a calendar; `preview` says what it holds.
        checked,
        // The address was refused or could not be fetched; `failure` is the text shown.
        failed,
    };

    Kind kind = Kind::editing;
    std::optional<CalendarLinkPreview> preview;
    QString failure;

    static CalendarLinkSheetPhase editing() { return {}; }
    static CalendarLinkSheetPhase checking() { return {Kind::checking, std::nullopt, {}}; }
    static CalendarLinkSheetPhase checked(CalendarLinkPreview preview)
    {
        return {Kind::checked, std::move(preview), {}};
    }
    static CalendarLinkSheetPhase failed(QString text) { return {Kind::failed, std::nullopt, std::move(text)}; }

    bool is(Kind other) const { return kind == other; }

    friend bool operator==(const CalendarLinkSheetPhase&, const CalendarLinkSheetPhase&) = default;
};

} // namespace vantory
