/*
 * Builds fixture paths from two folders set at compile time; a project path comes back unchecked,
 * a shared one only if it exists.
 */
#include "TestSupport/Fixtures.h"

#include <QDir>
#include <QFileInfo>

namespace vantory::test {

QString projectFixturePath(const QString& relative)
{
    return QDir(QStringLiteral(VANTORY_TEST_FIXTURES_DIR)).filePath(relative);
}

QString sharedFixturePath(const QString& relative)
{
    const QString path = QDir(QStringLiteral(VANTORY_SHARED_FIXTURES_DIR)).filePath(relative);
    return QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}

} // namespace vantory::test
