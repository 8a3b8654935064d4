#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// How the feed engine compares e-mail addresses: the owner of a calendar against its attendees.
namespace vantory::ICSEmailAddress {

// E-mail addresses from feeds and settings are compared in this one form: trimmed of white space
// and line breaks, lower-cased, without a leading "mailto:". Blank or absent gives nothing. The
// rest is not trimmed again, so "mailto:  a@b.c" keeps its spaces.
std::optional<QString> normalized(const std::optional<QString>& address);

// Exactly one "@", something before it, a "." after it, and no white space anywhere.
bool isEmailLike(QStringView text);

// The calendar owner's address: the configured one normalised; without one, the feed's own
// calendar name normalised when that looks like an address; else nothing.
std::optional<QString> ownerAddress(const std::optional<QString>& ownerEmail,
                                    const std::optional<QString>& calendarNameGuess);

} // namespace vantory::ICSEmailAddress
