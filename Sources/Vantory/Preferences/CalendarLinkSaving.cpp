/*
 * Applies a link change to a copy of the draft, passes the copy to the save action and lets the
 * sync record see it only after that worked. The save functions share this path through
 * `saveCopy`, and each returns nothing on success or the text of what went wrong. Those that
 * change or replace a link first check that it is still in the draft, as it may have been removed
 * while the sheet was open. The colour and address helpers only read, and supply the values a
 * sheet starts with.
 */
#include "Vantory/Preferences/CalendarLinkSaving.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURL.h"
#include "Vantory/Settings/CalendarColorPalette.h"

namespace vantory::CalendarLinkSaving {

namespace {

bool holdsLink(const VantorySettings& settings, const Uuid& id)
{
    return std::any_of(settings.calendars.calendarLinks.begin(), settings.calendars.calendarLinks.end(),
                       [&](const CalendarLink& link) { return link.id == id; });
}

// Saves `copy`; on success the sync record takes it as stored record and draft.
std::optional<QString> saveCopy(const VantorySettings& copy, SettingsDraftSync& sync, const SaveAction& save)
{
    // Leaving here, before `sync` is touched, is what lets the user simply confirm again after a
    // failure.
    if (const std::optional<QString> error = save(copy))
        return error;
    sync.saveSucceeded(copy);
    (void)sync.draftEdited(copy);
    return std::nullopt;
}

} // namespace

// Walks the links and not the overrides, so a colour kept for a calendar that is not among the
// links does not count. Two links with one colour give a single entry.
QSet<QString> colorsInUse(const VantorySettings& draft)
{
    QSet<QString> colors;
    for (const CalendarLink& link : draft.calendars.calendarLinks) {
        const auto override = draft.calendars.calendarColorOverrides.constFind(link.calendarID());
        if (override != draft.calendars.calendarColorOverrides.constEnd())
            colors.insert(*override);
    }
    return colors;
}

QString newLinkColor(const VantorySettings& draft)
{
    return CalendarColorPalette::nextColor(colorsInUse(draft));
}

QString newLinkAddress(const QString& clipboardText)
{
    if (clipboardText.isEmpty())
        return {};
    // The clipboard may hold anything, so a text that cannot be normalized is no error here: the
    // reason is dropped and the field starts empty.
    const std::variant<Url, CalendarLinkURLError> normalized = CalendarLinkURL::normalize(clipboardText);
    if (const Url* url = std::get_if<Url>(&normalized))
        return url->text();
    return {};
}

// Overrides are stored under the calendar id derived from the link's id, not under the link's id
// itself. The link need not be in the draft.
QString editColor(const VantorySettings& draft, const Uuid& linkID)
{
    return draft.calendars.calendarColorOverrides.value(CalendarLink::calendarID(linkID),
                                                        QString::fromUtf16(defaultColorHex));
}

std::optional<QString> saveAddedLink(const CalendarLink& link, const QString& colorHex, SettingsDraftSync& sync,
                                     const SaveAction& save)
{
    VantorySettings copy = sync.draft();
    // When the link is already there, the copy is saved without a second entry, and `colorHex` is
    // not applied.
    if (!holdsLink(copy, link.id))
        copy.calendars.addLink(link, colorHex);
    if (const std::optional<QString> error = saveCopy(copy, sync, save))
        return QStringLiteral("Couldn't save your settings, so the calendar isn't added yet: ") + *error
               + QStringLiteral(" Try again, or cancel.");
    return std::nullopt;
}

std::optional<QString> saveEditedLink(const CalendarLink& link, const QString& colorHex, SettingsDraftSync& sync,
                                      const SaveAction& save)
{
    VantorySettings copy = sync.draft();
    // A reference into the copy: assigning through `entry` changes the copy and leaves the sync
    // record's draft alone.
    QList<CalendarLink>& links = copy.calendars.calendarLinks;
    const auto entry =
        std::find_if(links.begin(), links.end(), [&](const CalendarLink& each) { return each.id == link.id; });
    if (entry == links.end())
        return QStringLiteral("This calendar was removed, so there is nothing to change. Cancel to close.");
    *entry = link;
    // The colour is written as an override even when it equals the default, so `colorsInUse`
    // counts it from then on.
    copy.calendars.calendarColorOverrides.insert(link.calendarID(), colorHex);
    if (const std::optional<QString> error = saveCopy(copy, sync, save))
        return QStringLiteral("Couldn't save your settings, so the change isn't saved yet: ") + *error
               + QStringLiteral(" Try again, or cancel.");
    return std::nullopt;
}

std::optional<QString> saveReplacedLink(const Uuid& replacedID, const CalendarLink& link, const QString& colorHex,
                                        SettingsDraftSync& sync, const SaveAction& save)
{
    VantorySettings copy = sync.draft();
    // The check is for the old id, because the new link takes over that entry and has no place
    // without it.
    if (!holdsLink(copy, replacedID))
        return QStringLiteral(
            "This calendar was removed, so there is nothing to replace. Cancel, then add the link again.");
    copy.calendars.replaceLink(replacedID, link, colorHex);
    if (const std::optional<QString> error = saveCopy(copy, sync, save))
        return QStringLiteral("Couldn't save your settings, so the link isn't replaced yet: ") + *error
               + QStringLiteral(" Try again, or cancel.");
    return std::nullopt;
}

std::optional<QString> saveReStoredLink(const Uuid& replacedID, const CalendarLink& link, SettingsDraftSync& sync,
                                        const SaveAction& save)
{
    if (!holdsLink(sync.draft(), replacedID))
        return QStringLiteral("the calendar was removed");
    VantorySettings copy = sync.draft();
    // The old link's colour is read before `replaceLink` runs, as arguments are evaluated before
    // the call. Without an override the default is handed on.
    copy.calendars.replaceLink(replacedID, link, editColor(copy, replacedID));
    // Done on the same copy, so the new id and the moved hidden meetings are saved together or not
    // at all.
    copy.moveDismissedMeetings(replacedID, link.id);
    if (const std::optional<QString> error = saveCopy(copy, sync, save))
        return QStringLiteral("your settings couldn't be saved: ") + *error;
    return std::nullopt;
}

} // namespace vantory::CalendarLinkSaving
