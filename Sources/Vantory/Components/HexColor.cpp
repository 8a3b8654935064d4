/*
 * Turns hexadecimal colour text into a QColor: parse strips the number signs, hexNumber reads the
 * rest as one integer, and parse cuts the channels out of it. color wraps parse for callers that
 * always need something to draw with.
 */
#include "Vantory/Components/HexColor.h"

#include <limits>

namespace vantory::HexColor {

namespace {

std::optional<quint64> hexNumber(QStringView digits)
{
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // Catches a lone sign as well as text that was empty or only number signs.
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // Another shift would push bits out of the top. Sixteen F digits still fit, a seventeenth
        // is refused, and leading zeros don't count.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    // "-0" is zero; any other negative number is not an unsigned value.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QColor> parse(QStringView text)
{
    while (!text.isEmpty() && text.front() == u'#')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    const std::optional<quint64> number = hexNumber(text);
    if (!number)
        return std::nullopt;
    // "1B7F3B" gives 27, 127, 59.
    return QColor(int((*number >> 16) & 0xFF), int((*number >> 8) & 0xFF), int(*number & 0xFF));
}

ThemeColor color(QStringView text)
{
    if (const std::optional<QColor> parsed = parse(text))
        return *parsed;
    return SystemColor::secondaryLabel;
}

} // namespace vantory::HexColor
