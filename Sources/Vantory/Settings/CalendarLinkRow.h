#pragma once

#include "SettingsCore/Record/CalendarLink.h"
#include "Vantory/Settings/CalendarLinkRowStatus.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

namespace vantory {

class CalendarColorControl;
class ClampedLabel;

// One calendar link in the Calendars pane: its on/off checkbox, colour swatch, name and status
// line, a warning for Google Calendar feeds, and Edit and Remove. It shows what it is given and
// reports the user's actions; the link rows act on them.
class CalendarLinkRow final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarLinkRow(QWidget* parent = nullptr);

    void showLink(const CalendarLink& link, bool enabled, const QString& colorHex,
                  const CalendarLinkRowStatus::Line& status, bool isGoogle);
    const CalendarLink& link() const { return link_; }

    QCheckBox* checkBox() const { return checkBox_; }
    CalendarColorControl* colorControl() const { return color_; }
    ClampedLabel* nameLabel() const { return name_; }
    ClampedLabel* statusLabel() const { return status_; }
    bool statusIsError() const { return statusIsError_; }
    QLabel* googleWarning() const { return google_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }

Q_SIGNALS:
    void enabledToggled(bool enabled);
    void colorChosen(const QString& hex);
    void editRequested();
    void removeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbols();

    CalendarLink link_;
    bool statusIsError_ = false;
    QCheckBox* checkBox_;
    CalendarColorControl* color_;
    ClampedLabel* name_;
    ClampedLabel* status_;
    QLabel* google_;
    QToolButton* edit_;
    QToolButton* remove_;
};

} // namespace vantory
