#pragma once

#include "Vantory/Settings/CalendarLinkProvider.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;

namespace vantory {

class OnlineAccountsSettings;

// "Where do I find my link?": the user picks a calendar service and reads where it keeps a
// calendar's private subscription address. Google first suggests adding the account to the
// desktop's online accounts instead (the button is hidden when the desktop has no such settings).
// Every new help starts at Google; the choice is not kept.
class CalendarLinkHelp final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarLinkHelp(OnlineAccountsSettings& accounts, QWidget* parent = nullptr);

    CalendarLinkProvider provider() const { return provider_; }
    void setProvider(CalendarLinkProvider provider);

    QAbstractButton* segment(CalendarLinkProvider provider) const;
    QLabel* titleLabel() const { return title_; }
    QWidget* googleNote() const { return googleNote_; }
    QPushButton* openAccountsButton() const { return openAccounts_; }
    QLabel* outlookNote() const { return outlookNote_; }
    // Each shown step: its number ("1.", empty for a lone step) and its text.
    QList<std::pair<QString, QString>> shownSteps() const;

Q_SIGNALS:
    void providerChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSteps();
    void recolor();

    CalendarLinkProvider provider_ = CalendarLinkProvider::google;
    QButtonGroup* segments_;
    QLabel* title_;
    QWidget* googleNote_;
    QPushButton* openAccounts_;
    QWidget* stepsBox_;
    QGridLayout* steps_;
    QList<std::pair<QLabel*, QLabel*>> stepLabels_;
    QLabel* outlookNote_;
    QLabel* lock_;
};

} // namespace vantory
