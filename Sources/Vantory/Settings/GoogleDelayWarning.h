#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace vantory {

class OnlineAccountsSettings;

// The yellow notice of the calendar-link sheet after a Google Calendar address checked: Google's
// feeds can take hours to change; adding the account to the system calendar is quicker. Its button
// opens the desktop's online-accounts settings and is hidden when the desktop has none.
class GoogleDelayWarning final : public QFrame {
    Q_OBJECT

public:
    explicit GoogleDelayWarning(OnlineAccountsSettings& accounts, QWidget* parent = nullptr);

    // The warning's sentence without markup, as the link rows' tooltip shows it.
    static QString text();

    QLabel* label() const { return label_; }
    QPushButton* openButton() const { return open_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showSymbol();

    QLabel* symbol_;
    QLabel* label_;
    QPushButton* open_;
};

} // namespace vantory
