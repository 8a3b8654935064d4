#include "Vantory/Preferences/TimeZoneSelector.h"

#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "Vantory/Preferences/TimeZoneListModel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace vantory {

namespace {

constexpr int listHeight = 150;

// The list's backdrop: the secondary colour, faint, in a rounded rectangle.
class ListBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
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
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setStyleSheet(
        QStringLiteral("QListView { background: transparent; } QListView::item { padding: 4px 6px; }"));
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
