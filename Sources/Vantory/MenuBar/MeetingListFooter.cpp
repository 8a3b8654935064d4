/*
 * Lays out the row once in the constructor and wires each button and menu entry to a copy of its
 * callback; afterwards only the time label and the colours change. The style is held by pointer
 * and read again at each paint, so it must outlive the bar. The label keeps its colour in its own
 * palette, so a changed style reaches it only through applyStyle().
 */
#include "Vantory/MenuBar/MeetingListFooter.h"

#include "Vantory/Components/SymbolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace vantory {

namespace {

// The action of a button or menu entry; an empty one does nothing.
auto runner(const std::function<void()>& action)
{
    // Captured by copy, so the connection does not depend on the referenced callback staying
    // alive.
    return [action] {
        if (action)
            action();
    };
}

} // namespace

MeetingListFooter::MeetingListFooter(const PanelStyle* style, Actions actions, QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(std::move(actions))
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(12, 6, 12, 6);

    refresh_ = new SymbolButton(style_, QStringLiteral("arrow.clockwise"), 12, QStringLiteral("Refresh meetings"),
                                QStringLiteral("Refresh"), this);
    connect(refresh_, &QToolButton::clicked, this, runner(actions_.onRefresh));
    row->addWidget(refresh_);
    row->addSpacing(6);

    updated_ = new QLabel(this);
    updated_->setTextFormat(Qt::PlainText);
    updated_->setFont(PanelStyle::font(11, QFont::Medium));
    updated_->setToolTip(QStringLiteral("Last refreshed"));
    updated_->hide();
    row->addWidget(updated_);

    row->addStretch(1);
    row->addSpacing(10);

    settings_ = new SymbolButton(style_, QStringLiteral("gear"), 13, QStringLiteral("Settings"),
                                 QStringLiteral("Settings"), this);
    connect(settings_, &QToolButton::clicked, this, runner(actions_.onSettings));
    row->addWidget(settings_);
    row->addSpacing(8);

    more_ = new SymbolButton(style_, QStringLiteral("ellipsis.circle"), 13, QStringLiteral("More"),
                             QStringLiteral("More"), this);
    more_->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership; as its parent, the button deletes the menu.
    auto* menu = new QMenu(more_);
    connect(menu->addAction(QStringLiteral("About Vantory")), &QAction::triggered, this, runner(actions_.onAbout));
    // Decided once, here: a callback empty at construction leaves the entry out for the life of
    // the bar.
    if (actions_.onCheckForUpdates)
        connect(menu->addAction(QStringLiteral("Check for Updates\u2026")), &QAction::triggered, this,
                runner(actions_.onCheckForUpdates));
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Quit Vantory")), &QAction::triggered, this, runner(actions_.onQuit));
    more_->setMenu(menu);
    row->addWidget(more_);
    applyStyle();
}

// An empty string still counts as a value: the label is then visible without text, and only
// nullopt hides it.
void MeetingListFooter::setUpdatedText(const std::optional<QString>& text)
{
    updated_->setVisible(text.has_value());
    updated_->setText(text.value_or(QString()));
}

std::optional<QString> MeetingListFooter::updatedText() const
{
    // Asks whether the label itself is hidden, so the text is reported even while the bar is not
    // on screen.
    return updated_->isVisibleTo(this) ? std::optional(updated_->text()) : std::nullopt;
}

QMenu* MeetingListFooter::moreMenu() const
{
    return more_->menu();
}

void MeetingListFooter::applyStyle()
{
    QPalette palette = updated_->palette();
    palette.setColor(QPalette::WindowText, style_->color(style_->theme.text.secondary));
    updated_->setPalette(palette);
    update();
}

void MeetingListFooter::paintEvent(QPaintEvent*)
{
    // A thin bar a shade off the panel, under a hairline.
    QPainter painter(this);
    const VantoryTheme& theme = style_->theme;
    // The fill covers the whole bar, so the hairline has to be drawn after it.
    painter.fillRect(rect(), style_->color(theme.surface.elevated, 0.9));
    painter.fillRect(QRectF(0, 0, width(), 1), style_->color(theme.surface.stroke));
}

} // namespace vantory
