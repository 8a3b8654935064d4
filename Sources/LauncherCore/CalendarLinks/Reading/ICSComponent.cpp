#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"

#include "SharedCore/AsciiDigits.h"
#include "SharedCore/WhiteSpace.h"

namespace vantory {

namespace {

// Callers nearly always ask with an upper-case ASCII name; only other names are converted.
bool needsUpperCasing(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return true;
    }
    return false;
}

QString upperCasedName(QStringView name)
{
    return needsUpperCasing(name) ? name.toString().toUpper() : name.toString();
}

// 0-15 for an ASCII or full-width hexadecimal digit, -1 otherwise.
int hexDigitValue(char16_t c)
{
    // Full-width forms (U+FF10-FF19, U+FF21-FF26, U+FF41-FF46) sit 0xFEE0 above ASCII.
    if (c >= 0xFF10 && c <= 0xFF46)
        c -= 0xFEE0;
    return AsciiDigits::hexValue(c);
}

} // namespace

const ICSProperty* ICSComponent::first(QStringView propertyName) const
{
    // An upper-case name is compared as it is given, without a copy: reading an event asks for
    // some twenty names.
    QString converted;
    if (needsUpperCasing(propertyName)) {
        converted = propertyName.toString().toUpper();
        propertyName = converted;
    }
    for (const ICSProperty& property : properties) {
        if (property.name == propertyName)
            return &property;
    }
    return nullptr;
}

QList<ICSProperty> ICSComponent::all(QStringView propertyName) const
{
    const QString wanted = upperCasedName(propertyName);
    QList<ICSProperty> found;
    for (const ICSProperty& property : properties) {
        if (property.name == wanted)
            found.append(property);
    }
    return found;
}

std::optional<QString> ICSComponent::calendarName() const
{
    const ICSProperty* property = first(u"X-WR-CALNAME");
    if (!property)
        return std::nullopt;
    const QString name = property->textValue();
    return trimmedNonEmpty(QStringView(name));
}

std::optional<QString> ICSComponent::calendarColorHex() const
{
    const ICSProperty* property = first(u"X-APPLE-CALENDAR-COLOR");
    if (!property)
        return std::nullopt;
    const QString trimmed = WhiteSpace::trimmedWhitespace(property->value);
    QStringView digits = trimmed;
    if (digits.startsWith(u'#'))
        digits = digits.sliced(1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    QString color(7, u'#');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int value = hexDigitValue(digits[i].unicode());
        if (value < 0)
            return std::nullopt;
        if (i < 6) // an alpha pair is checked, then dropped
            color[i + 1] = QChar(hex[value]);
    }
    return color;
}

} // namespace vantory
