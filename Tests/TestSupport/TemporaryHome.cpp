/*
 * Points HOME and four XDG variables at folders in a temporary directory and writes the saved
 * values back before that directory, a member, is destroyed.
 */
#include "TestSupport/TemporaryHome.h"

#include <QDir>
#include <QStandardPaths>

namespace vantory::test {

TemporaryHome::TemporaryHome()
{
    const QList<QPair<QByteArray, QString>> vars{
        {"HOME", path()},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_CACHE_HOME", cacheHome()},
        {"XDG_STATE_HOME", path() + QStringLiteral("/state")},
    };
    for (const auto& [name, value] : vars) {
        // Saved before qputenv replaces it, or the destructor would write the temporary path back.
        saved_.append({name, qgetenv(name.constData())});
        QDir().mkpath(value);
        qputenv(name.constData(), value.toUtf8());
    }
}

TemporaryHome::~TemporaryHome()
{
    for (const auto& [name, value] : saved_)
        qputenv(name.constData(), value);
}

} // namespace vantory::test
