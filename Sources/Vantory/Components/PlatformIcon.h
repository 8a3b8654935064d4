#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace vantory {

// The small logo of a meeting's platform: our own artwork for Zoom, Google Meet, Microsoft Teams
// and Webex, else a neutral glyph ("video"; "phone" for FaceTime and phone calls; "calendar" when no
// platform was recognised) drawn in the secondary text colour. 16 by 16 inside an 18-wide frame.
class PlatformIcon : public QWidget {
    Q_OBJECT

public:
    // Where the platform artwork is looked up (`<folder>/<asset name>.svg`); tests can point it at
    // another folder.
    static QString defaultAssetFolder();

    explicit PlatformIcon(MeetingPlatform platform, QWidget* parent = nullptr,
                          QString assetFolder = defaultAssetFolder());

    MeetingPlatform platform() const { return platform_; }
    void setPlatform(MeetingPlatform platform);

    QSize sizeHint() const override { return {18, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The resource of `platform`'s image: its artwork in `assetFolder`, or one of our glyphs.
    struct Image {
        QString path;
        // Glyphs are drawn in the given colour; artwork in its own.
        bool isSymbol = false;
        friend bool operator==(const Image&, const Image&) = default;
    };
    static Image image(MeetingPlatform platform, const QString& assetFolder = defaultAssetFolder());

    // Draws the image scaled to fit `target`, centred; glyphs in `symbolColor`. A missing artwork
    // file falls back to the "video" glyph.
    static void paint(QPainter& painter, const QRectF& target, MeetingPlatform platform, const QColor& symbolColor,
                      const QString& assetFolder = defaultAssetFolder());
    // The image alone, `size` device-independent pixels at `devicePixelRatio`.
    static QImage render(MeetingPlatform platform, int size, qreal devicePixelRatio, const QColor& symbolColor,
                         const QString& assetFolder = defaultAssetFolder());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingPlatform platform_;
    QString assetFolder_;
};

} // namespace vantory
