// Feeds arbitrary bytes through the iCalendar reader and the date-time parser, both ways the
// reader is entered (feed path: unfold bytes, then parse strictly; text path: unfold lines while
// parsing), and touches every value the later stages read.

#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"

#include <QByteArray>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>

namespace {

using namespace vantory;

// Resolves the two zones the tests use, so zoned values are exercised without handing fuzzed
// names to the platform's zone loader (resolving TZIDs safely is the zone table's job).
class TwoZones final : public ICSTimeZoneLookup {
public:
    std::optional<QTimeZone> timeZone(const QString& tzid, const std::optional<ICSDateComponents>&) override
    {
        if (tzid == u"Europe/Berlin")
            return berlin;
        if (tzid == u"America/New_York")
            return newYork;
        return std::nullopt;
    }
    const QTimeZone berlin{"Europe/Berlin"};
    const QTimeZone newYork{"America/New_York"};
};

TwoZones& zones()
{
    static TwoZones instance;
    return instance;
}

qint64 visit(const ICSComponent& component)
{
    qint64 sink = component.name.size();
    for (const ICSProperty& property : component.properties) {
        sink += property.textValue().size();
        if (const std::optional<ICSDateTime> value = ICSDateTime::parse(property, zones())) {
            sink += value->date(zones().newYork).msecsSinceEpoch();
            sink += value->isDateOnly() + value->timeZone().has_value();
        }
    }
    for (const ICSComponent& child : component.children)
        sink += visit(child);
    return sink;
}

void check(const ICSParseResult<ICSComponent>& root)
{
    if (!root)
        return;
    volatile qint64 sink = visit(root.value());
    sink = sink + root->calendarName().value_or(QString()).size();
    if (const std::optional<QString> color = root->calendarColorHex()) {
        // Always "#" and six ASCII hexadecimal digits.
        if (color->size() != 7 || !color->startsWith(u'#'))
            __builtin_trap();
        for (qsizetype i = 1; i < 7; ++i) {
            const char16_t c = (*color)[i].unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const ICSParseResult<QByteArray> text = ICSParser::text(body);
    if (!text || !QByteArrayView(text.value()).isValidUtf8())
        __builtin_trap(); // without a deadline the text always decodes, and always as UTF-8
    check(ICSParser::parse(text.value(), nullptr, true, true));
    check(ICSParser::parse(body));
    return 0;
}
