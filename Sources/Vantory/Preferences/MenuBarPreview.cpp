/*
 * Paints a capsule holding a calendar glyph and an optional title, and works out that title from
 * the settings with an invented meeting. An empty optional stands for the icon alone throughout:
 * previewText returns it, setText stores it, and sizeHint and paintEvent then leave out the text.
 * Measuring and painting share one font and one set of constants, so their arithmetic has to
 * change together.
 */
#include "Vantory/Preferences/MenuBarPreview.h"

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarTitleFormatter.h"
#include "LauncherCore/MenuBar/MenuBarTitleOptions.h"
#include "SharedCore/WhiteSpace.h"
#include "Vantory/Components/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vantory {

namespace {

constexpr int glyphSize = 14;
constexpr int spacing = 5;
constexpr int horizontalPadding = 9;
constexpr int verticalPadding = 3;

} // namespace

MenuBarPreview::MenuBarPreview(QWidget* parent) : QWidget(parent)
{
    // The hint is the greatest width; a narrow layout may shrink the widget towards
    // minimumSizeHint, and the text is then cut.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setText(std::nullopt);
}

void MenuBarPreview::setText(const std::optional<QString>& text)
{
    text_ = text;
    setAccessibleName(text ? tr("Menu bar shows %1").arg(*text) : tr("Menu bar shows the icon only"));
    // The width depends on the text, so the layout must ask again; the repaint covers a new text
    // of equal size.
    updateGeometry();
    update();
}

std::optional<QString> MenuBarPreview::previewText(const VantorySettings& settings, Instant now, const QTimeZone& zone)
{
    if (!settings.general.showCountdownInMenuBar)
        return std::nullopt;
    // The sample starts five and a half minutes after now and lasts 1770 seconds, so it is still
    // ahead whatever time is passed in.
    const Meeting sample({
        .id = QStringLiteral("preview"),
        .title = QStringLiteral("Weekly design review with the platform team"),
        .startDate = now.addSecs(330),
        .endDate = now.addSecs(2100),
        .platform = MeetingPlatform::zoom,
        .calendarIdentifier = QStringLiteral("preview"),
        .calendarColorHex = QStringLiteral("#8E8E93"),
    });
    const MenuBarTitleOptions options = MenuBarTitleOptions::from(settings.menuBar, settings.general.use24HourClock,
                                                                  settings.notifications.redactTitles);
    const std::optional<QString> title = MenuBarTitleFormatter::title(sample, options, now, zone);
    if (!title)
        return std::nullopt;
    const QString trimmed = WhiteSpace::trimmedWhitespace(*title);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QFont MenuBarPreview::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

QSize MenuBarPreview::sizeHint() const
{
    // Measured for this widget's screen, as it is painted, and rounded up: a text cut to fit
    // whole pixels would lose its end to the ellipsis.
    const QFontMetricsF metrics(textFont(), this);
    // Without text this gives 9 + 9 + 14 = 32. A text 100.3 wide adds 5 + 100.3 + 1, and 138.3 is
    // rounded up to 139.
    qreal width = horizontalPadding * 2 + glyphSize;
    if (text_)
        width += spacing + metrics.horizontalAdvance(*text_) + 1;
    return {qCeil(width), qCeil(qMax<qreal>(glyphSize, metrics.height())) + verticalPadding * 2};
}

QSize MenuBarPreview::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {horizontalPadding * 2 + glyphSize, hint.height()};
}

void MenuBarPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // Limited to the hint, so a larger widget keeps the capsule at its top left instead of
    // stretching it.
    const QRectF capsule(0, 0, qMin(width(), hint.width()), qMin(height(), hint.height()));
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, fill);

    const QColor ink = palette().color(QPalette::WindowText);
    const QRectF glyph(capsule.left() + horizontalPadding, capsule.center().y() - glyphSize / 2.0, glyphSize,
                       glyphSize);
    Symbol::paint(painter, glyph, u"calendar", ink);
    if (!text_)
        return;
    painter.setFont(textFont());
    painter.setPen(ink);
    // In a capsule 139 wide the glyph ends at 23, which leaves 139 - 9 - 23 - 5 = 102 for a text
    // measured at 100.3, so it is not cut.
    const QRectF textRect(glyph.right() + spacing, capsule.top(),
                          capsule.right() - horizontalPadding - glyph.right() - spacing, capsule.height());
    const QString shown = QFontMetricsF(textFont(), this).elidedText(*text_, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace vantory
