/*
 * Supplies the fixed texts for each calendar service: an untranslated raw name, a short display
 * name, a title and the steps that lead to the link. The help panel takes its segment labels from
 * displayName(), its heading from title() and its rows from steps(). Each function is a switch
 * without a default case, so a compiler that warns about unhandled enumerators points to each
 * place that needs a text when a service is added.
 */
#include "Vantory/Settings/CalendarLinkProvider.h"

#include <QCoreApplication>

namespace vantory {

namespace {

// Stands in for QObject::tr(), which free functions lack. Translations are looked up under the
// context "CalendarLinkHelp"; a text not found there comes back as the English source.
QString tr(const char* text)
{
    return QCoreApplication::translate("CalendarLinkHelp", text);
}

} // namespace

QString rawValue(CalendarLinkProvider provider)
{
    switch (provider) {
    case CalendarLinkProvider::google:
        return QStringLiteral("google");
    case CalendarLinkProvider::outlook:
        return QStringLiteral("outlook");
    case CalendarLinkProvider::fastmail:
        return QStringLiteral("fastmail");
    case CalendarLinkProvider::iCloud:
        return QStringLiteral("iCloud");
    case CalendarLinkProvider::other:
        return QStringLiteral("other");
    }
    // Reached only by a value outside the cases above, such as one cast from an unlisted integer.
    return {};
}

QString displayName(CalendarLinkProvider provider)
{
    switch (provider) {
    case CalendarLinkProvider::google:
        return tr("Google");
    case CalendarLinkProvider::outlook:
        return tr("Outlook");
    case CalendarLinkProvider::fastmail:
        return tr("Fastmail");
    case CalendarLinkProvider::iCloud:
        return tr("iCloud");
    case CalendarLinkProvider::other:
        return tr("Other");
    }
    return {};
}

QString title(CalendarLinkProvider provider)
{
    switch (provider) {
    case CalendarLinkProvider::google:
        return tr("Google Calendar");
    case CalendarLinkProvider::outlook:
        return tr("outlook.live.com / Microsoft 365");
    case CalendarLinkProvider::fastmail:
        return tr("Fastmail");
    case CalendarLinkProvider::iCloud:
        return tr("iCloud");
    case CalendarLinkProvider::other:
        return tr("Other calendars");
    }
    return {};
}

// The order here is the order shown: the help panel numbers the rows from the position in the
// list, so the texts carry no numbers themselves.
QStringList steps(CalendarLinkProvider provider)
{
    switch (provider) {
    case CalendarLinkProvider::google:
        return {tr("On calendar.google.com, open Settings."),
                tr("Under \u201CSettings for my calendars\u201D, choose your calendar."),
                tr("Open Integrate calendar."), tr("Copy \u201CSecret address in iCal format\u201D.")};
    case CalendarLinkProvider::outlook:
        return {tr("In Outlook on the web, open Settings \u203A Calendar \u203A Shared calendars."),
                tr("Under Publish a calendar, choose the calendar and \u201CCan view all details\u201D."),
                tr("Click Publish, then copy the ICS link.")};
    case CalendarLinkProvider::fastmail:
        return {tr("Open Settings \u203A Calendars, then Edit the calendar."),
                tr("Under Publish, turn on \u201CFull event details\u201D."),
                tr("Copy the iCal URL, then click Save.")};
    case CalendarLinkProvider::iCloud:
        return {tr("In the Calendar app or on www.icloud.com, open the calendar's share settings."),
                tr("Turn on Public Calendar."), tr("Copy the link.")};
    case CalendarLinkProvider::other:
        // The two adjacent literals join into one string, so this list has a single entry and is
        // shown without a number.
        return {tr("Look for \u201CICS\u201D, \u201CiCal\u201D, \u201Csubscribe\u201D or \u201Cpublish\u201D in the "
                   "calendar's sharing settings.")};
    }
    return {};
}

} // namespace vantory
