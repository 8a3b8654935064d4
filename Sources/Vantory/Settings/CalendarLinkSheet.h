#pragma once

#include "SharedCore/Uuid.h"
#include "Vantory/Settings/CalendarLinkSheetModel.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vantory {

class CalendarColorControl;
class CalendarLinkCheckResult;
class CalendarLinkHelp;
class GoogleDelayWarning;
class MiddleElidedLabel;
class OnlineAccountsSettings;

// The window-modal sheet that adds a calendar link (paste, check, name and colour, save) or edits a
// saved one (name, colour, owner e-mail, "Replace link…"). A view over one CalendarLinkSheetModel,
// which it takes over (it becomes the model's parent): every field edits the model and every
// message is the model's.
//
// How the preferences window uses it:
//   auto* sheet = new CalendarLinkSheet(model, savedLinkIDs, onConfirm, onCancel, false,
//                                       OnlineAccountsSettings::system(), window);
//   sheet->setAttribute(Qt::WA_DeleteOnClose);
//   sheet->open();
// `onConfirm` saves the link (see CalendarLinkSheetModel::ConfirmCallback) and, on success, closes
// the sheet with `dismiss()`; `onCancel` runs after Cancel (the sheet then closes itself);
// `savedLinkIDs` gives the ids of the links saved in the settings when Cancel is pressed. The
// callbacks run from the model's work: close the sheet with `dismiss()` (or `deleteLater()`), never
// `delete` it inside them.
//
// Escape and the window's close button act as Cancel; while the model is busy (a keyring write or
// a save) nothing closes the sheet but `dismiss()`.
class CalendarLinkSheet final : public QDialog {
    Q_OBJECT

public:
    using SavedLinkIDs = std::function<QSet<Uuid>()>;

    CalendarLinkSheet(CalendarLinkSheetModel* model, SavedLinkIDs savedLinkIDs,
                      CalendarLinkSheetModel::ConfirmCallback onConfirm, std::function<void()> onCancel,
                      bool helpExpanded, OnlineAccountsSettings& accounts, QWidget* parent = nullptr);
    ~CalendarLinkSheet() override;

    CalendarLinkSheetModel& model() const { return *model_; }

    // Whether the primary button ("Add", "Add Calendar", "Save") can be pressed.
    static bool primaryEnabled(const CalendarLinkSheetModel& model);
    static QString primaryLabel(const CalendarLinkSheetModel& model);
    // Whether "Check" can be pressed: any character in the field (a space too), no check running.
    static bool checkEnabled(const CalendarLinkSheetModel& model);

    // The primary button: saves a checked link, else checks the address; nothing when disabled.
    void primaryAction();
    // Cancel: deletes an address stored for nothing, calls `onCancel`, closes the sheet.
    void cancelAction();
    // Closes the sheet whatever the model does; the model's work no longer acts on it.
    void dismiss();
    // Whether a keyring write or a save runs, which nothing but `dismiss()` interrupts.
    bool isBusy() const { return model_ && model_->isBusy(); }

    bool isReplacingLink() const { return isReplacingLink_; }
    bool isHelpExpanded() const { return isHelpExpanded_; }
    void setHelpExpanded(bool expanded);

    // The parts, for the window's tests and screenshots.
    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* urlField() const { return urlField_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* emailField() const { return emailField_; }
    CalendarColorControl* colorControl() const { return colorControl_; }
    CalendarLinkCheckResult* checkResult() const { return checkResult_; }
    QToolButton* helpToggle() const { return helpToggle_; }
    CalendarLinkHelp* help() const { return help_; }
    MiddleElidedLabel* currentLinkLabel() const { return currentLink_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    QPushButton* checkButton() const { return checkButton_; }
    GoogleDelayWarning* googleWarning() const { return googleWarning_; }
    QLabel* confirmErrorLabel() const { return confirmError_; }
    QList<QLabel*> editNotices() const { return {needsAccessNotice_, busyNotice_, reStoreNotice_}; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* primaryButton() const { return primaryButton_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeNameAndColor();
    QWidget* makeEmailField();
    QWidget* makeLinkField();
    QWidget* makeHelp(OnlineAccountsSettings& accounts);
    QWidget* makeReplaceLink();
    QLabel* makeNotice(const QString& text);
    void startCheck();
    // Shows the model: texts, visibility, enabling, colours; then fits the scroll area.
    void refresh();
    void fitHeight();

    QPointer<CalendarLinkSheetModel> model_;
    SavedLinkIDs savedLinkIDs_;
    CalendarLinkSheetModel::ConfirmCallback onConfirm_;
    std::function<void()> onCancel_;
    bool isReplacingLink_ = false;
    bool isHelpExpanded_ = false;
    bool closing_ = false;
    bool loadStarted_ = false;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* urlField_ = nullptr;
    QWidget* nameAndColor_ = nullptr;
    CalendarColorControl* colorControl_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QWidget* emailBox_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    CalendarLinkCheckResult* checkResult_ = nullptr;
    QToolButton* helpToggle_ = nullptr;
    CalendarLinkHelp* help_ = nullptr;
    MiddleElidedLabel* currentLink_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QWidget* newLinkBox_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QLabel* needsAccessNotice_ = nullptr;
    QLabel* busyNotice_ = nullptr;
    QLabel* reStoreNotice_ = nullptr;
    GoogleDelayWarning* googleWarning_ = nullptr;
    QLabel* confirmError_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
};

} // namespace vantory
