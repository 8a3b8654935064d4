#pragma once

#include <QImage>
#include <QString>

namespace vantory::test {

// Saves `image` as `screenshots/<name>.png` in the build folder, for a person to look at after the
// run; returns the path (empty when it could not be written).
QString saveScreenshot(const QImage& image, const QString& name);

} // namespace vantory::test
