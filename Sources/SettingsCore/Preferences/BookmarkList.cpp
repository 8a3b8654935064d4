/*
 * Checks links, builds bookmarks and finds or removes them by id and occurrence. newBookmark
 * relies on isValidLink and remove on indexOf, so each pair follows one rule.
 */
#include "SettingsCore/Preferences/BookmarkList.h"

#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"
#include "SharedCore/WhiteSpace.h"

namespace vantory::BookmarkList {

bool isValidLink(QStringView text)
{
    const std::optional<Url> url = Url::parse(WhiteSpace::trimmedWhitespaceAndNewlines(text));
    return url && !url->scheme().isEmpty();
}

std::optional<MeetingBookmark> newBookmark(QStringView name, QStringView link)
{
    if (!isValidLink(link))
        return std::nullopt;
    const QString url = WhiteSpace::trimmedWhitespaceAndNewlines(link);
    QString title = WhiteSpace::trimmedWhitespaceAndNewlines(name);
    if (title.isEmpty())
        title = url;
    return MeetingBookmark{Uuid::create().text(), title, url};
}

std::optional<qsizetype> indexOf(const QList<MeetingBookmark>& bookmarks, const QString& id, qsizetype occurrence)
{
    qsizetype seen = 0;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        // The count advances only on a matching id: with ids a, b, a and occurrence 1, index 0
        // raises seen to 1 and index 2 is returned. A negative occurrence matches nothing.
        if (bookmarks[i].id == id && seen++ == occurrence)
            return i;
    }
    return std::nullopt;
}

void remove(QList<MeetingBookmark>& bookmarks, const QString& id, qsizetype occurrence)
{
    if (const std::optional<qsizetype> index = indexOf(bookmarks, id, occurrence))
        bookmarks.removeAt(*index);
}

} // namespace vantory::BookmarkList
