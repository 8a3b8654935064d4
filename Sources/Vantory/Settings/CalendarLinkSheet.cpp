#include "Vantory/Settings/CalendarLinkSheet.h"

#include "SharedCore/WhiteSpace.h"
#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarLinkCheckResult.h"
#include "Vantory/Settings/CalendarLinkHelp.h"
#include "Vantory/Settings/GoogleDelayWarning.h"
#include "Vantory/Settings/MiddleElidedLabel.h"
#include "Vantory/Settings/SettingsViewStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

using namespace SettingsViewStyle;
using Kind = CalendarLinkSheetPhase::Kind;

namespace {

constexpr int sheetWidth = 500;
constexpr int maximumScrollHeight = 560;
// Between the sheet's parts, and between its buttons.
constexpr int gap = 14;

void showText(QLineEdit& field, const QString& text)
{
    // Setting the same text again would move the cursor while the user types.
    if (field.text() != text)
        field.setText(text);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = wrappingLabel(text, parent);
    label->setFont(SettingsViewStyle::caption(*parent));
    setSecondary(*label);
    return label;
}

} // namespace

CalendarLinkSheet::CalendarLinkSheet(CalendarLinkSheetModel* model, SavedLinkIDs savedLinkIDs,
                                     CalendarLinkSheetModel::ConfirmCallback onConfirm, std::function<void()> onCancel,
                                     bool helpExpanded, OnlineAccountsSettings& accounts, QWidget* parent)
    : QDialog(parent),
      model_(model),
      savedLinkIDs_(std::move(savedLinkIDs)),
      onConfirm_(std::move(onConfirm)),
      onCancel_(std::move(onCancel)),
      isHelpExpanded_(helpExpanded)
{
    model_->setParent(this);
    const bool adding = model_->isAdding();
    setWindowModality(Qt::WindowModal);
    setWindowTitle(adding ? tr("Add Calendar Link") : tr("Edit Calendar Link"));

    // Qt lays the focus ring of a control in the scroll area into the area's view, which cuts off
    // what lies outside it: the content keeps the ring's room below its last control, taken from the
    // gap above the buttons so that nothing moves.
    const int ringRoom = qBound(0, style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this), gap);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(gap - ringRoom);

    content_ = new QWidget;
    auto* content = new QVBoxLayout(content_);
    content->setContentsMargins(20, 20, 20, ringRoom);
    content->setSpacing(gap);
    title_ = plainLabel(windowTitle(), content_);
    title_->setFont(headline(*this));
    content->addWidget(title_);

    if (adding) {
        content->addWidget(makeLinkField());
        checkResult_ = new CalendarLinkCheckResult(content_);
        content->addWidget(checkResult_);
        content->addWidget(makeNameAndColor());
        content->addWidget(makeEmailField());
        content->addWidget(makeHelp(accounts));
    } else {
        content->addWidget(makeNameAndColor());
        content->addWidget(makeEmailField());
        content->addWidget(makeReplaceLink());
        needsAccessNotice_ =
            makeNotice(tr("Vantory couldn't read this link from the keyring: it may be locked, or access wasn't "
                          "allowed. Allow it when the system asks, or replace the link."));
        busyNotice_ = makeNotice(tr("The keyring is busy, so Vantory couldn't check that this link can update in the "
                                    "background. Reopen it to try again."));
        reStoreNotice_ = makeNotice({});
        for (QLabel* notice : {needsAccessNotice_, busyNotice_, reStoreNotice_})
            content->addWidget(notice);
    }
    googleWarning_ = new GoogleDelayWarning(accounts, content_);
    content->addWidget(googleWarning_);
    confirmError_ = wrappingLabel({}, content_);
    confirmError_->setObjectName(QStringLiteral("confirmError"));
    confirmError_->setFont(callout(*this));
    content->addWidget(confirmError_);
    content->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    // Wrapped lines settle when the layout runs: fit the height again then.
    content_->installEventFilter(this);
    outer->addWidget(scroll_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 0, 20, 20);
    actions->setSpacing(gap);
    actions->addStretch(1);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &CalendarLinkSheet::cancelAction);
    actions->addWidget(cancelButton_);
    primaryButton_ = new QPushButton(this);
    primaryButton_->setDefault(true);
    connect(primaryButton_, &QPushButton::clicked, this, &CalendarLinkSheet::primaryAction);
    actions->addWidget(primaryButton_);
    outer->addLayout(actions);

    connect(model_, &CalendarLinkSheetModel::changed, this, &CalendarLinkSheet::refresh);
    refresh();
}

CalendarLinkSheet::~CalendarLinkSheet()
{
    if (model_) {
        model_->setClosed(true);
        model_->stopLoadingCurrentLink();
    }
}

QWidget* CalendarLinkSheet::makeLinkField()
{
    auto* box = new QWidget(content_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    urlField_ = new QLineEdit(box);
    urlField_->setObjectName(QStringLiteral("calendarLink"));
    urlField_->setAccessibleName(tr("Calendar link"));
    urlField_->setPlaceholderText(tr("https:// or webcal:// link"));
    urlField_->installEventFilter(this);
    connect(urlField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setUrlText(text); });
    layout->addWidget(urlField_);
    layout->addWidget(
        caption(tr("Vantory keeps the link in your keyring. Once it's added, Vantory shows only its address."), box));
    return box;
}

QWidget* CalendarLinkSheet::makeNameAndColor()
{
    nameAndColor_ = new QWidget(content_);
    auto* layout = new QHBoxLayout(nameAndColor_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    colorControl_ = new CalendarColorControl(
        model_->colorHex(), model_->name(), false,
        [this](const std::optional<QString>& hex) {
            // No reset is offered here.
            if (!hex || !model_)
                return;
            model_->setColorHex(*hex);
            model_->setColorChosenByUser(true);
        },
        nameAndColor_);
    layout->addWidget(colorControl_);
    nameField_ = new QLineEdit(nameAndColor_);
    nameField_->setObjectName(QStringLiteral("name"));
    nameField_->setAccessibleName(tr("Name"));
    nameField_->setPlaceholderText(tr("Calendar name"));
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setName(text); });
    layout->addWidget(nameField_, 1);
    return nameAndColor_;
}

QWidget* CalendarLinkSheet::makeEmailField()
{
    emailBox_ = new QWidget(content_);
    auto* layout = new QVBoxLayout(emailBox_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    emailField_ = new QLineEdit(emailBox_);
    emailField_->setObjectName(QStringLiteral("ownerEmail"));
    emailField_->setAccessibleName(tr("Your email address"));
    emailField_->setPlaceholderText(tr("Your email address"));
    connect(emailField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setOwnerEmail(text); });
    layout->addWidget(emailField_);
    layout->addWidget(caption(
        tr("Tells Vantory which attendee is you, for your responses and the meetings you organize."), emailBox_));
    return emailBox_;
}

QWidget* CalendarLinkSheet::makeHelp(OnlineAccountsSettings& accounts)
{
    auto* box = new QWidget(content_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    helpToggle_ = new QToolButton(box);
    helpToggle_->setText(tr("Where do I find my link?"));
    helpToggle_->setCheckable(true);
    helpToggle_->setAutoRaise(true);
    helpToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(helpToggle_, &QToolButton::toggled, this, &CalendarLinkSheet::setHelpExpanded);
    layout->addWidget(helpToggle_, 0, Qt::AlignLeft);
    help_ = new CalendarLinkHelp(accounts, box);
    connect(help_, &CalendarLinkHelp::providerChanged, this, &CalendarLinkSheet::fitHeight);
    layout->addWidget(help_);
    return box;
}

QWidget* CalendarLinkSheet::makeReplaceLink()
{
    auto* box = new QWidget(content_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->addWidget(plainLabel(tr("Link"), box));
    currentLink_ = new MiddleElidedLabel(box);
    setSecondary(*currentLink_);
    row->addWidget(currentLink_, 1);
    replaceButton_ = new QPushButton(tr("Replace link…"), box);
    replaceButton_->setAutoDefault(false);
    connect(replaceButton_, &QPushButton::clicked, this, [this] {
        // Stays open for the rest of the sheet's life.
        isReplacingLink_ = true;
        refresh();
        urlField_->setFocus();
    });
    row->addWidget(replaceButton_);
    layout->addLayout(row);

    newLinkBox_ = new QWidget(box);
    auto* newLink = new QVBoxLayout(newLinkBox_);
    newLink->setContentsMargins(0, 0, 0, 0);
    newLink->setSpacing(6);
    auto* fieldRow = new QHBoxLayout;
    urlField_ = new QLineEdit(newLinkBox_);
    urlField_->setObjectName(QStringLiteral("newLink"));
    urlField_->setAccessibleName(tr("New link"));
    urlField_->setPlaceholderText(tr("Paste the new https:// or webcal:// link"));
    urlField_->installEventFilter(this);
    connect(urlField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setUrlText(text); });
    fieldRow->addWidget(urlField_, 1);
    checkButton_ = new QPushButton(tr("Check"), newLinkBox_);
    checkButton_->setAutoDefault(false);
    connect(checkButton_, &QPushButton::clicked, this, &CalendarLinkSheet::startCheck);
    fieldRow->addWidget(checkButton_);
    newLink->addLayout(fieldRow);
    checkResult_ = new CalendarLinkCheckResult(newLinkBox_);
    newLink->addWidget(checkResult_);
    layout->addWidget(newLinkBox_);
    return box;
}

QLabel* CalendarLinkSheet::makeNotice(const QString& text)
{
    return caption(text, content_);
}

bool CalendarLinkSheet::primaryEnabled(const CalendarLinkSheetModel& model)
{
    if (model.phase().is(Kind::checking) || model.isBusy() || model.isCancelled())
        return false;
    if (!model.isAdding() || model.canConfirm())
        return model.canConfirm();
    return !WhiteSpace::trimmedWhitespaceAndNewlines(model.urlText()).isEmpty();
}

QString CalendarLinkSheet::primaryLabel(const CalendarLinkSheetModel& model)
{
    if (!model.isAdding())
        return tr("Save");
    return model.canConfirm() ? tr("Add Calendar") : tr("Add");
}

bool CalendarLinkSheet::checkEnabled(const CalendarLinkSheetModel& model)
{
    return !model.urlText().isEmpty() && !model.phase().is(Kind::checking) && !model.isBusy();
}

void CalendarLinkSheet::primaryAction()
{
    // Return in the address field comes here too, and that field is not disabled with the button.
    if (!model_ || !primaryEnabled(*model_))
        return;
    if (model_->canConfirm()) {
        // The model shows what follows (busy, the error); the window closes the sheet on success.
        auto saving = model_->confirmAndSave(onConfirm_);
        Q_UNUSED(saving);
        return;
    }
    auto checking = model_->check();
    Q_UNUSED(checking);
}

void CalendarLinkSheet::startCheck()
{
    if (!model_)
        return;
    auto checking = model_->check();
    Q_UNUSED(checking);
}

void CalendarLinkSheet::cancelAction()
{
    if (!model_ || model_->isBusy())
        return;
    QPointer<CalendarLinkSheet> self(this);
    auto cancelling = model_->cancel(savedLinkIDs_ ? savedLinkIDs_() : QSet<Uuid>{}, [self, onCancel = onCancel_] {
        if (onCancel)
            onCancel();
        if (self)
            self->dismiss();
    });
    Q_UNUSED(cancelling);
}

void CalendarLinkSheet::dismiss()
{
    if (model_)
        model_->setClosed(true);
    closing_ = true;
    done(QDialog::Rejected);
}

void CalendarLinkSheet::setHelpExpanded(bool expanded)
{
    isHelpExpanded_ = expanded;
    refresh();
}

void CalendarLinkSheet::reject()
{
    // Escape: Cancel, unless a keyring write or a save runs.
    if (closing_)
        return QDialog::reject();
    cancelAction();
}

void CalendarLinkSheet::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    cancelAction();
}

void CalendarLinkSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || !model_)
        return;
    if (model_->isAdding()) {
        // What the user types at once goes into the link field.
        urlField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The saved link's address is read once each time the edit sheet is shown.
    auto loading = model_->loadCurrentLink();
    Q_UNUSED(loading);
}

void CalendarLinkSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous() || !model_)
        return;
    model_->setClosed(true);
    model_->stopLoadingCurrentLink();
}

void CalendarLinkSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && model_) {
        recolorSecondary(*this);
        refresh();
    }
}

bool CalendarLinkSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        fitHeight();
    if (watched == urlField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here, so the dialog's default button does not act a second time.
            if (model_ && model_->isAdding())
                primaryAction();
            else
                startCheck();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CalendarLinkSheet::refresh()
{
    if (!model_)
        return;
    const CalendarLinkSheetModel& model = *model_;
    const bool adding = model.isAdding();
    const bool busy = model.isBusy();

    showText(*urlField_, model.urlText());
    urlField_->setEnabled(!busy);
    checkResult_->setPhase(model.phase());
    showText(*nameField_, model.name());
    showText(*emailField_, model.ownerEmail());
    colorControl_->setColorHex(model.colorHex());
    colorControl_->setCalendarName(model.name());

    if (adding) {
        // Name, colour and e-mail belong to a checked address.
        const bool checked = model.phase().is(Kind::checked);
        nameAndColor_->setVisible(checked);
        emailBox_->setVisible(checked);
        helpToggle_->setChecked(isHelpExpanded_);
        helpToggle_->setArrowType(isHelpExpanded_ ? Qt::DownArrow : Qt::RightArrow);
        help_->setVisible(isHelpExpanded_);
    } else {
        currentLink_->setFullText(model.currentLinkLabel());
        replaceButton_->setVisible(!isReplacingLink_);
        newLinkBox_->setVisible(isReplacingLink_);
        checkButton_->setEnabled(checkEnabled(model));
        needsAccessNotice_->setVisible(model.currentLinkNeedsAccess());
        busyNotice_->setVisible(model.backgroundCheckBusy());
        reStoreNotice_->setText(model.reStoreFailure().value_or(QString()));
        reStoreNotice_->setVisible(model.reStoreFailure().has_value());
    }
    googleWarning_->setVisible(model.showsGoogleWarning());
    confirmError_->setText(model.confirmError().value_or(QString()));
    confirmError_->setVisible(model.confirmError().has_value());

    setTextColor(*confirmError_, red(*this));

    cancelButton_->setEnabled(!busy);
    primaryButton_->setText(primaryLabel(model));
    const bool primaryHadFocus = primaryButton_->hasFocus();
    primaryButton_->setEnabled(primaryEnabled(model));
    // Qt hands the focus of the disabled Add on as by Tab, and the link field then selects the whole
    // address: the next key typed would replace it.
    if (primaryHadFocus && urlField_->hasFocus())
        urlField_->deselect();
    fitHeight();
}

void CalendarLinkSheet::fitHeight()
{
    // As tall as the content, up to the limit; longer content scrolls and the buttons stay. Parts
    // were just shown or hidden: the layouts' remembered heights are stale until invalidated.
    for (QLayout* layout : content_->findChildren<QLayout*>())
        layout->invalidate();
    const auto heightAt = [this](int width) {
        const int height = content_->heightForWidth(width);
        return height < 0 ? content_->sizeHint().height() : height;
    };
    // The scroll bar is there exactly when the content is too tall: left to itself, a scroll bar
    // shown for a moment would narrow the content, lengthen its lines and so keep itself shown.
    int contentHeight = heightAt(sheetWidth);
    const bool scrolls = contentHeight > maximumScrollHeight;
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The area takes the focus only while the keys have something to scroll: its ring would lie on the
    // sheet's edges, where only a bare line of it shows, under the content. Without it, Tab and the
    // focus Qt hands on from a disabled Add go round to the link field.
    scroll_->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    if (scrolls)
        contentHeight = heightAt(sheetWidth - scroll_->verticalScrollBar()->sizeHint().width());
    // The scroll area would take the content's minimum at its narrowest, where wrapped lines are
    // many, and scroll for nothing.
    content_->setMinimumHeight(contentHeight);
    scroll_->setFixedHeight(qMin(contentHeight, maximumScrollHeight));
    setFixedSize(sheetWidth, layout()->sizeHint().height());
}

} // namespace vantory
