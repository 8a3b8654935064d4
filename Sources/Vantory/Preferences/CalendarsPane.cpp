/*
 * Builds the calendars form once and from then on mirrors the controller's state in it. The
 * constructor makes the sections, connects the controller's change signals to the show methods and
 * calls each of those once; the sections must come first, because the show methods use their
 * widgets. Input takes the opposite way: handlers only tell the controller, and the pane redraws
 * when its signals arrive. Where a show method sets a check box or the pattern text, it blocks
 * that widget's signals, so that showing a value does not count as an edit.
 */
#include "Vantory/Preferences/CalendarsPane.h"

#include "SettingsCore/Preferences/SettingsValueText.h"
#include "Vantory/Components/PaletteSymbolIcon.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/WrappingCheckBox.h"
#include "Vantory/Settings/ActivitySpinner.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

// A label left to guess its format would read markup in a text as rich text; as plain text, "<b>"
// appears as typed.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Dimmed text in a smaller font that wraps over as many lines as it needs.
QLabel* secondaryLabel(const QString& text, qreal scale, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    // Relative to the label's own size: at a scale of 0.85 a 10 point font becomes 8.5 points.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The title-pattern editor in its rounded outline, both drawn in roles of its palette when painted,
// so they follow a switch of scheme: a style sheet keeps the colours of the palette it was set on.
class PatternEditor final : public QPlainTextEdit {
public:
    explicit PatternEditor(QWidget* parent) : QPlainTextEdit(parent)
    {
        // The base class must not draw a frame of its own, since `event` paints the rounded
        // outline.
        setFrameShape(QFrame::NoFrame);
        // No pattern has a use for a tab character: Tab and Shift+Tab move between controls, as
        // everywhere else in the window.
        setTabChangesFocus(true);
        // The text's page sits inside the outline's rounded corners.
        constexpr int inset = 3;
        // Keeps the viewport, which paints over this widget, away from the edge where the outline
        // is drawn.
        setViewportMargins(inset, inset, inset, inset);
    }

protected:
    // Only the paint event of the outer widget is taken over. The text itself is painted by the
    // viewport, and all other events go on to the base class.
    bool event(QEvent* event) override
    {
        // A scroll area paints its own face here; paintEvent paints the text's page.
        if (event->type() != QEvent::Paint)
            return QPlainTextEdit::event(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Its fill is the group's own colour: the outline alone shows where the box is.
        painter.setPen(QPen(SchemePalette::edge(palette()), 1));
        painter.setBrush(palette().color(QPalette::Base));
        // A one pixel pen is centred on its path, so the path is moved in by half a pixel. For a
        // box 54 high it runs from 0.5 to 53.5, and the line fills whole pixel rows instead of
        // being cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        return true;
    }
};

} // namespace

// Picks the title and explanation shown in place of an empty calendar list. Only `granted` has a
// title of its own, because there access is not what is missing.
CalendarsPane::EmptyListText CalendarsPane::emptyListText(CalendarAccess access)
{
    const QString noAccess = QStringLiteral("No calendar access");
    switch (access) {
    case CalendarAccess::notDetermined:
        return {noAccess, QStringLiteral("Vantory hasn't been given calendar access yet. Use refresh to ask again.")};
    case CalendarAccess::requesting:
        return {noAccess, QStringLiteral("Waiting for the desktop's calendar service to answer.")};
    case CalendarAccess::granted:
        return {QStringLiteral("No calendars loaded"),
                QStringLiteral("Calendar access is granted, but the desktop's calendar service has no calendars "
                               "yet. Use refresh once your calendar accounts are set up.")};
    case CalendarAccess::writeOnly:
        return {noAccess, QStringLiteral("Vantory can only add events, not read them. Allow full access in Settings > "
                                         "Privacy & Security > Calendars, then refresh.")};
    case CalendarAccess::denied:
        return {noAccess, QStringLiteral("Calendar access is turned off for Vantory. Turn it on in Settings > "
                                         "Privacy & Security > Calendars, then refresh.")};
    case CalendarAccess::restricted:
        return {noAccess, restrictedAccessExplanation()};
    }
    // The switch has no default, so a compiler can warn about a new enumerator that has no case.
    // This return covers a value outside the enumeration's names.
    return {noAccess, QString()};
}

const QList<CalendarsPane::IncludeToggle>& CalendarsPane::includeToggles()
{
    // Each entry ties a label to a member of the calendar settings, and both `makeIncludeSection`
    // and `showDraft` work from this list. A new entry thus gets its check box, its edit and its
    // display without further code. The order is that of the boxes on screen, and the list is
    // built once and lives until the program ends.
    static const QList<IncludeToggle> toggles{
        {QStringLiteral("Tentative events"), &CalendarSettings::includeTentativeEvents},
        {QStringLiteral("Invitations I haven't answered"), &CalendarSettings::includePendingEvents},
        {QStringLiteral("Declined events"), &CalendarSettings::includeDeclinedEvents},
        {QStringLiteral("Events without a meeting link"), &CalendarSettings::includeEventsWithoutLinks},
        {QStringLiteral("All-day events"), &CalendarSettings::includeAllDayEvents},
        {QStringLiteral("Show each meeting once when it appears in more than one calendar"),
         &CalendarSettings::mergeDuplicateEvents},
    };
    return toggles;
}

CalendarsPane::CalendarsPane(PreferencesController& controller, CalendarLinkSheetFeedStore* sheetStore, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      sheetStore_(sheetStore)
{
    QVBoxLayout* form = makePreferencesForm(this);
    form->addWidget(makeCalendarsSection());
    form->addWidget(makeLinksSection());
    form->addWidget(makeIncludeSection());
    form->addWidget(makeHiddenMeetingsSection());
    form->addStretch(1);

    connect(&controller_, &PreferencesController::calendarListChanged, this, &CalendarsPane::showCalendarList);
    connect(&controller_, &PreferencesController::draftChanged, this, &CalendarsPane::showDraft);
    connect(&controller_, &PreferencesController::ignoredPatternsDraftChanged, this, &CalendarsPane::showPatterns);
    // The signal carries the group that changed; this pane has only the hidden meetings to open or
    // close.
    connect(&controller_, &PreferencesController::disclosureChanged, this, [this](PreferencesDisclosure group) {
        if (group == PreferencesDisclosure::hiddenMeetings)
            showDisclosure();
    });
    // The signals tell of later changes only, so the present state is shown once by hand.
    showCalendarList();
    showDraft();
    showPatterns();
    showDisclosure();
}

PreferencesFormSection* CalendarsPane::makeCalendarsSection()
{
    auto* section = new PreferencesFormSection(QStringLiteral("Calendars"), this);
    loading_ = new ActivitySpinner(section);
    loading_->setAccessibleName(QStringLiteral("Loading calendars"));
    section->header()->addWidget(loading_, 0, Qt::AlignVCenter);
    refreshButton_ = new QToolButton(section);
    refreshButton_->setAutoRaise(true);
    PaletteSymbolIcon::set(refreshButton_, QStringLiteral("arrow.clockwise"), QPalette::WindowText, 14);
    refreshButton_->setToolTip(QStringLiteral("Refresh calendars"));
    refreshButton_->setAccessibleName(QStringLiteral("Refresh calendars"));
    // Connected straight to the controller: the spinner and the new list come back through
    // `showCalendarList`.
    connect(refreshButton_, &QToolButton::clicked, &controller_, &PreferencesController::reloadCalendars);
    section->header()->addWidget(refreshButton_);

    emptyList_ = new QWidget(section);
    auto* emptyLayout = new QVBoxLayout(emptyList_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(4);
    // Title and message start without text; `showCalendarList` fills them in when there is a
    // reason to show them.
    emptyTitle_ = plainLabel(QString(), emptyList_);
    emptyMessage_ = secondaryLabel(QString(), 0.92, emptyList_);
    emptyLayout->addWidget(emptyTitle_);
    emptyLayout->addWidget(emptyMessage_);
    section->addRow(emptyList_);

    // A container that stays for the pane's life, while the rows inside it are replaced whenever
    // the list of sources changes.
    auto* sources = new QWidget(section);
    sourcesLayout_ = new QVBoxLayout(sources);
    sourcesLayout_->setContentsMargins(0, 0, 0, 0);
    sourcesLayout_->setSpacing(10);
    section->addRow(sources);
    return section;
}

PreferencesFormSection* CalendarsPane::makeLinksSection()
{
    auto* section = new PreferencesFormSection(QStringLiteral("Calendar links"), this);
    linkRows_ = makeLinkRows();
    section->addRow(linkRows_);
    return section;
}

PreferencesFormSection* CalendarsPane::makeIncludeSection()
{
    auto* section = new PreferencesFormSection(QStringLiteral("Include"), this);
    for (const IncludeToggle& toggle : includeToggles()) {
        // Wrapped at the window's narrowest: the last one is a sentence.
        auto* box = new WrappingCheckBox(toggle.label, section);
        // Appended in the order of `includeToggles`, because `showDraft` pairs box and toggle by
        // index.
        includeBoxes_.append(box);
        section->addRow(box);
        // The member pointer is copied into the handler, so each box writes its own setting.
        // `toggled` also fires when code sets the box, which is why `showDraft` blocks it.
        connect(box, &QCheckBox::toggled, this, [this, field = toggle.field](bool on) {
            controller_.editDraft([&](VantorySettings& settings) { settings.calendars.*field = on; });
        });
    }
    return section;
}

PreferencesFormSection* CalendarsPane::makeHiddenMeetingsSection()
{
    auto* section = new PreferencesFormSection(QString(), this);
    hiddenToggle_ = new DisclosureButton(QString(), 10, section);
    // The click only asks the controller for the opposite state; the group opens or closes when
    // `disclosureChanged` arrives, so the controller stays the one place that knows it.
    connect(hiddenToggle_, &QToolButton::clicked, this, [this] {
        controller_.setDisclosed(PreferencesDisclosure::hiddenMeetings,
                                 !controller_.isDisclosed(PreferencesDisclosure::hiddenMeetings));
    });
    section->addRow(hiddenToggle_);

    hiddenContent_ = new QWidget(section);
    auto* content = new QVBoxLayout(hiddenContent_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(6);
    const QString editorTitle = QStringLiteral("Hide events whose title matches");
    content->addWidget(plainLabel(editorTitle, hiddenContent_));
    patternEditor_ = new PatternEditor(hiddenContent_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    patternEditor_->setFont(mono);
    patternEditor_->setFixedHeight(54);
    patternEditor_->setAccessibleName(editorTitle);
    // Each line is one pattern, and a long one wrapped over two rows would look like two patterns.
    // It scrolls sideways instead.
    patternEditor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Every change is passed on at once as the whole text. The signal also fires for
    // `setPlainText`, so `showPatterns` has to block it.
    connect(patternEditor_, &QPlainTextEdit::textChanged, this,
            [this] { controller_.editIgnoredPatterns(patternEditor_->toPlainText()); });
    content->addWidget(patternEditor_);
    content->addWidget(secondaryLabel(QStringLiteral("One pattern per line. Patterns are regular expressions and "
                                                     "ignore case. Example: ^Focus time$"),
                                      0.85, hiddenContent_));

    showAgainRow_ = new QWidget(hiddenContent_);
    auto* row = new QHBoxLayout(showAgainRow_);
    row->setContentsMargins(0, 4, 0, 0);
    hiddenCount_ = plainLabel(QString(), showAgainRow_);
    showAgainButton_ = new QPushButton(QStringLiteral("Show Again"), showAgainRow_);
    // Clears the meetings that were hidden one by one; the title patterns above stay in force.
    connect(showAgainButton_, &QPushButton::clicked, this,
            [this] { controller_.editDraft([](VantorySettings& settings) { settings.dismissedMeetingIDs.clear(); }); });
    row->addWidget(hiddenCount_, 1);
    row->addWidget(showAgainButton_);
    content->addWidget(showAgainRow_);
    section->addRow(hiddenContent_);
    return section;
}

QWidget* CalendarsPane::makeLinkRows()
{
    // The full rows need the feed store to work with. `showDraft` therefore tests
    // `calendarLinkRows_` before it passes settings on.
    if (sheetStore_) {
        CalendarLinkRows::Actions actions;
        // Changes to the calendar settings go into the draft through `editCalendars`; adding,
        // editing and removing a link are left to the controller, where the first two are requests
        // for a sheet.
        actions.edit = [this](const CalendarSettingsChange& change) { editCalendars(change); };
        actions.onAdd = [this] { controller_.setAddingCalendarLink(true); };
        actions.onEdit = [this](const CalendarLink& link) { controller_.setEditingCalendarLink(link); };
        actions.onRemove = [this](const CalendarLink& link) { controller_.removeCalendarLink(link); };
        calendarLinkRows_ =
            new CalendarLinkRows(*sheetStore_, controller_.services().calendarLinkSecrets, std::move(actions), this);
        // Settings and status request are handed over once here, since the signals report only
        // what changes afterwards.
        calendarLinkRows_->setSettings(controller_.draft().calendars);
        calendarLinkRows_->setStatusRequest(controller_.calendarLinkStatusRequest());
        // The rows are the context object, so the connection ends with them and the handler cannot
        // run on rows already destroyed.
        connect(&controller_, &PreferencesController::calendarLinkStatusRequestChanged, calendarLinkRows_,
                [this] { calendarLinkRows_->setStatusRequest(controller_.calendarLinkStatusRequest()); });
        return calendarLinkRows_;
    }
    // Without a feed store the links cannot be checked or shown: only their add button.
    auto* add = new QPushButton(QStringLiteral("Add calendar link\u2026"));
    connect(add, &QPushButton::clicked, this, [this] { controller_.setAddingCalendarLink(true); });
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button was made without a parent; adding it to this layout makes `holder` its parent and
    // owner.
    layout->addWidget(add);
    layout->addStretch(1);
    return holder;
}

// Lets the source rows and link rows change the calendar part of the settings without seeing the
// rest. `change` is held by reference, so it has to run before `editDraft` returns.
void CalendarsPane::editCalendars(const CalendarSettingsChange& change)
{
    controller_.editDraft([&](VantorySettings& settings) { change(settings.calendars); });
}

void CalendarsPane::showCalendarList()
{
    const bool loading = controller_.isLoadingCalendars();
    const QList<CalendarSourceDescriptor>& sources = controller_.calendarSources();
    loading_->setVisible(loading);
    // While a load is running, an empty list says nothing yet, so the explanation waits until the
    // load is over.
    const bool empty = sources.isEmpty() && !loading;
    emptyList_->setVisible(empty);
    if (empty) {
        const EmptyListText text = emptyListText(controller_.calendarAccess());
        emptyTitle_->setText(text.title);
        emptyMessage_->setText(text.message);
    }
    // The signal also comes when only the loading state or the access changed. With the same
    // sources the existing rows stay, so they are not rebuilt each time a load starts or ends.
    if (sources == shownSources_)
        return;
    // A new list from a load: the rows of each source are made anew.
    for (QWidget* row : std::as_const(sourceRows_))
        delete row;
    // Emptied together with the deletion, because `showDraft` walks this list and must not meet a
    // deleted row.
    sourceRows_.clear();
    shownSources_ = sources;
    // Each source gets the ids of all calendars, not just its own.
    const QSet<QString> allIDs = controller_.allCalendarIDs();
    for (const CalendarSourceDescriptor& source : sources) {
        auto* rows = new CalendarSourceRows(
            source, allIDs, [this](const CalendarSettingsChange& change) { editCalendars(change); }, this);
        // New rows know nothing of the draft, and no `draftChanged` need follow a load, so they
        // get the settings right away.
        rows->setSettings(controller_.draft().calendars);
        sourcesLayout_->addWidget(rows);
        sourceRows_.append(rows);
    }
}

// Brings every control that depends on the draft up to date, whichever part of it changed. It also
// runs after the pane's own edits, so it must not cause new ones.
void CalendarsPane::showDraft()
{
    const VantorySettings& draft = controller_.draft();
    for (CalendarSourceRows* rows : std::as_const(sourceRows_))
        rows->setSettings(draft.calendars);
    if (calendarLinkRows_)
        calendarLinkRows_->setSettings(draft.calendars);
    for (qsizetype i = 0; i < includeBoxes_.size(); ++i) {
        // Without the blocker, `setChecked` would emit `toggled`, whose handler edits the draft
        // again while it is being shown.
        const QSignalBlocker blocker(includeBoxes_[i]);
        includeBoxes_[i]->setChecked(draft.calendars.*(includeToggles()[i].field));
    }
    const qint64 hidden = draft.dismissedMeetingIDs.size();
    hiddenToggle_->setText(
        SettingsValueText::hiddenMeetingsDisclosure(hidden, draft.calendars.ignoredTitlePatterns.size()));
    // Depends on the meetings hidden one by one alone. With none of those and two patterns, the
    // disclosure text is made from 0 and 2, and this row stays hidden.
    showAgainRow_->setVisible(hidden > 0);
    hiddenCount_->setText(SettingsValueText::hiddenMeetings(hidden));
}

void CalendarsPane::showPatterns()
{
    const QString& text = controller_.ignoredPatternsDraft();
    // Typing comes back here as the controller's draft text. Setting an equal text again would put
    // the cursor at the start and drop the undo history with each key.
    if (patternEditor_->toPlainText() == text)
        return;
    // A text set by code must not return to the controller as if it had been typed.
    const QSignalBlocker blocker(patternEditor_);
    patternEditor_->setPlainText(text);
}

// Sets the arrow and the content from one value, so the two cannot disagree.
void CalendarsPane::showDisclosure()
{
    const bool open = controller_.isDisclosed(PreferencesDisclosure::hiddenMeetings);
    hiddenToggle_->setOpen(open);
    hiddenContent_->setVisible(open);
}

} // namespace vantory
