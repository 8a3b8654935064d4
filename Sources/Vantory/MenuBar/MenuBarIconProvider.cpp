#include "Vantory/MenuBar/MenuBarIconProvider.h"

#include <QLocale>

namespace vantory {

MenuBarIcon MenuBarIconProvider::makeMenuBarIcon(Instant date, MenuBarIconStyle style, bool showsWeekday,
                                                 const QTimeZone& zone) const
{
    const QDate day = date.toDateTime(zone).date();
    // The same texts whatever the user's language: the band has room for three capitals.
    static const QLocale posix(QLocale::English, QLocale::UnitedStates);
    return MenuBarIcon(posix.toString(day, u"ddd").toUpper(), QString::number(day.day()), style, showsWeekday);
}

} // namespace vantory
