#include "Vantory/Preferences/PreferencesView.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Preferences/CalendarLinkSheetPresenter.h"
#include "Vantory/Preferences/CalendarsPane.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/JoiningPane.h"
#include "Vantory/Preferences/MeetingsPane.h"
#include "Vantory/Preferences/PreferencesErrorCaption.h"
#include "Vantory/Settings/CalendarLinkSheetStoreAdapter.h"
#include "Vantory/Settings/OnlineAccountsSettings.h"
#include "Vantory/Shell/FocusRing.h"
#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/VantoryStyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantory {

namespace {

QString symbolName(PreferencesSection section)
{
    switch (section) {
    case PreferencesSection::meetings:
        return QStringLiteral("calendar.badge.clock");
    case PreferencesSection::calendars:
        return QStringLiteral("calendar");
    case PreferencesSection::joining:
        return QStringLiteral("video");
    case PreferencesSection::general:
        return QStringLiteral("gear");
    case PreferencesSection::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

// The glyph in the text colour, and in the highlighted text colour on the selected row.
QIcon sectionIcon(const QString& symbol, const QColor& color, const QColor& selectedColor)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto& [mode, tint] : {std::pair{QIcon::Normal, color}, std::pair{QIcon::Selected, selectedColor}}) {
            QPixmap pixmap(QSize(16, 16) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            Symbol::paint(painter, QRectF(0, 0, 16, 16), symbol, tint);
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

int rowOf(PreferencesSection section)
{
    return int(
        std::find(EnumCases<PreferencesSection>::values.begin(), EnumCases<PreferencesSection>::values.end(), section)
        - EnumCases<PreferencesSection>::values.begin());
}

// Stands in for a pane that is not built yet.
QWidget* placeholderPane(PreferencesSection section)
{
    auto* label = new QLabel(displayName(section));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

// The sidebar's rows. While the keyboard focus is on the list (FocusRing), a ring inside the current
// row shows it: around the list, the ring would lie on the border it shares with the page, just where
// the page's own ring shows. The style's own mark, the highlight made faint over the row, is left out.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_HasFocus) || !FocusRing::showsOwnRing(option.widget))
            return;
        const QPalette& colors = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ring = selected
                                ? ReadableColor::on(colors.color(QPalette::HighlightedText),
                                                    {colors.color(QPalette::Highlight)}, ReadableColor::graphicRatio)
                                : VantoryStyle::focusRing(colors);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        // Two pixels of the row's own colour outside it, so that it reads as a ring in the row.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(3, 3, -3, -3), 3, 3);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// The sidebar's list, its rows inset from the edges like a source list's.
class SidebarList final : public QListWidget {
public:
    explicit SidebarList(QWidget* parent) : QListWidget(parent)
    {
        setViewportMargins(8, 10, 8, 8);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        setItemDelegate(new SidebarRowDelegate(this));
        FocusRing::letDrawOwnRing(this);
    }
};

// Scrolls a pane vertically. The pane is as wide as the area and as tall as its rows need at
// that width (wrapped texts included), never squeezed below it.
class PaneScrollArea final : public QScrollArea {
public:
    PaneScrollArea(QWidget* pane, QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(false);
        setWidget(pane);
        pane->installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void fit()
    {
        QWidget* pane = widget();
        const int width = viewport()->width();
        const int needed = pane->hasHeightForWidth() ? pane->heightForWidth(width) : pane->sizeHint().height();
        pane->resize(width, std::max({needed, pane->minimumSizeHint().height(), viewport()->height()}));
    }
};

} // namespace

PreferencesView::PreferencesView(PreferencesController::Services services, PreferencesSection section,
                                 bool addCalendarLink, QWidget* parent)
    : PreferencesView(std::move(services), section, addCalendarLink, Desktop(), parent)
{
}

PreferencesView::PreferencesView(PreferencesController::Services services, PreferencesSection section,
                                 bool addCalendarLink, Desktop desktop, QWidget* parent)
    : QWidget(parent),
      desktop_(std::move(desktop))
{
    controller_ = new PreferencesController(std::move(services), section, addCalendarLink, this);
    sheetStore_ = controller_->services().calendarLinkSheetStore;
    if (!sheetStore_ && controller_->services().calendarLinkStore) {
        ownSheetStore_ = std::make_unique<CalendarLinkSheetStoreAdapter>(*controller_->services().calendarLinkStore);
        sheetStore_ = ownSheetStore_.get();
    }
    if (sheetStore_) {
        sheetFlows_ = std::make_unique<CalendarLinkSheetFlows>(*controller_, *sheetStore_, desktop_.clipboardText);
        sheetPresenter_ = new CalendarLinkSheetPresenter(
            *controller_, *sheetFlows_,
            desktop_.onlineAccounts ? *desktop_.onlineAccounts : OnlineAccountsSettings::system(), this);
    }
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sidebar_ = new SidebarList(this);
    sidebar_->setFixedWidth(sidebarWidth);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(16, 16));
    sidebar_->setSpacing(2);
    sidebar_->setFocusPolicy(Qt::StrongFocus);
    for (PreferencesSection each : EnumCases<PreferencesSection>::values) {
        auto* item = new QListWidgetItem(displayName(each), sidebar_);
        item->setData(Qt::UserRole, rawValue(each));
        item->setSizeHint(QSize(sidebarWidth - 20, 28));
    }
    updateSectionIcons();
    layout->addWidget(sidebar_);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedWidth(1);
    separator->setForegroundRole(QPalette::Mid);
    layout->addWidget(separator);

    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    caption_ = new PreferencesErrorCaption(detail);
    detailLayout->addWidget(caption_);
    stack_ = new QStackedWidget(detail);
    for (PreferencesSection each : EnumCases<PreferencesSection>::values) {
        QWidget* pane = makePane(each);
        panes_.append(pane);
        stack_->addWidget(new PaneScrollArea(pane, stack_));
    }
    detailLayout->addWidget(stack_, 1);
    layout->addWidget(detail, 1);

    setMinimumSize(680, 460);

    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(EnumCases<PreferencesSection>::values.size()))
            controller_->setSelectedSection(EnumCases<PreferencesSection>::values[size_t(row)]);
    });
    // A click on empty space may clear the selection; the selected section stays selected.
    connect(sidebar_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (sidebar_->selectionModel()->selectedIndexes().isEmpty())
            showSelectedSection();
    });
    connect(controller_, &PreferencesController::selectedSectionChanged, this, &PreferencesView::showSelectedSection);
    connect(controller_, &PreferencesController::syncStatusChanged, this, &PreferencesView::showSyncStatus);
    showSelectedSection();
    showSyncStatus();
}

PreferencesView::~PreferencesView()
{
    // The view replaced while its window stays open counts as closing it. The sheets go first:
    // their models' work no longer calls into the flows. The other windows of its own go with it,
    // handing nothing on, as a colour control that goes away.
    windowClosed(false);
    delete sheetPresenter_;
}

QWidget* PreferencesView::pane(PreferencesSection section) const
{
    return panes_.value(rowOf(section));
}

QWidget* PreferencesView::makePane(PreferencesSection section)
{
    // One line per pane.
    switch (section) {
    case PreferencesSection::meetings:
        return new MeetingsPane(*controller_);
    case PreferencesSection::calendars:
        return new CalendarsPane(*controller_, sheetStore_);
    case PreferencesSection::joining:
        return new JoiningPane(*controller_);
    case PreferencesSection::general:
        return new GeneralPane(*controller_);
    case PreferencesSection::about:
        return new AboutView(controller_->services().onCheckForUpdates, AboutInfo::fromBuild(), desktop_.openURL);
    }
    return placeholderPane(section);
}

void PreferencesView::showSelectedSection()
{
    const int row = rowOf(controller_->selectedSection());
    {
        const QSignalBlocker blocker(sidebar_);
        const QSignalBlocker selectionBlocker(sidebar_->selectionModel());
        sidebar_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The blocked selection model told the view nothing: repaint the rows by hand.
    sidebar_->viewport()->update();
    stack_->setCurrentIndex(row);
}

void PreferencesView::windowClosed(bool closeWindows)
{
    if (sheetPresenter_)
        sheetPresenter_->stop();
    if (closeWindows)
        closeOwnWindows();
    controller_->windowDisappeared();
}

void PreferencesView::closeOwnWindows()
{
    // The panes' own windows (a colour dialog, a question, a popup) are windows of their own, which
    // the closing window leaves on screen, still able to change the settings. Closed while the
    // controller still follows the store, what they hand on as they close (a colour the user rests
    // on) is saved as any edit of the open window.
    QList<QPointer<QWidget>> shown;
    for (QWidget* child : findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible())
            shown.append(child);
    for (const QPointer<QWidget>& window : std::as_const(shown))
        if (window && window->isVisible())
            window->close();
}

void PreferencesView::showSyncStatus()
{
    caption_->setMessage(controller_->caption().value_or(QString()));
}

void PreferencesView::updateSectionIcons()
{
    const QColor symbolColor = palette().color(QPalette::Text);
    const QColor selectedSymbolColor = palette().color(QPalette::HighlightedText);
    for (int row = 0; row < sidebar_->count(); ++row) {
        const PreferencesSection section = EnumCases<PreferencesSection>::values[std::size_t(row)];
        sidebar_->item(row)->setIcon(sectionIcon(symbolName(section), symbolColor, selectedSymbolColor));
    }
}

void PreferencesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && sidebar_)
        updateSectionIcons();
}

void PreferencesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* top = window(); top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    if (!appeared_) {
        appeared_ = true;
        controller_->windowAppeared();
        // A window opened to add a link shows its sheet now.
        if (sheetPresenter_)
            sheetPresenter_->start();
    }
}

bool PreferencesView::eventFilter(QObject* watched, QEvent* event)
{
    // Closing hides the window; minimising leaves it visible to Qt.
    if (watched == watchedWindow_ && event->type() == QEvent::Hide && !watchedWindow_->isVisible()
        && !watchedWindow_->isMinimized())
        windowClosed(true);
    return QWidget::eventFilter(watched, event);
}

} // namespace vantory
