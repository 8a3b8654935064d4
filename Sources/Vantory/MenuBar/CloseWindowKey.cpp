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
    auto* shortcut = new QShortcut(QKeySequence::Close, window, window, &QWidget::close);
    shortcut->setAutoRepeat(false);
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

bool CloseWindowKey::isRepeat(const QKeyEvent& event) const
{
    return event.isAutoRepeat()
           || (lastRelease_ && lastRelease_->key == event.key() && lastRelease_->timestamp == event.timestamp());
}

bool CloseWindowKey::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (!isInWindow(watched))
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::KeyRelease) {
        lastRelease_ = Release{key.key(), key.timestamp()};
        return QObject::eventFilter(watched, event);
    }
    if (!isCloseKey(key) || !isRepeat(key))
        return QObject::eventFilter(watched, event);
    // Taken here: the window's shortcut does not fire, and nothing in the window acts on the repeat.
    event->accept();
    return true;
}

} // namespace vantory
