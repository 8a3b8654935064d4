#include "Vantory/Preferences/TimeZoneSelector.h"

#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "Vantory/Preferences/TimeZoneListModel.h"
#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/VantoryStyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantory {

namespace {

constexpr int listHeight = 150;
constexpr qreal rowRadius = 6;

// The list's backdrop: the text colour, faint, over the group's base.
QColor backdropFill(const QPalette& palette)
{
    QColor fill = palette.color(QPalette::WindowText);
    fill.setAlphaF(0.06);
    return fill;
}

// The backdrop in a rounded rectangle.
class ListBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backdropFill(palette()));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// A row: the chosen one's tint in a rounded rectangle across the row, the mark and the label inside
// it, padded; around the row the keys are on, a ring. Drawn in the view's palette of the moment,
// never a style sheet's (which keeps the palette it was set on, so names and scroll bar stayed in
// the scheme the list was built in).
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * horizontal, 2 * vertical);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant tint = index.data(Qt::BackgroundRole);
        const bool tinted = tint.canConvert<QColor>();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (tinted) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint.value<QColor>());
            painter->drawRoundedRect(QRectF(option.rect), rowRadius, rowRadius);
        }
        // The row the keys are on, while the list has the focus, as item views show it; the style's own
        // mark, the highlight made faint inside the padding, read 1.2:1 on a dark backdrop.
        if (option.state & QStyle::State_HasFocus) {
            const QColor backdrop =
                ReadableColor::over(backdropFill(option.palette), option.palette.color(QPalette::Base));
            QList<QColor> behind{backdrop};
            if (tinted)
                behind.append(ReadableColor::over(tint.value<QColor>(), backdrop));
            const QColor ring =
                ReadableColor::on(VantoryStyle::focusRing(option.palette), behind, ReadableColor::graphicRatio);
            painter->setPen(QPen(ring, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), rowRadius - 1, rowRadius - 1);
        }
        painter->restore();
        QStyleOptionViewItem inner = option;
        inner.rect = option.rect.adjusted(horizontal, vertical, -horizontal, -vertical);
        QStyledItemDelegate::paint(painter, inner, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The tint and the ring are painted across the whole row above.
        option->backgroundBrush = Qt::NoBrush;
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    static constexpr int horizontal = 6;
    static constexpr int vertical = 4;
};

} // namespace

TimeZoneSelector::TimeZoneSelector(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search time zones"));
    search_->setAccessibleName(QStringLiteral("Search time zones"));
    layout->addWidget(search_);

    auto* backdrop = new ListBackdrop(this);
    backdrop->setFixedHeight(listHeight);
    auto* inner = new QVBoxLayout(backdrop);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(0);
    model_ = new TimeZoneListModel(this);
    list_ = new QListView(backdrop);
    list_->setModel(model_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setSpacing(2);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setIconSize(QSize(16, 16));
    // The backdrop shows through.
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setItemDelegate(new RowDelegate(list_));
    inner->addWidget(list_);
    empty_ = new QLabel(QStringLiteral("No matching time zones"), backdrop);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    empty_->setContentsMargins(8, 10, 8, 10);
    empty_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    empty_->hide();
    inner->addWidget(empty_);
    inner->addStretch(0);
    layout->addWidget(backdrop);
    applyColors();

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setQuery(text);
        updateEmptyState();
    });
    const auto choose = [this](const QModelIndex& index) {
        const QString identifier = index.data(TimeZoneListModel::identifierRole).toString();
        if (identifier.isEmpty())
            return;
        setSelection(identifier);
        Q_EMIT selectionChosen(identifier);
    };
    connect(list_, &QListView::clicked, this, choose);
    connect(list_, &QListView::activated, this, choose);
}

void TimeZoneSelector::setSelection(const QString& identifier)
{
    selection_ = identifier;
    model_->setSelection(identifier);
}

void TimeZoneSelector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!labelsBuilt_)
        buildLabels();
}

void TimeZoneSelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void TimeZoneSelector::buildLabels()
{
    labelsBuilt_ = true;
    model_->setIndex(std::make_shared<const TimeZoneSearchIndex>(TimeZoneLabels::identifiers(), Instant::now()));
    updateEmptyState();
}

void TimeZoneSelector::updateEmptyState()
{
    const bool empty = labelsBuilt_ && model_->rowCount() == 0;
    list_->setVisible(!empty);
    empty_->setVisible(empty);
}

void TimeZoneSelector::applyColors()
{
    model_->setAccent(palette().color(QPalette::Highlight), palette().color(QPalette::PlaceholderText));
}

} // namespace vantory
