#include "SharedCore/LocalizedDate.h"

#include <QTime>
#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>

#include <memory>
#include <vector>

namespace vantory::LocalizedDate {

namespace {

const UChar* units(QStringView text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

// ICU's name for the locale; Qt's "C" locale reads as the POSIX flavour of English.
QByteArray icuLocaleID(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US_POSIX");
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray tag = locale.bcp47Name().toLatin1();
    uloc_forLanguageTag(tag.constData(), id, sizeof id, nullptr, &status);
    return U_SUCCESS(status) ? QByteArray(id) : QByteArray();
}

QString takeUnits(const QList<UChar>& buffer, int32_t length)
{
    return QString(reinterpret_cast<const QChar*>(buffer.constData()), length);
}

// Used only when ICU has no data for the locale: still the abbreviated month, day and year.
QString fallback(QDate date, const QLocale& locale)
{
    return locale.toString(date, QStringLiteral("MMM d, yyyy"));
}

// The formatter of one locale and skeleton. Opening the pattern generator and the formatter
// costs far more than a formatting, and a schedule formats a date per day, so each thread keeps
// the last few it opened; the locale is asked for every time, so a change still shows.
UDateFormat* formatterFor(const QByteArray& localeID, QStringView skeleton)
{
    struct Entry {
        QByteArray localeID;
        QString skeleton;
        std::unique_ptr<UDateFormat, decltype(&udat_close)> formatter{nullptr, udat_close};
    };
    thread_local std::vector<Entry> entries;
    for (const Entry& entry : entries) {
        if (entry.localeID == localeID && entry.skeleton == skeleton)
            return entry.formatter.get();
    }

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(
        udatpg_open(localeID.constData(), &status), udatpg_close);
    if (U_FAILURE(status))
        return nullptr;
    QList<UChar> pattern(64);
    int32_t patternLength = udatpg_getBestPattern(generator.get(), units(skeleton), int32_t(skeleton.size()),
                                                  pattern.data(), int32_t(pattern.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        pattern.resize(patternLength);
        patternLength = udatpg_getBestPattern(generator.get(), units(skeleton), int32_t(skeleton.size()),
                                              pattern.data(), int32_t(pattern.size()), &status);
    }
    if (U_FAILURE(status))
        return nullptr;

    // Noon UTC of the date, formatted in UTC: the date's own fields whatever the zones' data say.
    static const char16_t utc[] = u"UTC";
    std::unique_ptr<UDateFormat, decltype(&udat_close)> formatter(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, localeID.constData(), utc, 3, pattern.constData(), patternLength,
                  &status),
        udat_close);
    if (U_FAILURE(status))
        return nullptr;
    constexpr std::size_t maxEntries = 8;
    if (entries.size() >= maxEntries)
        entries.erase(entries.begin());
    entries.push_back(Entry{localeID, skeleton.toString(), std::move(formatter)});
    return entries.back().formatter.get();
}

} // namespace

QString format(QDate date, QStringView skeleton, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    UDateFormat* formatter = formatterFor(icuLocaleID(locale), skeleton);
    if (!formatter)
        return fallback(date, locale);
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = double(QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    QList<UChar> text(64);
    int32_t length = udat_format(formatter, when, text.data(), int32_t(text.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(length);
        length = udat_format(formatter, when, text.data(), int32_t(text.size()), nullptr, &status);
    }
    if (U_FAILURE(status))
        return fallback(date, locale);
    return takeUnits(text, length);
}

} // namespace vantory::LocalizedDate
