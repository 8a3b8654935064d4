/*
 * Copies typed members of a JSON object into fields and gathers what goes wrong in one State.
 * Readers made by object and objects carry a longer path but point to the same State, so a fault
 * deep in the tree shows at the root. The read functions return no result of their own, so
 * State::failed has to be asked once the reading is done. The State must outlive the readers that
 * point to it.
 */
#include "SharedCore/StrictJsonReader.h"

#include "SharedCore/StrictJson.h"

#include <QJsonArray>

namespace vantory {

// Keeps the first problem and drops later ones. The stored text contains ": " even when the path
// is empty, so error is non-empty after a call, which is what failed() relies on.
void StrictJsonReader::State::fail(const QString& path, const QString& problem)
{
    if (error.isEmpty())
        error = path + QStringLiteral(": ") + problem;
}

StrictJsonReader::StrictJsonReader(QJsonObject object, QString path, State& state)
    : object_(std::move(object)),
      path_(std::move(path)),
      state_(&state)
{
}

QJsonValue StrictJsonReader::present(const QString& name) const
{
    return StrictJson::member(object_, name);
}

void StrictJsonReader::read(const QString& name, bool& field) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return;
    if (!value.isBool())
        return fail(name, QStringLiteral("expected true or false"));
    field = value.toBool();
}

void StrictJsonReader::read(const QString& name, qint64& field) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return;
    // The literals belong to the whole text rather than to this object, so a value of 2^53 or more
    // is confirmed by the same digits anywhere in the text.
    if (auto integer = StrictJson::integer(value, &state_->integers))
        field = *integer;
    else
        fail(name, QStringLiteral("expected an integer within 64 bits"));
}

void StrictJsonReader::read(const QString& name, QString& field) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return;
    if (!value.isString())
        return fail(name, QStringLiteral("expected a text"));
    field = value.toString();
}

void StrictJsonReader::read(const QString& name, QStringList& field) const
{
    if (auto read = texts(name))
        field = *read;
}

void StrictJsonReader::read(const QString& name, QSet<QString>& field) const
{
    // Repeats collapse without a failure: an array of "a", "b", "a" gives a set of two.
    if (auto read = texts(name))
        field = QSet<QString>(read->cbegin(), read->cend());
}

void StrictJsonReader::read(const QString& name, QMap<QString, QString>& field) const
{
    // readMap fills a map of its own and assigns it at the end, so one value that is not a text
    // leaves the field as it was.
    readMap(name, field, [](const QJsonValue& value) -> std::optional<QString> {
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    });
}

std::optional<StrictJsonReader> StrictJsonReader::object(const QString& name) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject()) {
        fail(name, QStringLiteral("expected an object"));
        return std::nullopt;
    }
    return StrictJsonReader(value.toObject(), path(name), *state_);
}

std::optional<QList<StrictJsonReader>> StrictJsonReader::objects(const QString& name) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray()) {
        fail(name, QStringLiteral("expected an array of objects"));
        return std::nullopt;
    }
    QList<StrictJsonReader> readers;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index counts from 0, so a fault in the second element of "links" at the root is
        // reported under "links[1]". One faulty element also discards the readers already made.
        const QString elementPath = path(name) + QStringLiteral("[%1]").arg(i);
        if (!array[i].isObject()) {
            state_->fail(elementPath, QStringLiteral("expected an object"));
            return std::nullopt;
        }
        readers.append(StrictJsonReader(array[i].toObject(), elementPath, *state_));
    }
    return readers;
}

QString StrictJsonReader::requiredText(const QString& name) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        fail(name, QStringLiteral("missing"));
    else if (!value.isString())
        fail(name, QStringLiteral("expected a text"));
    // After a failure this is an empty text, which a valid member can hold too, so the State has
    // to tell the two apart.
    return value.toString();
}

std::optional<QStringList> StrictJsonReader::texts(const QString& name) const
{
    const QJsonValue value = present(name);
    if (value.isUndefined())
        return std::nullopt;
    // The qualified name is needed, since a plain texts would find this member function.
    std::optional<QStringList> read = StrictJson::texts(value);
    if (!read)
        fail(name, QStringLiteral("expected an array of texts"));
    return read;
}

} // namespace vantory
