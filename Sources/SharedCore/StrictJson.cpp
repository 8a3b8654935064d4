/*
 * Parses JSON text to its root object and checks single values taken from it, giving nothing where
 * a value is of the wrong kind. The functions share no state. What member returns can go straight
 * to integer or texts, which refuse Undefined like any other wrong kind.
 */
#include "SharedCore/StrictJson.h"

#include "SharedCore/JsonIntegerLiterals.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vantory::StrictJson {

std::optional<QJsonObject> rootObject(const QByteArray& text, QString* parseError)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        if (parseError)
            *parseError = error.errorString();
        return std::nullopt;
    }
    // Valid JSON with another root, such as an array, ends here without parseError being touched,
    // so the string must be empty beforehand for a caller to tell this from a syntax error.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonValue member(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

std::optional<qint64> integer(const QJsonValue& value, const JsonIntegerLiterals* literals)
{
    if (!value.isDouble())
        return std::nullopt;
    // The parser keeps a number as an integer when its value is integral and within 64 bits,
    // going through a double for anything but plain digits.
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (!number.isInteger())
        return std::nullopt;
    const qint64 result = number.toInteger();
    constexpr qint64 exactInDouble = qint64(1) << 53;
    // 2^53 is 9007199254740992, and 9007199254740993 read through a double rounds to it. From that
    // magnitude on a result therefore needs the literals to confirm it, while 9007199254740991
    // passes without them.
    if ((result >= exactInDouble || result <= -exactInDouble) && !(literals && literals->contains(result)))
        return std::nullopt;
    return result;
}

std::optional<QStringList> texts(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

} // namespace vantory::StrictJson
