#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Meetings/SoonMeeting.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/Components/MeetingActionsMenu.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/MenuBar/MeetingListFooter.h"
#include "Vantory/MenuBar/MeetingListHeader.h"
#include "Vantory/MenuBar/MeetingListModels.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/MenuBar/NewMeetingButton.h"
#include "Vantory/MenuBar/NowDivider.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderCardButton.h"
#include "Vantory/Notifications/ReminderSplitButton.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Preferences/CalendarLinkSheetPresenter.h"
#include "Vantory/Preferences/CalendarsPane.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/JoiningPane.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/ShortcutRecorder.h"
#include "Vantory/Preferences/TimeZoneListModel.h"
#include "Vantory/Preferences/TimeZoneSelector.h"
#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarLinkRows.h"
#include "Vantory/Settings/CalendarLinkSheet.h"
#include "Vantory/Shared/ClampedLabel.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/FocusRing.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/TimelineFixtures.h"
#include "Vantory/Preferences/PreferencesTestSupport.h"
#include "Vantory/Shared/FakeViewClock.h"
#include "VantoryDBus/EventBarriers.h"
#include "VantoryDBus/SettingsPortalProcess.h"
#include "VantoryDBus/TextContrast.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::SettingsPortalProcess;
namespace TextContrast = test::TextContrast;
using TextContrast::PaintedText;

// What the desktop says: the palette Qt was given and the portal's colour scheme.
struct DesktopState {
    const char* name;
    bool qtPaletteDark;
    uint portalScheme; // 1 dark, 2 light
    bool dark; // what the application must show
};

// Each state with its opposite, the one a live switch comes from (the portal changes, Qt's
// palette stays).
const DesktopState lightDesktop{"light", false, 2u, false};
const DesktopState darkDesktop{"dark", false, 1u, true};
const DesktopState qtDarkPortalLight{"qt-dark-portal-light", true, 2u, false};
const DesktopState qtDarkPortalDark{"qt-dark-portal-dark", true, 1u, true};

const DesktopState& opposite(const DesktopState& state)
{
    if (&state == &lightDesktop)
        return darkDesktop;
    if (&state == &darkDesktop)
        return lightDesktop;
    return &state == &qtDarkPortalLight ? qtDarkPortalDark : qtDarkPortalLight;
}

// A dark palette as a dark desktop colour scheme gives Qt (window, text and controls in its own
// greys).
QPalette darkQtPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(49, 54, 59));
        palette.setColor(group, QPalette::WindowText, QColor(239, 240, 241));
        palette.setColor(group, QPalette::Base, QColor(35, 38, 41));
        palette.setColor(group, QPalette::AlternateBase, QColor(49, 54, 59));
        palette.setColor(group, QPalette::Text, QColor(239, 240, 241));
        palette.setColor(group, QPalette::Button, QColor(49, 54, 59));
        palette.setColor(group, QPalette::ButtonText, QColor(239, 240, 241));
        palette.setColor(group, QPalette::ToolTipBase, QColor(49, 54, 59));
        palette.setColor(group, QPalette::ToolTipText, QColor(239, 240, 241));
        palette.setColor(group, QPalette::PlaceholderText, QColor(161, 169, 177));
        palette.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
        palette.setColor(group, QPalette::HighlightedText, QColor(252, 252, 252));
        palette.setColor(group, QPalette::Light, QColor(64, 70, 76));
        palette.setColor(group, QPalette::Midlight, QColor(56, 62, 67));
        palette.setColor(group, QPalette::Mid, QColor(38, 42, 46));
        palette.setColor(group, QPalette::Dark, QColor(28, 31, 34));
        palette.setColor(group, QPalette::Link, QColor(41, 128, 185));
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 115));
    return palette;
}

// Everything the surfaces are made from: a settings file with a bookmark and a calendar link, the
// stores, the morning's meetings.
class World {
public:
    World()
    {
        VantorySettings settings;
        settings.bookmarks.append(
            {u"9C1E5C8A-3D5B-4F1E-9A4C-2B7D8E6F1A20"_s, u"Team room"_s, u"https://zoom.us/j/1"_s});
        link = CalendarLink{*Uuid::parse(u"00000000-0000-4000-8000-000000000011"_s), u"Team"_s, u"me@example.com"_s};
        settings.calendars.calendarLinks.append(link);
        preferences.openStore(settings);
        [[maybe_unused]] const auto error =
            preferences.secrets->setURL(*Url::parse(u"https://example.com/team.ics?token=s3cret"_s), link.id);
        models.settingsStore = preferences.settingsStore.get();
        models.rankedServices = [](QStringView) {
            return QList<CreateMeetingService>{CreateMeetingService::zoom, CreateMeetingService::meet,
                                               CreateMeetingService::teams};
        };
    }

    test::PreferencesWorld preferences;
    MeetingListModels models;
    CalendarLink link;
};

// One open surface: the top-level widget to read, and what keeps it open.
struct Shown {
    QPointer<QWidget> target;
    // Scrolls its pane a page further; false at the end (windows without a pane have one page).
    std::function<bool()> nextPage = [] { return false; };
    // What the case is about but the surface does not show, checked before anything is read; empty
    // when it shows it.
    std::function<QString()> missing = [] { return QString(); };
    // Texts some reading must have read, in the form readings name them (“Type shortcut…”).
    QStringList mustRead;
    std::vector<std::shared_ptr<void>> keep;
    // The painted texts it shows, as they are now.
    std::function<QList<PaintedText>()> paintedTexts = [] { return QList<PaintedText>(); };
    // The edges of its own boxes that must show against what surrounds them.
    QList<TextContrast::Edge> edges;
    // Small texts that must read as drawn, in their main strokes, not only in their strongest pixel:
    // each in its box on its widget, as they are now.
    std::function<QList<PaintedText>()> smallTexts = [] { return QList<PaintedText>(); };
};

template <typename T> std::shared_ptr<void> owned(T* object)
{
    return std::shared_ptr<void>(object, [](void* pointer) { delete static_cast<T*>(pointer); });
}

QScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* parent = widget; parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            return area;
    return nullptr;
}

// Scrolls the page `widget` lies on until it shows, with `margin` pixels of the page above and below.
void scrollIntoView(QWidget* widget, int margin)
{
    if (QScrollArea* area = scrollAreaAround(widget))
        area->ensureWidgetVisible(widget, 0, margin);
}

std::unique_ptr<Shown> settingsWindow(World& world, PreferencesSection section, bool addCalendarLink = false)
{
    auto shown = std::make_unique<Shown>();
    auto* view = new PreferencesView(world.preferences.services(), section, addCalendarLink);
    auto* window = new AppWindow(view, u"Vantory Settings"_s, true);
    window->resize(760, 560);
    window->show();
    shown->keep.push_back(owned(window));
    shown->target = window;
    if (QScrollArea* area = scrollAreaAround(view->pane(section))) {
        area->verticalScrollBar()->setValue(0);
        shown->nextPage = [area] {
            QScrollBar* bar = area->verticalScrollBar();
            if (bar->value() >= bar->maximum())
                return false;
            bar->setValue(bar->value() + bar->pageStep());
            return true;
        };
    }
    return shown;
}

template <typename Pane> Pane* paneOf(Shown& shown)
{
    return shown.target ? shown.target->findChild<Pane*>() : nullptr;
}

// A popup menu of a surface that stays open: the menu to read.
std::unique_ptr<Shown> menuOf(std::unique_ptr<Shown> owner, QMenu* menu)
{
    if (!menu)
        return nullptr;
    menu->popup(QPoint(40, 40));
    owner->target = menu;
    owner->nextPage = [] { return false; };
    return owner;
}

// The About window.
std::unique_ptr<Shown> aboutWindow()
{
    auto shown = std::make_unique<Shown>();
    auto* window =
        new AppWindow(new AboutView({}, AboutInfo::fromBuild(), [](const Url&) {}), u"About Vantory"_s, false);
    window->show();
    shown->keep.push_back(owned(window));
    shown->target = window;
    return shown;
}

std::unique_ptr<Shown> meetingList(World& world)
{
    auto shown = std::make_unique<Shown>();
    MeetingListView* list = makeMeetingListView(world.models, MeetingListActions{}, false);
    const Instant now = test::berlinTime(0, 9, 41);
    list->setLoadState(test::loaded(test::snapshotOf(test::busyMorning(), now, now)));
    list->resize(360, 560);
    list->show();
    shown->keep.push_back(owned(list));
    shown->target = list;
    return shown;
}

std::unique_ptr<Shown> reminderCard(World& world)
{
    auto shown = std::make_unique<Shown>();
    auto* cards = new NotificationPanelController(*world.preferences.settingsStore, ReminderCardCallbacks{});
    shown->keep.push_back(owned(cards));
    cards->present(NotificationPanelKind::calendar(test::soonMeeting()), 0);
    cards->stackView()->finishAnimations();
    shown->target = cards->stackView()->cardViews().value(0);
    return shown;
}

PanelStyle desktopPanelStyle()
{
    return PanelStyle{VantoryTheme::standard(), DesktopAppearance::instance().current()};
}

// A row's badge without its rounded ends, where the row shows through beside the capsule.
QRectF badgeText(const MeetingRow& row)
{
    const QRectF badge = row.badgeRect();
    return badge.adjusted(badge.height() / 2, 0, -badge.height() / 2, 0);
}

// The list at twenty to ten: the design review under way (NOW), the one-to-one next (NEXT), the now
// marker between them, and the New meeting pill in the header.
std::unique_ptr<Shown> meetingListNowAndNext(World& world)
{
    auto shown = std::make_unique<Shown>();
    const Instant now = test::berlinTime(0, 9, 41);
    MeetingListModels models = world.models;
    models.clock = [now] { return now; };
    MeetingListView* list = makeMeetingListView(models, MeetingListActions{}, false);
    list->setLoadState(test::loaded(test::snapshotOf(test::busyMorning(), now, now)));
    list->resize(360, 560);
    list->show();
    shown->keep.push_back(owned(list));
    shown->target = list;
    shown->paintedTexts = [list = QPointer<MeetingListView>(list)] {
        QList<PaintedText> texts{{nullptr, {}, u"NOW badge"_s}, {nullptr, {}, u"NEXT badge"_s}};
        if (!list)
            return texts;
        for (MeetingRow* row : list->findChildren<MeetingRow*>()) {
            // The day's holiday is under way too, further down: the meeting in progress is the one.
            if (row->model().meeting.isAllDay())
                continue;
            if (row->model().state == TimelineRowState::current)
                texts[0] = {row, badgeText(*row), u"NOW badge"_s};
            else if (row->model().state == TimelineRowState::next)
                texts[1] = {row, badgeText(*row), u"NEXT badge"_s};
        }
        auto* marker = list->findChild<NowDivider*>();
        texts.append({marker, marker ? marker->labelRect() : QRectF(), u"now marker"_s});
        auto* pill = qobject_cast<NewMeetingButton*>(list->header()->newMeetingButton());
        // Inside its outline.
        texts.append({pill, pill ? QRectF(pill->rect()).adjusted(2, 2, -2, -2) : QRectF(), u"New meeting pill"_s});
        return texts;
    };
    return shown;
}

// The list's rows as it draws them, one NEXT row for each tint a platform gives its badge, on
// calendars of several colours, following the desktop's scheme.
class NextBadgeBoard final : public QWidget {
public:
    NextBadgeBoard()
    {
        const QStringList calendarColors{u"#2F7FE0"_s, u"#FFD60A"_s, u"#8E5CF7"_s, u"#1B7F3B"_s, u"#E0442F"_s};
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(0);
        QList<ThemeColor> tints;
        for (const MeetingPlatform platform : EnumCases<MeetingPlatform>::values) {
            const ThemeColor& tint = MeetingRow::accentColor(style_.theme, platform);
            if (tints.contains(tint))
                continue;
            tints.append(tint);
            const Instant start = test::berlinTime(0, 11);
            const Meeting meeting({.id = u"next-"_s + rawValue(platform),
                                   .title = displayName(platform),
                                   .startDate = start,
                                   .endDate = start.addSecs(1800),
                                   .url = Url::parse(u"https://example.com/room"_s),
                                   .platform = platform,
                                   .calendarName = u"Work"_s,
                                   .calendarColorHex = calendarColors[(tints.size() - 1) % calendarColors.size()]});
            auto* row = new MeetingRow(&style_, &actions_,
                                       {meeting, TimelineRowState::next, RowDensity::compact, true, test::berlin()});
            layout->addWidget(row);
            rows_.append(row);
        }
        QObject::connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, [this] {
            style_ = desktopPanelStyle();
            update();
            for (MeetingRow* row : std::as_const(rows_))
                row->update();
        });
    }

    const QList<MeetingRow*>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), style_.color(style_.theme.surface.background));
    }

private:
    PanelStyle style_ = desktopPanelStyle();
    MeetingRowActions actions_;
    QList<MeetingRow*> rows_;
};

std::unique_ptr<Shown> nextBadges(World&)
{
    auto shown = std::make_unique<Shown>();
    auto* board = new NextBadgeBoard;
    board->resize(360, board->sizeHint().height());
    board->show();
    shown->keep.push_back(owned(board));
    shown->target = board;
    shown->paintedTexts = [board = QPointer<NextBadgeBoard>(board)] {
        QList<PaintedText> texts;
        if (!board)
            return QList<PaintedText>{{nullptr, {}, u"NEXT badges"_s}};
        for (MeetingRow* row : board->rows())
            texts.append({row, badgeText(*row), u"NEXT badge on "_s + row->model().meeting.title()});
        return texts;
    };
    return shown;
}

// A reminder card whose clock has run to `secondsToStart` before its meeting (after it when
// negative): shown a minute earlier, it reads the clock again every 15 seconds meanwhile, so its
// status line shows `status`.
std::unique_ptr<Shown> reminderCardAt(World& world, qint64 secondsToStart, const QString& status)
{
    // The clock outlives the controller that times with it.
    struct Cards {
        explicit Cards(Instant now) : clock(now) { }
        test::FakeViewClock clock;
        std::unique_ptr<NotificationPanelController> controller;
    };
    const Instant start = test::berlinTime(0, 10);
    auto cards = std::make_shared<Cards>(start.addSecs(-secondsToStart - 60));
    NotificationPanelController::Environment environment;
    environment.view.clock = &cards->clock;
    environment.view.animated = false;
    cards->controller = std::make_unique<NotificationPanelController>(*world.preferences.settingsStore,
                                                                      ReminderCardCallbacks{}, environment);
    cards->controller->present(
        NotificationPanelKind::calendar(
            test::makeMeeting({u"Design review"_s, start, 60, u"https://zoom.us/j/222"_s, u"Product"_s, u"#8E5CF7"_s})),
        0);
    cards->clock.advanceSeconds(60);
    auto shown = std::make_unique<Shown>();
    shown->keep.push_back(cards);
    QPointer<NotificationCardView> card = cards->controller->stackView()->cardViews().value(0);
    shown->target = card;
    shown->paintedTexts = [card, status] {
        if (!card)
            return QList<PaintedText>{{nullptr, {}, status}};
        if (card->status().text() != status)
            return QList<PaintedText>{{nullptr, {}, card->status().text() + u" instead of "_s + status}};
        return QList<PaintedText>{{card.data(), card->statusTextRect(), status}};
    };
    return shown;
}

// A small text as it is drawn: the colour of its main strokes against the most frequent colour of
// its box. Its strokes are thinner than a pixel, so the strongest pixel overstates it; the main
// strokes are the weakest of the strongest quarter of the pixels that carry ink. A text whose widget
// is not on screen in `window` reads as nothing, by name.
TextContrast::Reading mainStrokes(QWidget& window, const PaintedText& text, const QImage& image)
{
    TextContrast::Reading reading;
    reading.what = text.what + u" in its main strokes"_s;
    reading.required = text.required;
    reading.source = text.widget;
    QWidget* widget = text.widget;
    if (!widget || !widget->isVisible() || (widget != &window && !window.isAncestorOf(widget)))
        return reading;
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QRect own = text.rect.toAlignedRect();
    const QRect box(widget->mapTo(&window, own.topLeft()), own.size());
    const QRect pixels = QRect(QPoint(int(box.left() * scale), int(box.top() * scale)),
                               QPoint(int((box.right() + 1) * scale) - 1, int((box.bottom() + 1) * scale) - 1))
                         & image.rect();
    if (pixels.width() < 3 || pixels.height() < 3)
        return reading;
    const QColor background = TextContrast::dominantColor(image, pixels);
    QList<std::pair<double, QColor>> ink;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            const double ratio = TextContrast::contrastRatio(pixel, background);
            if (ratio >= 1.5)
                ink.append({ratio, pixel});
        }
    if (ink.size() < 8)
        return reading;
    std::sort(ink.begin(), ink.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto& stroke = ink.at(ink.size() / 4);
    reading.found = true;
    reading.ratio = stroke.first;
    reading.ink = stroke.second;
    reading.background = background;
    return reading;
}

// A label's text in its contents, named `kind` and what it says; without a label, by `kind` alone.
PaintedText labelText(QLabel* label, const QString& kind)
{
    if (!label)
        return {nullptr, {}, kind};
    return {label, QRectF(label->contentsRect()), kind + u" “"_s + label->text().left(40) + u"”"_s};
}

// Item views, hand-painted counts and glyphs, and the edges of the application's own boxes.

// The settings' time-zone list, open (a zone chosen, so one row is marked), with its search field.
std::unique_ptr<Shown> timeZoneList(World& world)
{
    auto shown = settingsWindow(world, PreferencesSection::general);
    auto* view = qobject_cast<PreferencesView*>(qobject_cast<AppWindow*>(shown->target.data())->content());
    view->controller().editDraft([](VantorySettings& settings) {
        settings.general.timeZoneMode = TimeZoneMode::manual;
        settings.general.manualTimeZoneIdentifier = u"Africa/Accra"_s;
    });
    QPointer<TimeZoneSelector> selector = paneOf<GeneralPane>(*shown)->timeZoneSelector();
    shown->missing = [selector] {
        return selector && selector->isVisible() && selector->model()->rowCount() > 0
                   ? QString()
                   : u"the time-zone list is not open"_s;
    };
    shown->mustRead.append({u"“Search time zones”"_s, u"“Africa/Abidjan"_s, u"“Africa/Accra"_s});
    shown->edges.append({selector ? selector->searchField() : nullptr, u"time-zone search field edge"_s, {}, {}});
    return shown;
}

// The joining pane's custom New meeting address.
std::unique_ptr<Shown> customURLField(World& world)
{
    auto shown = settingsWindow(world, PreferencesSection::joining);
    QPointer<QLineEdit> field = paneOf<JoiningPane>(*shown)->customURLField();
    shown->mustRead.append(u"“https://example.com/new-room”"_s);
    shown->edges.append({field.data(), u"custom URL field edge"_s, nullptr, {}});
    return shown;
}

// The custom New meeting address clicked into: the field has the focus, by the pointer, so only its
// own outline shows it (no ring).
std::unique_ptr<Shown> customURLFieldClicked(World& world)
{
    auto shown = customURLField(world);
    QWidget* window = shown->target;
    QPointer<QLineEdit> field = paneOf<JoiningPane>(*shown)->customURLField();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window) || !field)
        return nullptr;
    scrollIntoView(field, 60);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
    shown->missing = [field] {
        return field && field->hasFocus() ? QString() : u"the custom URL field does not have the focus"_s;
    };
    shown->edges.last().what = u"custom URL field edge, focused"_s;
    return shown;
}

// The time-zone list with the keyboard in it, its current row moved three rows down with the arrow
// keys, reached by Tab or by a click on a row.
std::unique_ptr<Shown> timeZoneListArrowKeys(World& world, bool clicked)
{
    auto shown = timeZoneList(world);
    QWidget* window = shown->target;
    QPointer<TimeZoneSelector> selector = paneOf<GeneralPane>(*shown)->timeZoneSelector();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window) || !selector)
        return nullptr;
    QPointer<QListView> list = selector->list();
    scrollIntoView(list, 40);
    QCoreApplication::processEvents();
    if (clicked)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    else
        list->setFocus(Qt::TabFocusReason);
    // From the first row (the click's), three down: the chosen zone is the second.
    list->setCurrentIndex(list->model()->index(0, 0));
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    const QModelIndex current = list->currentIndex();
    shown->missing = [list] {
        if (!list || !list->hasFocus())
            return u"the time-zone list does not have the keyboard"_s;
        return list->currentIndex().row() == 3 ? QString() : u"the arrow keys did not move the current row"_s;
    };
    shown->edges.append({list ? list->viewport() : nullptr,
                         u"time-zone list's current row ("_s + (clicked ? u"clicked"_s : u"tabbed"_s)
                             + u" into, moved with the arrow keys)"_s,
                         nullptr, list ? list->visualRect(current) : QRect()});
    return shown;
}

// A calendar link's colour popover, open over the settings window.
std::unique_ptr<Shown> calendarColorPopover(World& world)
{
    auto shown = settingsWindow(world, PreferencesSection::calendars);
    QWidget* window = shown->target;
    auto* control = paneOf<CalendarsPane>(*shown)->calendarLinkRows()->findChild<CalendarColorControl*>();
    if (!control)
        return nullptr;
    scrollIntoView(control, 120);
    QCoreApplication::processEvents();
    control->swatch()->click();
    QPointer<CalendarColorPopover> popover = control->popover();
    if (!popover || !popover->isVisible())
        return nullptr;
    shown->target = popover;
    shown->nextPage = [] { return false; };
    shown->edges.append({popover.data(), u"calendar colour popover edge"_s, window, {}});
    QPushButton* custom = popover->customButton();
    shown->edges.append({custom, u"“Custom…” chip ring on its face"_s, nullptr, TextContrast::iconRect(*custom)});
    return shown;
}

// The small texts of a meeting detail, each read in its main strokes: the time line, the platform
// and calendar line, each label of `labels` (a kind and what it says: the invitation's line titles
// and values, the notes heading, "No join link"), and on a detail with participants and notes
// "Participants", their count, the notes and, open, the participants' names. One that the detail does
// not show reads as nothing, by name.
std::function<QList<PaintedText>()> detailSmallTexts(MeetingDetailView* detail,
                                                     const QList<std::pair<QString, QString>>& labels,
                                                     bool invitation = false, bool expanded = false)
{
    return [detail = QPointer<MeetingDetailView>(detail), labels, invitation, expanded] {
        QList<PaintedText> texts{
            labelText(detail ? detail->timeLabel() : nullptr, u"time line"_s),
            labelText(detail ? detail->subtitleLabel() : nullptr, u"platform and calendar line"_s)};
        for (const auto& [kind, text] : labels) {
            QLabel* shown = nullptr;
            for (QLabel* label : detail ? detail->findChildren<QLabel*>() : QList<QLabel*>())
                if (label->text() == text)
                    shown = label;
            texts.append({shown, shown ? QRectF(shown->contentsRect()) : QRectF(), kind + u" “"_s + text + u"”"_s});
        }
        QAbstractButton* button = detail ? detail->participantsButton() : nullptr;
        QPlainTextEdit* notes = detail ? detail->notesView() : nullptr;
        if (invitation) {
            texts.append({button, detail ? detail->participantsLabelRect() : QRectF(), u"“Participants”"_s});
            texts.append({button, detail ? detail->participantsCountRect() : QRectF(), u"participant count"_s});
            texts.append({notes ? notes->viewport() : nullptr, notes ? QRectF(notes->viewport()->rect()) : QRectF(),
                          u"invitation notes"_s});
        }
        if (expanded)
            texts.append(labelText(detail ? detail->participantSummaryLabel() : nullptr, u"participant names"_s));
        return texts;
    };
}

// The detail of `meeting`, as the presenter opens it.
std::unique_ptr<Shown> detailOf(World& world, const Meeting& meeting)
{
    auto shown = std::make_unique<Shown>();
    auto* presenter = new MeetingPresenter(*world.preferences.settingsStore, {}, MeetingPresenter::Actions{});
    shown->keep.push_back(owned(presenter));
    presenter->openDetail(meeting);
    shown->target = presenter->detailPanel();
    return shown;
}

MeetingDetailView* detailIn(const Shown& shown)
{
    return shown.target ? shown.target->findChild<MeetingDetailView*>() : nullptr;
}

// The detail of a meeting with a place, participants and notes, folded or unfolded: "Participants",
// the count and the chevron painted by hand on the invitation box.
std::unique_ptr<Shown> detailWithParticipants(World& world, bool expanded)
{
    Meeting::Fields fields = test::makeMeeting({u"Planning"_s, test::berlinTime(0, 14), 60, u"https://zoom.us/j/333"_s,
                                                u"Work"_s, u"#2F7FE0"_s})
                                 .fields();
    fields.location = u"Room 4, second floor"_s;
    fields.notes = u"Agenda: the next quarter's plan.\nJoin: https://zoom.us/j/333"_s;
    fields.organizer = MeetingParticipant(u"Dana Scully"_s, u"dana@example.com"_s, MeetingParticipant::Role::organizer,
                                          MeetingParticipant::Status::accepted, false);
    for (const QString& name : {u"Dana Scully"_s, u"Fox Mulder"_s, u"Walter Skinner"_s})
        fields.participants.append(MeetingParticipant(name, std::nullopt, MeetingParticipant::Role::attendee,
                                                      MeetingParticipant::Status::accepted, false));
    auto shown = detailOf(world, Meeting(fields));
    MeetingDetailView* detail = detailIn(*shown);
    if (detail && expanded && detail->participantsButton())
        detail->participantsButton()->click();
    shown->smallTexts = detailSmallTexts(detail,
                                         {{u"line title"_s, u"Location"_s},
                                          {u"line value"_s, u"Room 4, second floor"_s},
                                          {u"line title"_s, u"Organizer"_s},
                                          {u"line value"_s, u"Dana Scully"_s},
                                          {u"notes heading"_s, u"Invite notes"_s}},
                                         true, expanded);
    shown->paintedTexts = [detail = QPointer<MeetingDetailView>(detail)] {
        QAbstractButton* button = detail ? detail->participantsButton() : nullptr;
        return QList<PaintedText>{
            {button, detail ? detail->participantsLabelRect() : QRectF(), u"“Participants”"_s},
            {button, detail ? detail->participantsCountRect() : QRectF(), u"participant count “3”"_s},
            {button, detail ? detail->participantsChevronRect() : QRectF(), u"participants chevron"_s, 3.0},
        };
    };
    return shown;
}

// The NEXT rows of every platform's tint, at rest or hovered: their second line (platform and
// calendar) and start time, painted by hand on the row.
std::unique_ptr<Shown> nextRowTexts(World& world, bool hovered)
{
    auto shown = nextBadges(world);
    auto* board = static_cast<NextBadgeBoard*>(shown->target.data());
    if (hovered)
        for (MeetingRow* row : board->rows())
            row->followPointer(row);
    shown->paintedTexts = [board = QPointer<NextBadgeBoard>(board), hovered] {
        if (!board)
            return QList<PaintedText>{{nullptr, {}, u"NEXT rows"_s}};
        QList<PaintedText> texts;
        const QString state = hovered ? u" (hovered)"_s : QString();
        for (MeetingRow* row : board->rows()) {
            const QString title = row->model().meeting.title();
            if (hovered && !row->isHovered())
                texts.append({nullptr, {}, title + u" row not hovered"_s});
            texts.append({row, row->subtitleRect(), title + u" row subtitle"_s + state});
            texts.append({row, row->trailingRect(), title + u" row start time"_s + state});
        }
        return texts;
    };
    return shown;
}

using Opener = std::function<std::unique_ptr<Shown>(World&)>;

struct Surface {
    const char* name;
    Opener open;
    // Goes away on any change, as a tool tip does: after a switch the next one is read.
    bool transient = false;
};

// Every window, pane, sheet, dialog, menu and drop-down the application shows.
const QList<Surface>& surfaces()
{
    static const QList<Surface> table{
        {"settings-meetings", [](World& w) { return settingsWindow(w, PreferencesSection::meetings); }},
        {"settings-calendars", [](World& w) { return settingsWindow(w, PreferencesSection::calendars); }},
        {"settings-joining", [](World& w) { return settingsWindow(w, PreferencesSection::joining); }},
        {"settings-general", [](World& w) { return settingsWindow(w, PreferencesSection::general); }},
        {"settings-about", [](World& w) { return settingsWindow(w, PreferencesSection::about); }},
        {"shortcut-recorder-recording",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::joining);
             // The joining pane's first, the one on screen: every pane is built, the others hidden.
             auto* pane = paneOf<JoiningPane>(*shown);
             QPointer<ShortcutRecorder> recorder = pane ? pane->findChild<ShortcutRecorder*>() : nullptr;
             if (!recorder)
                 return std::unique_ptr<Shown>();
             recorder->startRecording();
             const QString recordingText = u"Type shortcut…"_s;
             shown->missing = [recorder, recordingText] {
                 if (!recorder || !recorder->isVisible())
                     return u"the recorder is not on screen"_s;
                 if (!recorder->isRecording())
                     return u"the recorder is not recording"_s;
                 if (recorder->recordButton()->text() != recordingText)
                     return u"the recorder shows “%1”, not “%2”"_s.arg(recorder->recordButton()->text(), recordingText);
                 return QString();
             };
             shown->mustRead.append(u"“"_s + recordingText + u"”"_s);
             return shown;
         }},
        {"settings-calendars-hidden-meetings",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::calendars);
             auto* view = qobject_cast<PreferencesView*>(qobject_cast<AppWindow*>(shown->target.data())->content());
             view->controller().editIgnoredPatterns(u"^Focus time$\nLunch"_s);
             view->controller().setDisclosed(PreferencesDisclosure::hiddenMeetings, true);
             QPointer<QPlainTextEdit> box = paneOf<CalendarsPane>(*shown)->patternEditor();
             shown->missing = [box] {
                 return box && box->isVisible() ? QString() : u"the Hidden meetings box is not open"_s;
             };
             shown->mustRead.append(u"“Hide events whose title matches box”"_s);
             shown->edges.append({box.data(), u"Hidden meetings pattern box edge"_s, nullptr, {}});
             return shown;
         }},
        {"about-window", [](World&) { return aboutWindow(); }},
        {"meeting-list", [](World& w) { return meetingList(w); }},
        {"meeting-detail",
         [](World& w) {
             auto shown = detailOf(w, test::busyMorning().constFirst());
             shown->smallTexts = detailSmallTexts(detailIn(*shown), {});
             return shown;
         }},
        {"meeting-detail-no-join-link",
         [](World& w) {
             auto shown = detailOf(w, test::makeMeeting({u"Focus time"_s, test::berlinTime(0, 16), 90}));
             shown->smallTexts = detailSmallTexts(detailIn(*shown), {{u"join control"_s, u"No join link"_s}});
             return shown;
         }},
        {"reminder-card", [](World& w) { return reminderCard(w); }},
        {"add-calendar-link-sheet",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::calendars, true);
             auto* view = qobject_cast<PreferencesView*>(qobject_cast<AppWindow*>(shown->target.data())->content());
             CalendarLinkSheetPresenter* presenter = view->sheetPresenter();
             if (!test::waitFor([&] { return presenter->addSheet() != nullptr; }))
                 return std::unique_ptr<Shown>();
             shown->target = presenter->addSheet();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"edit-calendar-link-sheet",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::calendars);
             auto* view = qobject_cast<PreferencesView*>(qobject_cast<AppWindow*>(shown->target.data())->content());
             view->controller().setEditingCalendarLink(w.link);
             CalendarLinkSheetPresenter* presenter = view->sheetPresenter();
             if (!test::waitFor([&] { return presenter->editSheet() != nullptr; }))
                 return std::unique_ptr<Shown>();
             shown->target = presenter->editSheet();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"reset-confirmation",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::general);
             auto* pane = paneOf<GeneralPane>(*shown);
             pane->resetButton()->click();
             shown->target = pane->resetDialog();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"remove-link-confirmation",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::calendars);
             CalendarLinkRows* rows = paneOf<CalendarsPane>(*shown)->calendarLinkRows();
             rows->confirmRemoval(w.link);
             shown->target = rows->removalDialog();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"new-meeting-menu",
         [](World& w) {
             auto list = meetingList(w);
             QMenu* menu = qobject_cast<MeetingListView*>(list->target.data())->header()->newMeetingMenu();
             return menuOf(std::move(list), menu);
         }},
        {"bookmark-menu",
         [](World& w) {
             auto list = meetingList(w);
             QMenu* menu = qobject_cast<MeetingListView*>(list->target.data())->header()->bookmarksMenu();
             return menuOf(std::move(list), menu);
         }},
        {"list-more-menu",
         [](World& w) {
             auto list = meetingList(w);
             QMenu* menu = qobject_cast<MeetingListView*>(list->target.data())->footer()->moreMenu();
             return menuOf(std::move(list), menu);
         }},
        {"meeting-actions-menu",
         [](World& w) {
             auto list = meetingList(w);
             MeetingActionsMenu::Actions actions;
             actions.onJoin = [](const Meeting&) {};
             actions.onShowDetail = [](const Meeting&) {};
             actions.onDismiss = [](const Meeting&) {};
             QMenu* menu = MeetingActionsMenu::makeMenu(test::busyMorning().constFirst(), actions, list->target);
             return menuOf(std::move(list), menu);
         }},
        {"card-snooze-menu",
         [](World& w) {
             auto card = reminderCard(w);
             auto* view = qobject_cast<NotificationCardView*>(card->target.data());
             view->snoozeButton()->chevronButton()->click();
             return menuOf(std::move(card), view->openMenu());
         }},
        {"time-zone-drop-down",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::general);
             QComboBox* combo = paneOf<GeneralPane>(*shown)->timeZoneModePicker();
             combo->showPopup();
             shown->target = combo->view()->window();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"browser-drop-down",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::joining);
             QComboBox* combo = paneOf<JoiningPane>(*shown)->browserPicker();
             combo->showPopup();
             shown->target = combo->view()->window();
             shown->nextPage = [] { return false; };
             return shown;
         }},
        {"tool-tip",
         [](World& w) {
             auto shown = settingsWindow(w, PreferencesSection::calendars);
             QWidget* anchor = paneOf<CalendarsPane>(*shown)->refreshButton();
             QToolTip::showText(anchor->mapToGlobal(QPoint(4, 4)), u"Reload the calendars"_s, anchor);
             shown->target = nullptr;
             for (QWidget* widget : QApplication::topLevelWidgets())
                 if (widget->inherits("QTipLabel") && widget->isVisible())
                     shown->target = widget;
             shown->nextPage = [] { return false; };
             return shown;
         },
         true},
        {"meeting-list-now-and-next", [](World& w) { return meetingListNowAndNext(w); }},
        {"next-badge-every-platform", [](World& w) { return nextBadges(w); }},
        {"reminder-card-in-5-min", [](World& w) { return reminderCardAt(w, 5 * 60, u"In 5 min"_s); }},
        {"reminder-card-in-1-hr-30-min", [](World& w) { return reminderCardAt(w, 90 * 60, u"In 1 hr 30 min"_s); }},
        {"reminder-card-in-2-hr", [](World& w) { return reminderCardAt(w, 120 * 60, u"In 2 hr"_s); }},
        {"reminder-card-starting-now", [](World& w) { return reminderCardAt(w, 0, u"Starting now"_s); }},
        {"reminder-card-started-1-min-ago", [](World& w) { return reminderCardAt(w, -60, u"Started 1 min ago"_s); }},
        {"time-zone-list", [](World& w) { return timeZoneList(w); }},
        {"custom-url-field", [](World& w) { return customURLField(w); }},
        {"custom-url-field-clicked", [](World& w) { return customURLFieldClicked(w); }},
        {"time-zone-list-tabbed-arrow-keys", [](World& w) { return timeZoneListArrowKeys(w, false); }},
        {"time-zone-list-clicked-arrow-keys", [](World& w) { return timeZoneListArrowKeys(w, true); }},
        {"calendar-colour-popover", [](World& w) { return calendarColorPopover(w); }},
        {"meeting-detail-participants", [](World& w) { return detailWithParticipants(w, false); }},
        {"meeting-detail-participants-open", [](World& w) { return detailWithParticipants(w, true); }},
        {"next-row-texts", [](World& w) { return nextRowTexts(w, false); }},
        {"next-row-texts-hovered", [](World& w) { return nextRowTexts(w, true); }},
    };
    return table;
}

class AppearanceTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        lightPalette = QApplication::style()->standardPalette();
        portal = std::make_unique<SettingsPortalProcess>(2u);
        ASSERT_TRUE(portal->isRegistered());
        DesktopAppearance::instance();
    }
    void TearDown() override
    {
        if (portal && !HasFatalFailure())
            become(lightDesktop);
        QToolTip::hideText();
    }

    // Puts the desktop in `state` and waits until the application says it follows: whether its
    // windows show it is for the readings to find out. A failure here is fatal to the test.
    void become(const DesktopState& state)
    {
        QApplication::setPalette(state.qtPaletteDark ? darkQtPalette() : lightPalette);
        ASSERT_TRUE(portal->change(state.portalScheme)) << state.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return DesktopAppearance::instance().isDark() == state.dark; }))
            << state.name << ": the application never reported the scheme";
        // Read once the portal answered a question asked after its change, and what the switch
        // queued has run.
        ASSERT_TRUE(test::roundTripThroughPortal(QDBusConnection::sessionBus())) << state.name;
        ASSERT_TRUE(test::runQueuedWork()) << state.name;
    }

    // Reads every page of the surface; returns what falls short.
    QStringList check(Shown& shown, const QString& caseName, bool dark)
    {
        QStringList problems;
        QList<TextContrast::Reading> readings;
        int page = 0;
        do {
            QCoreApplication::processEvents();
            if (!shown.target)
                return {u"closed while being read"_s};
            if (const QString missing = page ? QString() : shown.missing(); !missing.isEmpty())
                return {missing};
            const QImage image = shown.target->grab().toImage();
            test::saveScreenshot(image,
                                 u"appearance/"_s + caseName + (page ? u"-"_s + QString::number(page) : QString()));
            const QColor background = TextContrast::dominantColor(image, image.rect());
            if (!TextContrast::backgroundMatches(background, dark))
                problems.append(u"page %1: background %2 (luminance %3)"_s.arg(page)
                                    .arg(background.name())
                                    .arg(TextContrast::relativeLuminance(background), 0, 'f', 2));
            readings.append(TextContrast::readWindow(*shown.target, image, shown.paintedTexts(), shown.edges));
            for (const PaintedText& text : shown.smallTexts())
                readings.append(mainStrokes(*shown.target, text, image));
            ++page;
        } while (page < 8 && shown.nextPage());
        const QList<TextContrast::Reading> settled = TextContrast::settle(readings);
        if (settled.isEmpty())
            problems.append(u"no text found"_s);
        for (const QString& text : shown.mustRead)
            if (std::none_of(settled.cbegin(), settled.cend(),
                             [&](const TextContrast::Reading& reading) { return reading.what.contains(text); }))
                problems.append(text + u": never read"_s);
        problems.append(TextContrast::shortfalls(settled, dark));
        return problems;
    }

    QPalette lightPalette;
    std::unique_ptr<SettingsPortalProcess> portal;
};

// Every surface × each desktop state × {opened in it, open while the desktop switches to it}: its
// background has the scheme's lightness, each text reads at 4.5:1 and each glyph at 3:1 against
// what is behind it.
TEST_F(AppearanceTable, EveryTextReadsInEverySchemeOpenedOrSwitchedLive)
{
    for (const DesktopState* state : {&lightDesktop, &darkDesktop, &qtDarkPortalLight, &qtDarkPortalDark}) {
        for (const bool live : {false, true}) {
            for (const Surface& surface : surfaces()) {
                const QString caseName = QString::fromLatin1(surface.name) + u"-"_s + QString::fromLatin1(state->name)
                                         + (live ? u"-switched"_s : u"-opened"_s);
                SCOPED_TRACE(caseName.toStdString());
                become(live ? opposite(*state) : *state);
                if (HasFatalFailure())
                    return;
                World world;
                std::unique_ptr<Shown> shown = surface.open(world);
                ASSERT_TRUE(shown && shown->target) << "could not open";
                if (live) {
                    become(*state);
                    if (HasFatalFailure())
                        return;
                    if (surface.transient) {
                        // It goes on the switch; the next one comes up in the new scheme.
                        QToolTip::hideText();
                        shown.reset();
                        // A tip still on screen would be reused for the next one.
                        ASSERT_TRUE(QTest::qWaitFor(
                            [] {
                                const QWidgetList windows = QApplication::topLevelWidgets();
                                return std::none_of(windows.cbegin(), windows.cend(),
                                                    [](const QWidget* w) { return w->inherits("QTipLabel"); });
                            },
                            60'000))
                            << "the tool tip stayed";
                        shown = surface.open(world);
                    }
                    ASSERT_TRUE(shown && shown->target) << "closed by the switch";
                }
                const QStringList problems = check(*shown, caseName, state->dark);
                EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
                if (auto* menu = qobject_cast<QMenu*>(shown->target.data()))
                    menu->close();
                QToolTip::hideText();
                shown.reset();
                QCoreApplication::processEvents();
            }
        }
    }
}

// Keyboard focus ------------------------------------------------------------------------------

// The ring around a focused control, read on the window as drawn: the most frequent colour of the
// band the ring takes just outside the control against the most frequent colour just outside that
// band, what the ring is seen against. No ring reads as the surroundings against themselves (1:1).
TextContrast::Reading focusRingReading(QWidget& window, QWidget& control, const QImage& image)
{
    TextContrast::Reading reading;
    reading.what = control.accessibleName().isEmpty() ? QString::fromLatin1(control.metaObject()->className())
                                                      : control.accessibleName();
    reading.what += u" focus ring"_s;
    reading.required = 3.0;
    reading.source = &control;
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QRect inWindow(control.mapTo(&window, QPoint()), control.size());
    const auto pixels = [&](const QRect& rect) {
        return QRect(QPoint(int(rect.left() * scale), int(rect.top() * scale)),
                     QPoint(int((rect.right() + 1) * scale) - 1, int((rect.bottom() + 1) * scale) - 1));
    };
    // The ring's band: the frame's margins just outside the control; the surroundings: the next four
    // pixels out. Corners are left out.
    const int margin = qMax(1, qMin(window.style()->pixelMetric(QStyle::PM_FocusFrameHMargin),
                                    window.style()->pixelMetric(QStyle::PM_FocusFrameVMargin)));
    QHash<QRgb, int> band;
    QHash<QRgb, int> around;
    const QRect visible = window.rect();
    const QRect ringOuter = pixels(inWindow.adjusted(-margin, -margin, margin, margin));
    const QRect ringInner = pixels(inWindow);
    const QRect aroundOuter = pixels(inWindow.adjusted(-margin - 4, -margin - 4, margin + 4, margin + 4));
    const QRect corners = pixels(inWindow.adjusted(6, 6, -6, -6));
    const QRect area = aroundOuter & pixels(visible);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool alongAnEdge =
                (x >= corners.left() && x <= corners.right()) || (y >= corners.top() && y <= corners.bottom());
            if (!alongAnEdge || ringInner.contains(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            ++(ringOuter.contains(x, y) ? band : around)[pixel];
        }
    reading.found = !band.isEmpty() && !around.isEmpty();
    reading.partial = aroundOuter != area;
    if (!reading.found)
        return reading;
    reading.ink = TextContrast::mostFrequent(band);
    reading.background = TextContrast::mostFrequent(around);
    reading.ratio = TextContrast::contrastRatio(reading.ink, reading.background);
    return reading;
}

// The ring a control draws inside itself, on its current row (the settings' sidebar): the pixel that
// stands out most from the row's most frequent colour in the row's top and bottom bands, four pixels
// deep, where its symbol and text never reach. No ring reads as the row against itself (1:1).
TextContrast::Reading ownRingReading(QWidget& window, QAbstractItemView& view, const QImage& image)
{
    TextContrast::Reading reading;
    reading.what = QString::fromLatin1(view.metaObject()->className()) + u" focus ring on its current row"_s;
    reading.required = 3.0;
    reading.source = &view;
    const QRect row = view.visualRect(view.currentIndex());
    if (row.height() < 12 || row.width() < 16)
        return reading;
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QRect inWindow(view.viewport()->mapTo(&window, row.topLeft()), row.size());
    const QRect pixels =
        QRect(QPoint(int(inWindow.left() * scale), int(inWindow.top() * scale)),
              QPoint(int((inWindow.right() + 1) * scale) - 1, int((inWindow.bottom() + 1) * scale) - 1))
        & image.rect();
    const QColor background = TextContrast::dominantColor(image, pixels);
    const int deep = int(4 * scale);
    const int corner = int(6 * scale);
    double best = 1;
    QColor ink = background;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        if (y >= pixels.top() + deep && y <= pixels.bottom() - deep)
            continue;
        for (int x = pixels.left() + corner; x <= pixels.right() - corner; ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            if (const double ratio = TextContrast::contrastRatio(pixel, background); ratio > best) {
                best = ratio;
                ink = pixel;
            }
        }
    }
    reading.found = true;
    reading.ratio = best;
    reading.ink = ink;
    reading.background = background;
    return reading;
}

// Tabs through a window from its first control to where the focus comes round again; reads the ring
// around each control it reaches (inside it, for one that draws its own). Names each control read.
QList<TextContrast::Reading> tabThrough(QWidget& window, QStringList& reached)
{
    QList<TextContrast::Reading> readings;
    QList<QWidget*> seen;
    for (int step = 0; step < 120; ++step) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
        if (!test::runQueuedWork()) {
            ADD_FAILURE() << "the Tab key's work never ran";
            break;
        }
        focus = QApplication::focusWidget();
        if (!focus || focus->window() != &window)
            break;
        if (seen.contains(focus))
            break;
        seen.append(focus);
        reached.append(focus->accessibleName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                         : focus->accessibleName());
        const QImage image = window.grab().toImage();
        auto* ownRing = FocusRing::drawsOwnRing(focus) ? qobject_cast<QAbstractItemView*>(focus) : nullptr;
        readings.append(ownRing ? ownRingReading(window, *ownRing, image) : focusRingReading(window, *focus, image));
        if (readings.last().ratio < 3)
            test::saveScreenshot(image, u"appearance/focus-missing-"_s + readings.last().what);
    }
    return readings;
}

// Every control a Tab reaches, in each window that takes the keyboard and in each scheme, shows a
// ring at 3:1 against what surrounds it: the spin boxes of the Meetings pane too, which have no
// caret.
TEST_F(AppearanceTable, EveryControlShowsItsKeyboardFocusInEveryScheme)
{
    const struct {
        const char* name;
        Opener open;
        QStringList mustReach;
    } windows[] = {
        {"settings-meetings",
         [](World& w) { return settingsWindow(w, PreferencesSection::meetings); },
         {u"Show upcoming"_s, u"Show past"_s}},
        {"settings-calendars", [](World& w) { return settingsWindow(w, PreferencesSection::calendars); }, {}},
        {"settings-joining", [](World& w) { return settingsWindow(w, PreferencesSection::joining); }, {}},
        {"settings-general", [](World& w) { return settingsWindow(w, PreferencesSection::general); }, {}},
        {"about-window", [](World&) { return aboutWindow(); }, {}},
    };
    for (const DesktopState* state : {&lightDesktop, &darkDesktop, &qtDarkPortalLight, &qtDarkPortalDark}) {
        for (const auto& entry : windows) {
            const QString caseName =
                u"focus-"_s + QString::fromLatin1(entry.name) + u"-"_s + QString::fromLatin1(state->name);
            SCOPED_TRACE(caseName.toStdString());
            become(*state);
            if (HasFatalFailure())
                return;
            World world;
            std::unique_ptr<Shown> shown = entry.open(world);
            ASSERT_TRUE(shown && shown->target) << "could not open";
            QWidget* window = shown->target;
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QStringList reached;
            const QList<TextContrast::Reading> readings = tabThrough(*window, reached);
            test::saveScreenshot(window->grab().toImage(), u"appearance/"_s + caseName);
            EXPECT_GE(readings.size(), 2) << "the Tab key reached " << reached.join(u", "_s).toStdString();
            for (const QString& name : entry.mustReach)
                EXPECT_TRUE(reached.contains(name))
                    << name.toStdString() << " never had the focus; reached " << reached.join(u", "_s).toStdString();
            const QStringList problems = TextContrast::shortfalls(readings, state->dark);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
            shown.reset();
            QCoreApplication::processEvents();
        }
    }
}

// The pixels that change between two images of one window.
QList<QPoint> changedPixels(const QImage& before, const QImage& after)
{
    QList<QPoint> changed;
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed.append(QPoint(x, y));
    return changed;
}

// How close two sets of pixels come, in whole pixels along the nearer axis (0: they share one).
int nearestDistance(const QList<QPoint>& first, const QList<QPoint>& second)
{
    int nearest = std::numeric_limits<int>::max();
    for (const QPoint& a : first)
        for (const QPoint& b : second)
            nearest = std::min(nearest, std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
    return nearest;
}

QRect boundsOf(const QList<QPoint>& points)
{
    QRect bounds;
    for (const QPoint& point : points)
        bounds |= QRect(point, QSize(1, 1));
    return bounds;
}

// The settings' sidebar and the page beside it share a border: each shows the keyboard focus in
// pixels of its own, at least four pixels away from the other's, so that a user can tell which of
// the two has it. Read as what changes on screen when the focus comes to each by the keyboard, from
// the window with the focus in none of its controls.
TEST_F(AppearanceTable, TheSidebarAndThePageShowTheKeyboardFocusApart)
{
    for (const DesktopState* state : {&lightDesktop, &darkDesktop, &qtDarkPortalLight, &qtDarkPortalDark}) {
        const QString caseName = u"sidebar-and-page-focus-"_s + QString::fromLatin1(state->name);
        SCOPED_TRACE(caseName.toStdString());
        become(*state);
        if (HasFatalFailure())
            return;
        World world;
        std::unique_ptr<Shown> shown = settingsWindow(world, PreferencesSection::general);
        ASSERT_TRUE(shown && shown->target) << "could not open";
        QWidget* window = shown->target;
        auto* view = qobject_cast<PreferencesView*>(qobject_cast<AppWindow*>(window)->content());
        QWidget* sidebar = view->sidebar();
        QWidget* page = scrollAreaAround(view->pane(PreferencesSection::general));
        ASSERT_TRUE(page);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The window itself first: nothing in it shows the focus.
        window->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::runQueuedWork());
        ASSERT_EQ(QApplication::focusWidget(), window);
        const QImage unfocused = window->grab().toImage();
        QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(test::runQueuedWork());
        ASSERT_EQ(QApplication::focusWidget(), sidebar) << "the Tab key did not bring the focus to the sidebar";
        const QImage sidebarFocused = window->grab().toImage();
        QTest::keyClick(sidebar, Qt::Key_Tab);
        ASSERT_TRUE(test::runQueuedWork());
        ASSERT_EQ(QApplication::focusWidget(), page) << "the Tab key did not bring the focus to the page";
        const QImage pageFocused = window->grab().toImage();
        test::saveScreenshot(pageFocused, u"appearance/"_s + caseName + u"-page"_s);
        test::saveScreenshot(sidebarFocused, u"appearance/"_s + caseName + u"-sidebar"_s);

        const QList<QPoint> sidebarRing = changedPixels(unfocused, sidebarFocused);
        const QList<QPoint> pageRing = changedPixels(unfocused, pageFocused);
        EXPECT_FALSE(sidebarRing.isEmpty()) << "nothing shows that the sidebar has the keyboard";
        EXPECT_FALSE(pageRing.isEmpty()) << "nothing shows that the page has the keyboard";
        if (sidebarRing.isEmpty() || pageRing.isEmpty())
            continue;
        const QRect sidebarBounds = boundsOf(sidebarRing);
        const QRect pageBounds = boundsOf(pageRing);
        EXPECT_GE(nearestDistance(sidebarRing, pageRing), 4)
            << "the sidebar's focus shows in " << sidebarRing.size() << " pixels within (" << sidebarBounds.left()
            << "," << sidebarBounds.top() << ")-(" << sidebarBounds.right() << "," << sidebarBounds.bottom()
            << "), the page's in " << pageRing.size() << " pixels within (" << pageBounds.left() << ","
            << pageBounds.top() << ")-(" << pageBounds.right() << "," << pageBounds.bottom() << ")";
        shown.reset();
        QCoreApplication::processEvents();
    }
}

// Captions under a group --------------------------------------------------------------------------

// The captions below a group, on the window, and those inside one, on its base, read at 4.5:1 as
// drawn, in every scheme.
TEST_F(AppearanceTable, CaptionsReadInTheirMainStrokesBelowAGroupAndInsideIt)
{
    const struct {
        const char* name;
        PreferencesSection section;
    } panes[] = {{"general", PreferencesSection::general}, {"joining", PreferencesSection::joining}};
    for (const DesktopState* state : {&lightDesktop, &darkDesktop, &qtDarkPortalLight, &qtDarkPortalDark}) {
        for (const auto& pane : panes) {
            const QString caseName =
                u"captions-"_s + QString::fromLatin1(pane.name) + u"-"_s + QString::fromLatin1(state->name);
            SCOPED_TRACE(caseName.toStdString());
            become(*state);
            if (HasFatalFailure())
                return;
            World world;
            std::unique_ptr<Shown> shown = settingsWindow(world, pane.section);
            QList<QLabel*> captions;
            if (pane.section == PreferencesSection::general) {
                auto* general = paneOf<GeneralPane>(*shown);
                ASSERT_TRUE(general);
                captions.append(general->timeFooter());
            } else {
                auto* joining = paneOf<JoiningPane>(*shown);
                ASSERT_TRUE(joining);
                for (PreferencesFormSection* section : joining->findChildren<PreferencesFormSection*>())
                    if (section->footer()->isVisible())
                        captions.append(section->footer());
            }
            QCoreApplication::processEvents();
            QList<TextContrast::Reading> readings;
            do {
                QCoreApplication::processEvents();
                const QImage image = shown->target->grab().toImage();
                for (QLabel* caption : std::as_const(captions))
                    if (caption && caption->visibleRegion().boundingRect().size() == caption->size())
                        readings.append(mainStrokes(*shown->target, labelText(caption, u"caption"_s), image));
            } while (shown->nextPage());
            EXPECT_GE(readings.size(), pane.section == PreferencesSection::general ? 1 : 2)
                << "captions read: " << readings.size();
            const QStringList problems = TextContrast::shortfalls(TextContrast::settle(readings), state->dark);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
            shown.reset();
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
} // namespace vantory
