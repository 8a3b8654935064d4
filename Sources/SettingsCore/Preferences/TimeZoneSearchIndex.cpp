/*
 * Prepares the label and lower-cased search texts for a list of zones, so that a search only
 * compares strings. The constructor does the offset work once per identifier, for one fixed
 * instant. label() and filteredIdentifiers() then read that data without changing it.
 */
#include "SettingsCore/Preferences/TimeZoneSearchIndex.h"

#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "SharedCore/WhiteSpace.h"

namespace vantory {

TimeZoneSearchIndex::TimeZoneSearchIndex(const QStringList& identifiers, Instant at)
    : identifiers_(identifiers),
      at_(at)
{
    labels_.reserve(identifiers_.size());
    entries_.reserve(identifiers_.size());
    for (const QString& identifier : identifiers_) {
        const QString text = TimeZoneLabels::makeLabel(identifier, at_);
        labels_.insert(identifier, text);
        entries_.append({identifier, identifier.toLower(), text.toLower()});
    }
}

QString TimeZoneSearchIndex::label(const QString& identifier) const
{
    const auto found = labels_.constFind(identifier);
    return found != labels_.constEnd() ? *found : TimeZoneLabels::makeLabel(identifier, at_);
}

QStringList TimeZoneSearchIndex::filteredIdentifiers(QStringView query) const
{
    const QString needle = WhiteSpace::trimmedWhitespaceAndNewlines(query).toLower();
    if (needle.isEmpty())
        return identifiers_;
    QStringList matches;
    // Searching both texts lets "kolkata" match by name and "+5:30" match by offset, which only
    // the label holds. Walking the entries keeps list order.
    for (const Entry& entry : entries_)
        if (entry.normalizedIdentifier.contains(needle) || entry.normalizedLabel.contains(needle))
            matches.append(entry.identifier);
    return matches;
}

} // namespace vantory
