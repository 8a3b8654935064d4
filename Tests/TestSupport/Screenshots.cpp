#include "TestSupport/Screenshots.h"

#include <QDir>

namespace vantory::test {

QString saveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(VANTORY_SCREENSHOTS_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

} // namespace vantory::test
