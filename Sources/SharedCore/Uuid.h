#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <compare>
#include <optional>

namespace vantory {

// A UUID whose text is always the canonical 36-character upper-case form,
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", because stored identifiers are built from that text.
class Uuid {
public:
    Uuid() = default;
    static Uuid create();
    // Accepts exactly 8-4-4-4-12 hexadecimal digits (either case), nothing around them.
    static std::optional<Uuid> parse(QStringView text);
    static Uuid fromQUuid(const QUuid& uuid) { return Uuid(uuid); }

    QString text() const;
    // The lower-case form, for the few peers that expect it.
    QString lowerCaseText() const;
    bool isNull() const { return uuid_.isNull(); }
    const QUuid& toQUuid() const { return uuid_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend bool operator<(const Uuid& a, const Uuid& b) { return a.text() < b.text(); }

private:
    explicit Uuid(const QUuid& uuid) : uuid_(uuid) { }
    QUuid uuid_;
};

inline size_t qHash(const Uuid& uuid, size_t seed = 0) noexcept
{
    return qHash(uuid.toQUuid(), seed);
}

} // namespace vantory
