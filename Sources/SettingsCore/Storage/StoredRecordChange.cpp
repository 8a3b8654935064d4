#include "SettingsCore/Storage/StoredRecordChange.h"

namespace vantory {

namespace {

// What became of an unreadable file: the name it is kept under, as the user finds it beside the
// settings file, or that it is still there.
QString whereItIs(const QString& keptAside)
{
    if (keptAside.isEmpty())
        return QStringLiteral("leaves it where it is");
    return QStringLiteral("keeps it aside as \"%1\"").arg(keptAside);
}

} // namespace

QString StoredRecordChange::takenUp() const
{
    switch (kind_) {
    case Kind::cameBack:
        return QStringLiteral("Your settings can be read again: Vantory now uses those in %1.").arg(file_);
    case Kind::replaced:
        return QStringLiteral("Your settings in %1 were changed outside Vantory: Vantory now uses them.").arg(file_);
    case Kind::removed:
        return QStringLiteral("Your settings in %1 were removed outside Vantory: Vantory now uses its default "
                              "settings.")
            .arg(file_);
    case Kind::unreadableFile:
        return QStringLiteral("The settings file Vantory found at %1 cannot be read: Vantory %2, uses its default "
                              "settings and removes no calendar link.")
            .arg(file_, whereItIs(keptAside_));
    case Kind::unreadableValue:
        return QStringLiteral("The settings Vantory found in %1 cannot be read: Vantory keeps them there as a "
                              "back-up, uses its default settings and removes no calendar link.")
            .arg(file_);
    }
    return {};
}

QString StoredRecordChange::notWritten() const
{
    switch (kind_) {
    case Kind::cameBack:
        return QStringLiteral("Vantory has just read your settings, which it could not reach before, and shows them "
                              "now: make this change again.");
    case Kind::replaced:
        return QStringLiteral("Vantory has just read your settings, which were changed outside Vantory, and shows "
                              "them now: make this change again.");
    case Kind::removed:
        return QStringLiteral("Your settings were removed outside Vantory, and Vantory shows its default settings "
                              "now: make this change again.");
    case Kind::unreadableFile:
        return QStringLiteral("The settings file Vantory has just found cannot be read. Vantory %1, shows the "
                              "default settings and removes no calendar link: make this change again.")
            .arg(whereItIs(keptAside_));
    case Kind::unreadableValue:
        return QStringLiteral("The settings Vantory has just found cannot be read. Vantory keeps them as a back-up, "
                              "shows the default settings and removes no calendar link: make this change again.");
    }
    return {};
}

QString StoredRecordChange::notWrittenLog() const
{
    switch (kind_) {
    case Kind::cameBack:
        return QStringLiteral("A change made on the default settings was not saved: the settings that could not be "
                              "reached before have been read and are in use.");
    case Kind::replaced:
        return QStringLiteral("A change made on the settings in use was not saved: the settings changed outside "
                              "Vantory have been read and are in use.");
    case Kind::removed:
        return QStringLiteral("A change made on the settings in use was not saved: the settings were removed outside "
                              "Vantory, and the default settings are in use.");
    case Kind::unreadableFile:
    case Kind::unreadableValue:
        return QStringLiteral("A change made on the settings in use was not saved: the settings found cannot be "
                              "read, and the default settings are in use.");
    }
    return {};
}

} // namespace vantory
