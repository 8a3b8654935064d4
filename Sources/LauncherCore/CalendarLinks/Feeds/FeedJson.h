#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

namespace vantory::FeedJson {

// An integer written as a JSON number with an integral value. Numbers that the parser could only
// read through a double are trusted while a double holds them exactly (below 2^53).
std::optional<qint64> integer(const QJsonValue& value);

} // namespace vantory::FeedJson
