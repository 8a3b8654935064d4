/*
 * Draws one shortcut row from its text, its recording state and the model's registration status,
 * and refresh brings the row in line whenever one of them changes. Recording works through an
 * event filter on the whole application: eventFilter hands key presses to handleKeyPress, which
 * turns them into an outcome and then edits, stops or beeps. Starting and stopping are paired by
 * startMonitor and stopMonitor, whose two flags let the ways out of recording overlap. Text comes
 * in through setText and leaves through textEdited.
 */
#include "Vantory/Preferences/ShortcutRecorder.h"

#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutIdentity.h"
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SettingsCore/Shortcuts/ShortcutRecordingOutcome.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "SharedCore/WhiteSpace.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Preferences/PreferenceRowStyle.h"
#include "Vantory/Preferences/ShortcutKeyEvent.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace vantory {

namespace {

constexpr int recordButtonMinimumWidth = 108;

// Qt reports the second press of a double click as MouseButtonDblClick and a press on the title
// bar as a non-client event, so both are listed beside the plain press. Buttons other than left
// and right do not end recording.
bool endsRecording(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return mouse.button() == Qt::LeftButton || mouse.button() == Qt::RightButton;
    }
    default:
        return false;
    }
}

} // namespace

// Members are initialised in the order the class declares them, so `problemRow_` must stay
// declared before the icon and label that take it as their parent.
ShortcutRecorder::ShortcutRecorder(HotkeyAction action, HotkeyRegistrationModel& hotkeys,
                                   KeyboardLayoutKeyLabel* keyboard, QWidget* parent)
    : QWidget(parent),
      action_(action),
      title_(displayName(action)),
      hotkeys_(&hotkeys),
      keyboard_(keyboard),
      removeButton_(new QToolButton(this)),
      recordButton_(new QPushButton(this)),
      problemRow_(new QWidget(this)),
      problemIcon_(new QLabel(problemRow_)),
      problemLabel_(new QLabel(problemRow_))
{
    auto* titleLabel = new QLabel(title_, this);
    titleLabel->setTextFormat(Qt::PlainText);

    removeButton_->setAutoRaise(true);
    // Reachable with Tab, but a click on it does not take the focus.
    removeButton_->setFocusPolicy(Qt::TabFocus);
    removeButton_->setToolTip(tr("Remove shortcut"));
    removeButton_->setAccessibleName(tr("Remove shortcut for %1").arg(title_));
    // The same path as Backspace while recording: an empty text is an edit like any other.
    connect(removeButton_, &QToolButton::clicked, this, [this] { edit(QString()); });

    // In a dialog, an auto-default button would be pressed by Return.
    recordButton_->setAutoDefault(false);
    recordButton_->setMinimumWidth(recordButtonMinimumWidth);
    recordButton_->setAccessibleName(title_);
    connect(recordButton_, &QPushButton::clicked, this, &ShortcutRecorder::startRecording);

    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    auto* problemLayout = new QHBoxLayout(problemRow_);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    problemLayout->setSpacing(4);
    problemLayout->addWidget(problemIcon_, 0, Qt::AlignTop);
    problemLayout->addWidget(problemLabel_, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(titleLabel);
    row->addStretch(1);
    row->addWidget(removeButton_);
    row->addWidget(recordButton_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(problemRow_);

    // The registration status can change while the text stays the same, so the problem line needs
    // this signal as well as the edits.
    connect(&hotkeys, &HotkeyRegistrationModel::registrationsChanged, this, &ShortcutRecorder::refresh);
    if (keyboard)
        connect(keyboard, &KeyboardLayoutKeyLabel::layoutChanged, this, &ShortcutRecorder::refresh);
    // Another window taking the focus, or another application, ends recording.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        // `focus` is null when no window of this application has the focus, which also differs
        // from the row's own window and so ends recording.
        if (recording_ && focus != window()->windowHandle())
            stopRecording();
    });
    refresh();
}

// Calls stopMonitor and not stopRecording, so the filter and the recorder count are given up
// without emitting recordingChanged or redrawing a row that is going away.
ShortcutRecorder::~ShortcutRecorder()
{
    stopMonitor();
}

// When the owner answers textEdited by setting the same text again, the comparison ends it here,
// because edit has stored the text before emitting. Recording is left as it is.
void ShortcutRecorder::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    refresh();
}

void ShortcutRecorder::startRecording()
{
    if (recording_ || !isEnabled())
        return;
    // Set before the filter goes in, as eventFilter ignores events while this is false. The signal
    // comes last, so listeners find the row already redrawn.
    recording_ = true;
    startMonitor();
    refresh();
    Q_EMIT recordingChanged(true);
}

void ShortcutRecorder::stopRecording()
{
    // Runs even when not recording; the flags make that a no-op. `recording_` must be cleared
    // before refresh, which reads it for the button's text and colour.
    stopMonitor();
    if (!recording_)
        return;
    recording_ = false;
    refresh();
    Q_EMIT recordingChanged(false);
}

void ShortcutRecorder::startMonitor()
{
    // Undoes an earlier start first, so the recorder count is never raised twice by one row.
    stopMonitor();
    if (hotkeys_) {
        hotkeys_->beginRecording();
        countRaised_ = true;
    }
    qApp->installEventFilter(this);
    filterInstalled_ = true;
}

// Each flag is cleared before its call, so a nested or repeated call finds nothing left to undo.
// If a recording ends by a key, the row is then hidden and later destroyed, this runs three times
// but lowers the count once. The model may be gone by then, in which case only the flag is
// cleared.
void ShortcutRecorder::stopMonitor()
{
    if (filterInstalled_) {
        filterInstalled_ = false;
        qApp->removeEventFilter(this);
    }
    if (countRaised_) {
        countRaised_ = false;
        if (hotkeys_)
            hotkeys_->endRecording();
    }
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!recording_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no shortcut of any window fires; the key press then comes here.
        event->accept();
        return true;
    // Returning true stops the press at the first object it is sent to. Key releases are not held
    // back: they take the default branch and go on.
    case QEvent::KeyPress:
        handleKeyPress(static_cast<const QKeyEvent&>(*event));
        return true;
    default:
        if (endsRecording(*event))
            stopRecording(); // and the press goes on to what was clicked
        return false;
    }
}

void ShortcutRecorder::handleKeyPress(const QKeyEvent& event)
{
    if (ShortcutKeyEvent::isModifierOnly(event.key()))
        return;
    // A key without a code becomes a rejection, so the user hears a beep and is not left without
    // an answer. Pressing Super and then Q gives nothing for the first press, and for the second
    // the code of "q" with `command`, recorded as "cmd+q".
    const std::optional<quint16> keyCode = ShortcutKeyEvent::keyCode(event, keyboard_);
    const ShortcutRecordingOutcome outcome =
        keyCode ? ShortcutRecordingOutcome::forKeyPress(*keyCode, ShortcutKeyEvent::modifiers(event.modifiers()))
                : ShortcutRecordingOutcome::reject();
    switch (outcome.kind()) {
    case ShortcutRecordingOutcome::Kind::record:
        // Stops before editing, so the recorder count is already lowered and isRecording is false
        // when textEdited reaches the owner.
        stopRecording();
        edit(outcome.text());
        return;
    case ShortcutRecordingOutcome::Kind::clear:
        stopRecording();
        edit(QString());
        return;
    case ShortcutRecordingOutcome::Kind::cancel:
        stopRecording();
        return;
    // Leaves recording on, so the next key press is another try.
    case ShortcutRecordingOutcome::Kind::reject:
        QApplication::beep();
        Q_EMIT keyRejected();
        return;
    }
}

// For changes made by the user only; the draft's text comes through setText. The text is stored
// and drawn before the signal, so a listener that reads text() gets the new one.
void ShortcutRecorder::edit(const QString& text)
{
    text_ = text;
    refresh();
    Q_EMIT textEdited(text);
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    // Qt sends the hide event to a visible child when its parent is hidden too, so recording also
    // ends when a container of the row disappears.
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRecording();
    // The icons and the children's palettes are made from the row's colours and would keep the old
    // ones. refresh sets palettes on children only, so it does not lead back here.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

std::optional<QString> ShortcutRecorder::symbols() const
{
    const std::optional<ShortcutComponents> components = ShortcutSyntax::parse(text_);
    if (!components)
        return std::nullopt;
    const std::optional<quint16> keyCode = ShortcutKeyCodes::keyCode(components->key);
    // The layout's label needs both a known key code and a keyboard that still exists; otherwise
    // displaySymbols gets no label and names the key itself.
    const std::optional<QString> label = keyCode && keyboard_ ? keyboard_->label(*keyCode) : std::nullopt;
    return ShortcutSyntax::displaySymbols(*components, label);
}

// Blank text means that no shortcut is set and is not an error. Only text with something in it
// that does not parse counts.
bool ShortcutRecorder::isInvalid() const
{
    return !WhiteSpace::trimmedWhitespaceAndNewlines(text_).isEmpty() && !ShortcutSyntax::parse(text_);
}

QString ShortcutRecorder::buttonText() const
{
    if (recording_)
        return tr("Type shortcut…");
    return symbols().value_or(tr("Record Shortcut"));
}

// An unreadable text is reported first, as it has no components to compare with a registration.
std::optional<QString> ShortcutRecorder::problemText() const
{
    if (isInvalid())
        return tr("This shortcut isn't valid. Record a new one.");
    const std::optional<ShortcutComponents> components = ShortcutSyntax::parse(text_);
    if (!components || !hotkeys_)
        return std::nullopt;
    // A status that belongs to an older text is never shown under a new one.
    const HotkeyRegistrationStatus status = hotkeys_->registrations().status(action_);
    // Compared by identity and not as text. If the row shows "cmd+q" while the status still
    // belongs to "cmd+w", nothing is shown until the model reports again.
    const std::optional<ShortcutComponents> registered = status.shortcut();
    if (!registered || !(ShortcutIdentity::of(*registered) == ShortcutIdentity::of(*components)))
        return std::nullopt;
    return status.problemMessage();
}

// Works everything out from the current state and emits nothing, so it can be called after a
// change of any kind.
void ShortcutRecorder::refresh()
{
    const std::optional<QString> shown = symbols();
    const QPalette& colours = palette();

    recordButton_->setText(buttonText());
    // Starts from the row's own palette each time, so the accent colour is gone again once
    // recording has ended.
    QPalette buttonPalette = colours;
    if (recording_)
        buttonPalette.setColor(QPalette::ButtonText, SchemePalette::accentText(colours));
    recordButton_->setPalette(buttonPalette);
    // It takes no clicks while recording: a press on it ends recording like any other, and must
    // not start a new one. The window picks the press's target after the filter has ended
    // recording, so the button takes clicks again only once that press has been delivered.
    if (recording_) {
        recordButton_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else if (recordButton_->testAttribute(Qt::WA_TransparentForMouseEvents)) {
        // A delay of 0 runs this once control is back in the event loop, after the current press.
        // Recording may have started again by then, hence the second check; with `this` as
        // context, nothing runs if the row has been destroyed.
        QTimer::singleShot(0, this, [this] {
            if (!recording_)
                recordButton_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        });
    }
    // Reads "Recording" first, else the symbols, else "No shortcut"; a text that does not parse
    // has no symbols and falls into the last case.
    recordButton_->setAccessibleDescription(
        tr("%1. Press to record a new shortcut").arg(recording_ ? tr("Recording") : shown.value_or(tr("No shortcut"))));

    removeButton_->setIcon(Symbol::icon(u"xmark.circle.fill", PreferenceRowStyle::secondaryText(colours), 14));
    // Also offered for a text that does not parse, so that it can be cleared without recording a
    // new one.
    removeButton_->setVisible((shown || isInvalid()) && !recording_);

    const std::optional<QString> problem = problemText();
    // Hidden, the row takes no space in the column. Its icon and text may then be out of date,
    // which does not matter, as they are set again before it next has a problem to show.
    problemRow_->setVisible(bool(problem));
    if (problem) {
        const QColor orange = PreferenceRowStyle::warning(colours);
        problemIcon_->setPixmap(Symbol::icon(u"exclamationmark.triangle.fill", orange, 12).pixmap(12, 12));
        QPalette problemPalette = colours;
        // QLabel draws plain text in the WindowText colour, so this entry alone turns the message
        // orange.
        problemPalette.setColor(QPalette::WindowText, orange);
        problemLabel_->setPalette(problemPalette);
        problemLabel_->setFont(PreferenceRowStyle::caption(font()));
        problemLabel_->setText(*problem);
    }
}

} // namespace vantory
