#include "Vantory/Components/AboutView.h"

#include "Platform/Gio/GioWorkspace.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include <QApplication>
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
        painter.setClipPath(clip);
        const QIcon icon = QApplication::windowIcon();
        if (!icon.isNull()) {
            icon.paint(&painter, rect());
            return;
        }
        painter.fillPath(clip, style_.color(style_.theme.accent.current));
        Symbol::paint(painter, QRectF(13, 13, 32, 32), u"calendar", Qt::white);
    }

private:
    PanelStyle style_;
};

// A glyph drawn at whatever scale the screen has, 14 in a 16 by 16 frame.
class GlyphView final : public QWidget {
public:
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

private:
    QString symbol_;
    QColor color_;
};

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A feature line: the glyph, then the text.
QWidget* featureLine(const QString& text, const QString& symbol, const PanelStyle& style, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QColor color = style.color(style.theme.text.secondary);
    layout->addWidget(new GlyphView(symbol, color, line));
    layout->addWidget(textLabel(text, PanelStyle::font(12, QFont::Medium), color, line), 1);
    return line;
}

} // namespace

AboutView::AboutView(std::function<void()> onCheckForUpdates, AboutInfo info, OpenURL openURL, const PanelStyle& style,
                     QWidget* parent)
    : QWidget(parent),
      info_(std::move(info)),
      openURL_(std::move(openURL))
{
    if (!openURL_)
        openURL_ = [](const Url& url) { GioWorkspace::launchDefault(url.text()); };
    setMinimumWidth(440);
    setMaximumWidth(520);
    setPalette(style.palette(palette()));
    setAutoFillBackground(true);
    const QColor primary = style.color(style.theme.text.primary);
    const QColor secondary = style.color(style.theme.text.secondary);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AppIconView(style, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(textLabel(QStringLiteral("Vantory"), PanelStyle::font(28, QFont::Bold), primary, this));
    version_ = textLabel(info_.versionLine(), PanelStyle::font(12, QFont::Medium), secondary, this);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(version_);
    header->addLayout(names, 1);
    layout->addLayout(header);

    auto* summary = new QVBoxLayout;
    summary->setSpacing(10);
    summary->addWidget(
        textLabel(QStringLiteral("Menu-bar meeting launcher"), PanelStyle::font(13, QFont::DemiBold), primary, this));
    auto* description = textLabel(QStringLiteral("Vantory reads your calendars, shows your next meeting in the menu "
                                                 "bar, and opens meetings in your preferred app or browser with one "
                                                 "click."),
                                  PanelStyle::font(13), secondary, this);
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
    for (const auto& [text, symbol] : lines)
        features->addWidget(featureLine(QString::fromUtf16(text), QString::fromUtf16(symbol), style, this));
    layout->addLayout(features);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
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
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

PanelStyle AboutView::desktopStyle()
{
    return PanelStyle{VantoryTheme::standard(), DesktopAppearance::instance().current()};
}

void AboutView::openRepositoryPath(const QString& segment)
{
    if (const std::optional<Url> page = info_.repositoryPath(segment))
        openURL_(*page);
}

} // namespace vantory
