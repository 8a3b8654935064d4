#include "TestSupport/Screenshots.h"

#include <QDir>
#include <QFileInfo>

namespace vantory::test {

QString saveScreenshot(const QImage& image, const QString& name)
{
    // A name may hold a folder of its own ("tour/01-start").
    const QString path = QStringLiteral(VANTORY_SCREENSHOTS_DIR) + u'/' + name + QStringLiteral(".png");
    if (!QDir().mkpath(QFileInfo(path).path()))
        return {};
    return image.save(path, "PNG") ? path : QString();
}

} // namespace vantory::test
