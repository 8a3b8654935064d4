/*
 * Builds the content of the About window from plain Qt widgets and keeps its texts, glyphs and
 * background in the current colours. The constructor lays out header, summary, feature lines and
 * buttons, filing labels and glyphs into lists as it goes; applyStyle then walks those lists, so
 * it runs once everything is built. When the caller gives no style, each change reported by
 * DesktopAppearance runs applyStyle again. Pages are opened through openURL_, which the
 * constructor makes callable before it creates the buttons.
 */
#include "Vantory/Components/AboutView.h"

#include "Platform/Gio/GioWorkspace.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

// The application's icon, 58 by 58 with rounded corners; our calendar glyph when it has none.
class AppIconView final : public QWidget {
public:
    AppIconView(const PanelStyle& style, QWidget* parent) : QWidget(parent), style_(style) { setFixedSize(58, 58); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // Set before either branch paints, because the clip is what rounds the corners of a square
        // icon.
        painter.setClipPath(clip);
        const QIcon icon = QApplication::windowIcon();
        if (!icon.isNull()) {
            icon.paint(&painter, rect());
            return;
        }
        painter.fillPath(clip, style_.color(style_.theme.accent.current));
        // The 32-pixel glyph sits in the middle of the 58-pixel tile: (58 - 32) / 2 = 13.
        Symbol::paint(painter, QRectF(13, 13, 32, 32), u"calendar", Qt::white);
    }

private:
    PanelStyle style_;
};

// A glyph drawn at whatever scale the screen has, 14 in a 16 by 16 frame.
class GlyphView final : public QWidget {
public:
    // The colour may still be invalid here: the feature lines pass QColor() and get their real
    // colour through setColor before the window is first painted.
    GlyphView(QString symbol, QColor color, QWidget* parent)
        : QWidget(parent),
          symbol_(std::move(symbol)),
          color_(color)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbol::paint(painter, QRectF(1, 1, 14, 14), symbol_, color_);
    }

public:
    void setColor(const QColor& color)
    {
        color_ = color;
        update();
    }

private:
    QString symbol_;
    QColor color_;
};

// Plain text; its colour comes with the style.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set before the text, so that QLabel's automatic format never gets to interpret the text as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    // Changes a copy and sets it back, as a widget's palette is read-only. Without a colour group,
    // setColor covers active, inactive and disabled alike, so the text keeps its colour when the
    // window loses focus.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

AboutView::AboutView(std::function<void()> onCheckForUpdates, AboutInfo info, OpenURL openURL,
                     std::optional<PanelStyle> style, QWidget* parent)
    : QWidget(parent),
      info_(std::move(info)),
      openURL_(std::move(openURL))
{
    // Filling in the default here lets the button handlers and openRepositoryPath call openURL_
    // without testing it.
    if (!openURL_)
        openURL_ = [](const Url& url) { GioWorkspace::launchDefault(url.text()); };
    setMinimumWidth(440);
    setMaximumWidth(520);
    setAutoFillBackground(true);
    // The style the widgets are built with; applyStyle gets the same one at the end, so both agree
    // on the first paint.
    const PanelStyle initial = style.value_or(desktopStyle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AppIconView(initial, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    // Each label goes into the list for its text colour; one left out of both lists would not be
    // recoloured by applyStyle.
    primaryLabels_.append(textLabel(QStringLiteral("Vantory"), PanelStyle::font(28, QFont::Bold), this));
    names->addWidget(primaryLabels_.constLast());
    version_ = textLabel(info_.versionLine(), PanelStyle::font(12, QFont::Medium), this);
    // Listed for its colour and also kept in version_, which versionLabel() hands out.
    secondaryLabels_.append(version_);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(version_);
    header->addLayout(names, 1);
    layout->addLayout(header);

    auto* summary = new QVBoxLayout;
    summary->setSpacing(10);
    primaryLabels_.append(
        textLabel(QStringLiteral("Menu-bar meeting launcher"), PanelStyle::font(13, QFont::DemiBold), this));
    summary->addWidget(primaryLabels_.constLast());
    auto* description = textLabel(QStringLiteral("Vantory reads your calendars, shows your next meeting in the menu "
                                                 "bar, and opens meetings in your preferred app or browser with one "
                                                 "click."),
                                  PanelStyle::font(13), this);
    secondaryLabels_.append(description);
    // Wraps rather than cutting the text.
    description->setWordWrap(true);
    summary->addWidget(description);
    layout->addLayout(summary);

    auto* features = new QVBoxLayout;
    features->setSpacing(8);
    const std::pair<const char16_t*, const char16_t*> lines[] = {
        {u"Reads calendars synced to your system calendar", u"calendar"},
        {u"Joins Zoom, Meet, Teams, Webex and more", u"video"},
        {u"Reminders and a join hotkey before each meeting", u"bell"},
        {u"No account, no tracking: calendar data stays on your computer", u"lock.shield"},
    };
    for (const auto& [text, symbol] : lines) {
        // A feature line: the glyph, then the text.
        auto* line = new QWidget(this);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(8);
        // No colour yet: applyStyle sets it at the end of the constructor. The list holds plain
        // QWidget pointers because GlyphView is known only inside this .cpp.
        glyphs_.append(new GlyphView(QString::fromUtf16(symbol), QColor(), line));
        lineLayout->addWidget(glyphs_.constLast());
        secondaryLabels_.append(textLabel(QString::fromUtf16(text), PanelStyle::font(12, QFont::Medium), line));
        lineLayout->addWidget(secondaryLabels_.constLast(), 1);
        features->addWidget(line);
    }
    layout->addLayout(features);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Captures the local layout by reference, so it may only be called within the constructor.
    // Buttons appear, and are listed in buttons_, in the order of the calls.
    const auto addButton = [&](const QString& title, std::function<void()> action) {
        auto* button = new QPushButton(title, this);
        // Room around the title whatever the style's own padding.
        button->setMinimumWidth(button->sizeHint().width() + 16);
        connect(button, &QPushButton::clicked, this, std::move(action));
        buttons->addWidget(button);
        buttons_.append(button);
    };
    addButton(QStringLiteral("Release Notes"), [this] { openRepositoryPath(QStringLiteral("releases")); });
    if (onCheckForUpdates)
        addButton(QStringLiteral("Check for Updates"), std::move(onCheckForUpdates));
    addButton(QStringLiteral("GitHub"), [this] { openURL_(info_.repoURL); });
    // Takes the spare width, keeping the buttons together at the leading edge; the stretch added
    // to the outer layout does the same for spare height below.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // Must follow the creation of all labels and glyphs, since it colours only what the lists
    // already hold.
    applyStyle(initial);
    // A style given by the caller stays fixed. With `this` as the context object, the connection
    // ends when the view is destroyed.
    if (!style)
        connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this,
                [this] { applyStyle(desktopStyle()); });
}

void AboutView::applyStyle(const PanelStyle& style)
{
    // The view's palette also reaches its child widgets, such as the buttons; the labels then
    // override the text colour in palettes of their own.
    setPalette(style.palette(QGuiApplication::palette()));
    const QColor primary = style.color(style.theme.text.primary);
    const QColor secondary = style.color(style.theme.text.secondary);
    for (QLabel* label : std::as_const(primaryLabels_))
        setTextColor(label, primary);
    for (QLabel* label : std::as_const(secondaryLabels_))
        setTextColor(label, secondary);
    // The downcast that follows holds because only GlyphView objects are ever appended to glyphs_.
    for (QWidget* glyph : std::as_const(glyphs_))
        static_cast<GlyphView*>(glyph)->setColor(secondary);
}

PanelStyle AboutView::desktopStyle()
{
    return PanelStyle{VantoryTheme::standard(), DesktopAppearance::instance().current()};
}

void AboutView::openRepositoryPath(const QString& segment)
{
    // The address is parsed again with the segment attached, so a segment that makes it unreadable
    // opens nothing.
    if (const std::optional<Url> page = info_.repositoryPath(segment))
        openURL_(*page);
}

} // namespace vantory
