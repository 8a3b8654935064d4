/*
 * Wraps QUuid with a parser stricter than Qt's own and prints the value in a fixed letter case.
 */
#include "SharedCore/Uuid.h"

namespace vantory {

Uuid Uuid::create()
{
    return Uuid(QUuid::createUuid());
}

std::optional<Uuid> Uuid::parse(QStringView text)
{
    // Keeps each index below in range and refuses the 38-character braced form.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPosition) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    // The shape is already proven here, so a null result means the digits were all zero, not a
    // failure.
    const QUuid uuid = QUuid::fromString(text);
    return Uuid(uuid);
}

QString Uuid::text() const
{
    // QUuid writes its digits in lower case.
    return uuid_.toString(QUuid::WithoutBraces).toUpper();
}

QString Uuid::lowerCaseText() const
{
    return uuid_.toString(QUuid::WithoutBraces);
}

} // namespace vantory
