#pragma once

#include "SettingsCore/Record/CalendarLink.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SettingsCore/Storage/SettingsDraftSync.h"
#include "SharedCore/Uuid.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// How the preferences window puts a link confirmed in the calendar-link sheet into the settings:
// on a copy of the sync record's draft, saved at once. On success the sync record takes the saved
// copy as both its stored record and its draft; on failure it is left exactly as it was and the
// sheet gets the reason to show, in the user's words.
namespace vantory::CalendarLinkSaving {

// Saves a record (through the calendar-link clean-up); the store's reason when that failed.
using SaveAction = std::function<std::optional<QString>(const VantorySettings&)>;

// The colour of a link that has no override of its own.
inline constexpr const char16_t* defaultColorHex = u"#34C759";

// The colour overrides of the draft's links, in list order (links without one do not count).
QSet<QString> colorsInUse(const VantorySettings& draft);
// The colour offered for a new link: the first palette colour no link uses.
QString newLinkColor(const VantorySettings& draft);
// The address field of a new link: the clipboard's text as an https address when it is a feed
// address (webcal becomes https), else empty.
QString newLinkAddress(const QString& clipboardText);
// The colour a link is edited with: its override, else the default.
QString editColor(const VantorySettings& draft, const Uuid& linkID);

// Adds the link (once, however often it is confirmed).
std::optional<QString> saveAddedLink(const CalendarLink& link, const QString& colorHex, SettingsDraftSync& sync,
                                     const SaveAction& save);
// A new name, owner e-mail or colour for a link whose address stays.
std::optional<QString> saveEditedLink(const CalendarLink& link, const QString& colorHex, SettingsDraftSync& sync,
                                      const SaveAction& save);
// A new address, stored under the new link's id, takes the place of the replaced link (its colour the
// one confirmed, its disabled mark kept, its hidden meetings not: the feed is another one).
std::optional<QString> saveReplacedLink(const Uuid& replacedID, const CalendarLink& link, const QString& colorHex,
                                        SettingsDraftSync& sync, const SaveAction& save);
// The same address, re-stored under the new link's id: place, colour and hidden meetings move to it.
// The texts start in lower case; the sheet puts them into a sentence of its own.
std::optional<QString> saveReStoredLink(const Uuid& replacedID, const CalendarLink& link, SettingsDraftSync& sync,
                                        const SaveAction& save);

} // namespace vantory::CalendarLinkSaving
