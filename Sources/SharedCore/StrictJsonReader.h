#pragma once

#include "SharedCore/EnumText.h"
#include "SharedCore/JsonIntegerLiterals.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace vantory {

// Reads the members of one JSON object into fields that already hold their defaults, by the
// rules of StrictJson: a missing or null member leaves the field as it is, a member of the wrong
// kind fails the whole reading. The first failure is kept in the shared State with the member's
// path ("calendars.calendarLinks[0].id"); later reads go on but change nothing that matters.
class StrictJsonReader {
public:
    struct State {
        explicit State(const QByteArray& text) : integers(text) { }

        // The plain-digit integers of the whole text.
        JsonIntegerLiterals integers;
        QString error;

        bool failed() const { return !error.isEmpty(); }
        void fail(const QString& path, const QString& problem);
    };

    // `path` is the object's own path, empty for the root.
    StrictJsonReader(QJsonObject object, QString path, State& state);

    // The member's value, or Undefined when it is missing or null.
    QJsonValue present(const QString& name) const;
    bool has(const QString& name) const { return !present(name).isUndefined(); }
    QString path(const QString& name) const { return path_.isEmpty() ? name : path_ + u'.' + name; }
    State& state() const { return *state_; }

    void read(const QString& name, bool& field) const;
    // An integer by StrictJson::integer, vouched for by the text's plain digits.
    void read(const QString& name, qint64& field) const;
    void read(const QString& name, QString& field) const;
    void read(const QString& name, QStringList& field) const;
    // A set of texts: order and repeats carry no meaning.
    void read(const QString& name, QSet<QString>& field) const;
    void read(const QString& name, QMap<QString, QString>& field) const;

    // An enumeration stored as its raw text (EnumCases).
    template <typename E>
    requires std::is_enum_v<E>
    void read(const QString& name, E& field) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (auto parsed = enumeration<E>(value))
            field = *parsed;
        else
            fail(name, QStringLiteral("unknown value"));
    }

    template <typename E>
    requires std::is_enum_v<E>
    void read(const QString& name, QMap<QString, E>& field) const
    {
        readMap(name, field, [](const QJsonValue& value) { return enumeration<E>(value); });
    }

    // A nested object, or nothing when it is missing or null (or not an object, which fails).
    std::optional<StrictJsonReader> object(const QString& name) const;
    // The elements of an array of objects, or nothing when it is missing, null or faulty.
    std::optional<QList<StrictJsonReader>> objects(const QString& name) const;
    // A member that must be present and a text.
    QString requiredText(const QString& name) const;

    void fail(const QString& name, const QString& problem) const { state_->fail(path(name), problem); }

private:
    // An array of texts, or nothing when it is missing, null or faulty.
    std::optional<QStringList> texts(const QString& name) const;

    template <typename E> static std::optional<E> enumeration(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        return fromRawValue<E>(value.toString());
    }

    template <typename T, typename Convert>
    void readMap(const QString& name, QMap<QString, T>& field, Convert convert) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (!value.isObject())
            return fail(name, QStringLiteral("expected an object"));
        const QJsonObject object = value.toObject();
        QMap<QString, T> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            std::optional<T> converted = convert(it.value());
            if (!converted)
                return state_->fail(path(name) + u'.' + it.key(), QStringLiteral("unexpected value"));
            map.insert(it.key(), *converted);
        }
        field = map;
    }

    QJsonObject object_;
    QString path_;
    State* state_;
};

} // namespace vantory
