#pragma once

#include "SettingsCore/Record/MeetingBookmark.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The edits of the bookmarks editor on the settings' list of bookmarks.
namespace vantory::BookmarkList {

// Whether the text, trimmed of white space and line breaks, parses strictly as a URL with a scheme
// ("https://…", "zoommtg:…", "tel:…"); a bare word and the empty text do not.
bool isValidLink(QStringView text);

// The bookmark the add row makes: a fresh upper-case UUID, the link and the name trimmed, the link
// as the name when the name is blank. Nothing when the link is not valid.
std::optional<MeetingBookmark> newBookmark(QStringView name, QStringView link);

// Where the `occurrence`-th bookmark (from 0) with this id is in the list; nothing when there are
// fewer. Ids repeat in a hand-edited or merged settings file: a row of the editor is its id's n-th
// bookmark, so that it never acts on another one with the same id.
std::optional<qsizetype> indexOf(const QList<MeetingBookmark>& bookmarks, const QString& id, qsizetype occurrence);

// Removes the `occurrence`-th bookmark with this id, and only that one; the others keep their order.
void remove(QList<MeetingBookmark>& bookmarks, const QString& id, qsizetype occurrence);

} // namespace vantory::BookmarkList
