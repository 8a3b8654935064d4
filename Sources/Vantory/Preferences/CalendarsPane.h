#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "SettingsCore/Record/CalendarSettings.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Settings/CalendarLinkRows.h"
#include "Vantory/Settings/CalendarSettingsEdit.h"
#include "Vantory/Settings/CalendarSourceRows.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantory {

class DisclosureButton;
class PreferencesFormSection;

// The Calendars section of the preferences window: the system calendars by source (with a refresh
// and, while none are listed, what the calendar access says), the calendar links, the six kinds of
// events to include, and the meetings hidden from the list (title patterns and meetings hidden one
// by one). It owns no state: it shows the controller's draft and lists, and every change goes
// through the controller, which saves it. Calendars that come from links are never listed among
// the system calendars.
class CalendarsPane : public QWidget {
    Q_OBJECT

public:
    struct EmptyListText {
        QString title;
        QString message;
    };

    // One "Include" toggle: its label and the flag it edits.
    struct IncludeToggle {
        QString label;
        bool CalendarSettings::*field;
    };

    // `sheetStore` (the feed store as the calendar-link views see it) must outlive the pane; without
    // one the links show only their add button.
    explicit CalendarsPane(PreferencesController& controller, CalendarLinkSheetFeedStore* sheetStore = nullptr,
                           QWidget* parent = nullptr);

    // What the calendar list says while it is empty and no load runs, by calendar access.
    static EmptyListText emptyListText(CalendarAccess access);
    static const QList<IncludeToggle>& includeToggles();

    // The parts, for tests.
    QToolButton* refreshButton() const { return refreshButton_; }
    QWidget* loadingIndicator() const { return loading_; }
    QWidget* emptyList() const { return emptyList_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    QLabel* emptyMessage() const { return emptyMessage_; }
    // One widget per system calendar source shown, in order.
    const QList<CalendarSourceRows*>& sourceRows() const { return sourceRows_; }
    QWidget* linkRows() const { return linkRows_; }
    // The calendar links' rows; none without a feed store.
    CalendarLinkRows* calendarLinkRows() const { return calendarLinkRows_; }
    const QList<QCheckBox*>& includeBoxes() const { return includeBoxes_; }
    DisclosureButton* hiddenMeetingsToggle() const { return hiddenToggle_; }
    QWidget* hiddenMeetingsContent() const { return hiddenContent_; }
    QPlainTextEdit* patternEditor() const { return patternEditor_; }
    QWidget* showAgainRow() const { return showAgainRow_; }
    QLabel* hiddenCountLabel() const { return hiddenCount_; }
    QPushButton* showAgainButton() const { return showAgainButton_; }

private:
    PreferencesFormSection* makeCalendarsSection();
    PreferencesFormSection* makeLinksSection();
    PreferencesFormSection* makeIncludeSection();
    PreferencesFormSection* makeHiddenMeetingsSection();
    QWidget* makeLinkRows();
    void editCalendars(const CalendarSettingsChange& change);
    void showCalendarList();
    void showDraft();
    void showPatterns();
    void showDisclosure();

    PreferencesController& controller_;
    CalendarLinkSheetFeedStore* sheetStore_ = nullptr;
    CalendarLinkRows* calendarLinkRows_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* emptyList_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QVBoxLayout* sourcesLayout_ = nullptr;
    QList<CalendarSourceRows*> sourceRows_;
    QList<CalendarSourceDescriptor> shownSources_;
    QWidget* linkRows_ = nullptr;
    QList<QCheckBox*> includeBoxes_;
    DisclosureButton* hiddenToggle_ = nullptr;
    QWidget* hiddenContent_ = nullptr;
    QPlainTextEdit* patternEditor_ = nullptr;
    QWidget* showAgainRow_ = nullptr;
    QLabel* hiddenCount_ = nullptr;
    QPushButton* showAgainButton_ = nullptr;
};

} // namespace vantory
