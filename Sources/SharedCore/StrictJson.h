#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vantory {

class JsonIntegerLiterals;

// The rules every stored JSON form reads by: values of the wrong kind are refused rather than
// converted, a null member is the same as an absent one, and integers are read only when the
// value read is the value that was written.
namespace StrictJson {

// The root object of a text; nothing when the text is not JSON (`parseError`, when given, then
// gets the parser's reason) or when its root is something else (`parseError` is left empty).
std::optional<QJsonObject> rootObject(const QByteArray& text, QString* parseError = nullptr);

// A member of an object, Undefined when it is missing or null.
QJsonValue member(const QJsonObject& object, const QString& name);

// A JSON number with an integral value within 64 bits. Written with a fraction or an exponent
// ("1e3", "5.0") it is taken while its value is below 2^53, where a double holds it exactly;
// beyond that only plain digits are trusted, since the parser reads other forms through a double
// and may have rounded them. Without the text's `literals` nothing beyond 2^53 is trusted.
std::optional<qint64> integer(const QJsonValue& value, const JsonIntegerLiterals* literals = nullptr);

// An array whose elements are all texts.
std::optional<QStringList> texts(const QJsonValue& value);

} // namespace StrictJson

} // namespace vantory
