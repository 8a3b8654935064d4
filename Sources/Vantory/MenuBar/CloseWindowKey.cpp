#include "Vantory/MenuBar/CloseWindowKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace vantory {

CloseWindowKey::CloseWindowKey(QWidget* window) : QObject(window), window_(window)
{
    // Qt's shortcut decides what a press of the key is in the window (a widget there may take it
    // first): it arms the window, which closes at that key's release.
    auto* shortcut = new QShortcut(QKeySequence::Close, window, this, [this] {
        if (press_)
            armedBy_ = press_->at.key;
    });
    // The repeats never reach it (eventFilter takes them), and Qt's mark alone would have it pass
    // over a new press: one sent at the time 0 right after the release before it.
    shortcut->setAutoRepeat(true);
    // The key's events go to the focused widget inside the window, made and replaced at any time.
    QCoreApplication::instance()->installEventFilter(this);
}

bool CloseWindowKey::isInWindow(QObject* object) const
{
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->window() == window_;
    return object->isWindowType() && object == window_->windowHandle();
}

bool CloseWindowKey::isCloseKey(const QKeyEvent& event)
{
    const QKeySequence pressed(event.keyCombination());
    for (const QKeySequence& binding : QKeySequence::keyBindings(QKeySequence::Close))
        if (binding == pressed)
            return true;
    return false;
}

bool CloseWindowKey::isRepeat(const QKeyEvent& press)
{
    const KeyAt at{press.key(), press.timestamp()};
    if (press_ && !release_ && press_->at == at && press_->markedRepeat == press.isAutoRepeat())
        return press_->isRepeat;
    // Only a key sent as an event comes at the time 0, and a repeat comes later than the press before it.
    const bool atTimeOfItsOwn = at.timestamp != 0 && !(press_ && press_->at == at);
    // The server's repeat: a release and a press of the key at one time, nothing between them.
    const bool pairedWithRelease = release_ && *release_ == at;
    const bool repeat = atTimeOfItsOwn && (press.isAutoRepeat() || pairedWithRelease);
    press_ = Press{at, press.isAutoRepeat(), repeat};
    release_.reset();
    return repeat;
}

bool CloseWindowKey::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut && watched == window_->windowHandle()) {
        // A release that comes after the window lost the keyboard was not let go in it.
        armedBy_.reset();
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (!isInWindow(watched))
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::KeyRelease) {
        release_ = KeyAt{key.key(), key.timestamp()};
        if (armedBy_ != key.key())
            return QObject::eventFilter(watched, event);
        // Whatever modifiers are still down: a sender may let Ctrl go first.
        armedBy_.reset();
        event->accept();
        // The window and what it owns, this filter too, may be gone after: nothing is read here any more.
        window_->close();
        return true;
    }
    if (!isRepeat(key) || !isCloseKey(key))
        return QObject::eventFilter(watched, event);
    // Taken here: the window's shortcut does not fire, and nothing in the window acts on the repeat.
    event->accept();
    return true;
}

} // namespace vantory
