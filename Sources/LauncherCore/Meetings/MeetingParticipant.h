#pragma once

#include "SharedCore/EnumText.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vantory {

// An attendee or the organizer of a meeting. Name and e-mail are blank-normalised on creation.
class MeetingParticipant {
public:
    enum class Role { organizer, attendee, speaker, optional, unknown };
    enum class Status { accepted, tentative, declined, pending, delegated, unknown };

    MeetingParticipant() = default;
    // `name` and `email` that are empty or white space only become nothing.
    MeetingParticipant(std::optional<QString> name, std::optional<QString> email, Role role, Status status,
                       bool isCurrentUser);

    const std::optional<QString>& name() const { return name_; }
    const std::optional<QString>& email() const { return email_; }
    Role role() const { return role_; }
    Status status() const { return status_; }
    // The participant is the user of this computer.
    bool isCurrentUser() const { return isCurrentUser_; }

    // The name, else the e-mail, else "Participant".
    QString displayName() const;
    // The e-mail, else the name, else the role's raw text.
    QString id() const;

    friend bool operator==(const MeetingParticipant&, const MeetingParticipant&) = default;

private:
    std::optional<QString> name_;
    std::optional<QString> email_;
    Role role_ = Role::unknown;
    Status status_ = Status::unknown;
    bool isCurrentUser_ = false;
};

template <> struct EnumCases<MeetingParticipant::Role> {
    using R = MeetingParticipant::Role;
    static constexpr std::array values{R::organizer, R::attendee, R::speaker, R::optional, R::unknown};
};

template <> struct EnumCases<MeetingParticipant::Status> {
    using S = MeetingParticipant::Status;
    static constexpr std::array values{S::accepted, S::tentative, S::declined, S::pending, S::delegated, S::unknown};
};

// Raw texts are the case names; fromRawValue<>() reads them back exactly.
QString rawValue(MeetingParticipant::Role role);
QString rawValue(MeetingParticipant::Status status);

size_t qHash(const MeetingParticipant& participant, size_t seed = 0) noexcept;

} // namespace vantory
