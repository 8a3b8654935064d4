/*
 * Shows a centred glyph, title, message and row of buttons in place of an empty list. setContent
 * takes the state, refreshes the texts and rebuilds the buttons when the kind of state changes; a
 * click then runs the matching callback from the stored actions. The message has its size worked
 * out by hand, both on new text and on each resize. Colours are set by applyStyle, which has to be
 * called again when the style changes.
 */
#include "Vantory/MenuBar/EmptyStateView.h"

#include "LauncherCore/Panel/MeetingListEmptyStateText.h"
#include "Vantory/Components/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

void setTextColor(QWidget* widget, const QColor& color)
{
    // Starts from the widget's own palette, so the other roles stay as they were; WindowText is
    // the role a QLabel draws its text with.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// The state's glyph, 28 high.
class EmptyStateView::Glyph final : public QWidget {
public:
    explicit Glyph(EmptyStateView* view) : QWidget(view), view_(view) { setFixedSize(34, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // State and style are read from the view at paint time, so after either changes an
        // update() is enough.
        Symbol::paint(painter, QRectF(rect()), MeetingListEmptyStateText::symbol(view_->state_),
                      view_->style_->color(view_->style_->theme.text.secondary));
    }

private:
    EmptyStateView* view_;
};

EmptyStateView::EmptyStateView(const PanelStyle* style, Actions actions, QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(std::move(actions))
{
    setMinimumHeight(320);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);

    glyph_ = new Glyph(this);
    column->addWidget(glyph_, 0, Qt::AlignHCenter);

    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(PanelStyle::font(13, QFont::DemiBold));
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);

    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(PanelStyle::font(12));
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    column->addWidget(message_, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget(this);
    buttonRow_ = new QHBoxLayout(buttons);
    buttonRow_->setSpacing(8);
    buttonRow_->setContentsMargins(0, 4, 0, 0);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Needs the labels, the glyph and the button row to exist already. The state passed is state_
    // itself, so its kind counts as unchanged; the still empty buttons_ is what makes this first
    // call build the buttons.
    setContent(state_, QString());
    applyStyle();
}

QString EmptyStateView::title() const
{
    return title_->text();
}

QString EmptyStateView::message() const
{
    return message_->text();
}

void EmptyStateView::setContent(const MeetingListEmptyState& state, const QString& message)
{
    // Compared before state_ is overwritten on the next line, or the kinds would match every time.
    const bool sameButtons = state.kind() == state_.kind() && !buttons_.isEmpty();
    state_ = state;
    title_->setText(MeetingListEmptyStateText::title(state));
    message_->setText(message);
    fitMessage();
    setAccessibleName(title_->text());
    glyph_->update();
    if (sameButtons)
        return;
    qDeleteAll(buttons_);
    buttons_.clear();
    const QList<MeetingListEmptyStateText::Button> offers = MeetingListEmptyStateText::buttons(state);
    for (qsizetype i = 0; i < offers.size(); ++i) {
        auto* button = new QPushButton(offers[i].title);
        // The first offer leads, except the lone Refresh of an empty list.
        button->setDefault(i == 0 && state.kind() != MeetingListEmptyState::Kind::noMeetings);
        button->setAutoDefault(false);
        const std::function<void()>* action = nullptr;
        switch (offers[i].action) {
        case MeetingListEmptyStateText::Action::requestCalendarAccess:
            action = &actions_.onRequestCalendarAccess;
            break;
        case MeetingListEmptyStateText::Action::addCalendarLink:
            action = &actions_.onAddCalendarLink;
            break;
        case MeetingListEmptyStateText::Action::refresh:
            action = &actions_.onRefresh;
            break;
        case MeetingListEmptyStateText::Action::settings:
            action = &actions_.onSettings;
            break;
        }
        // Captures the address of a member of actions_, not a copy of the function. An empty
        // callback leaves the button visible but its click does nothing.
        connect(button, &QPushButton::clicked, this, [action] {
            if (*action)
                (*action)();
        });
        // The button was made without a parent; adding it to the layout gives it to the widget
        // that holds the row.
        buttonRow_->addWidget(button);
        buttons_.append(button);
    }
}

void EmptyStateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitMessage();
}

void EmptyStateView::fitMessage()
{
    // A wrapped label in a centred cell gets one line's height; give it the lines it needs, at
    // most 280 wide.
    const int width = std::max(40, std::min(280, this->width() - 16));
    message_->setFixedWidth(width);
    message_->setFixedHeight(std::max(0, message_->heightForWidth(width))); // -1 for no text
}

void EmptyStateView::applyStyle()
{
    setTextColor(title_, style_->color(style_->theme.text.primary));
    setTextColor(message_, style_->color(style_->theme.text.secondary));
    glyph_->update();
}

} // namespace vantory
