#pragma once

#include "SharedCore/Url.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace vantory::test {

// Stands in for the join-link extractor where a test is about something else: the direct link,
// else the first https link of the location, then of the notes.
inline std::optional<Url> firstHttpsLink(const std::optional<Url>& direct, const std::optional<QString>& location,
                                         const std::optional<QString>& notes)
{
    if (direct)
        return direct;
    static const QRegularExpression link(QStringLiteral("https://[^\\s<>\"]+"));
    for (const auto& text : {location, notes}) {
        if (const auto match = link.match(text.value_or(QString())); match.hasMatch())
            return Url::parse(match.captured());
    }
    return std::nullopt;
}

} // namespace vantory::test
