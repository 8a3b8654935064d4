#pragma once

#include <QString>

namespace vantory::test {

// Tests/Fixtures in this repository.
QString projectFixturePath(const QString& relative);
// ../shared/fixtures beside the repository: outside data, read in place and never copied in.
// Empty when the folder is absent; tests then GTEST_SKIP() saying so.
QString sharedFixturePath(const QString& relative);

} // namespace vantory::test
