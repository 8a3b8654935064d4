#include "Vantory/MenuBar/StatusItemWindows.h"

#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListPopover.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace vantory {

namespace {

QLabel* placeholder(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void centre(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void bringForward(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// Puts a window the user did not ask for on screen, leaving the keyboard where they type: the window
// manager is told not to give it the focus as it maps it, and it is neither raised (xfwm4 takes a raise
// for an activation) nor activated. The window manager gives it the keyboard at a click in it.
void showWithoutActivating(QWidget* window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

} // namespace

StatusItemWindows::StatusItemWindows(Config config, QObject* parent) : QObject(parent), config_(std::move(config))
{
    popover_ = new MeetingListPopover(makeMeetingListContent(false));
    connect(popover_, &MeetingListPopover::shown, this, [this] { listPresentation_.popoverShown(); });
    connect(popover_, &MeetingListPopover::closed, this, [this] { listPresentation_.popoverClosed(); });
    connect(popover_, &MeetingListPopover::detachRequested, this, &StatusItemWindows::detachPopover);
}

StatusItemWindows::~StatusItemWindows()
{
    delete popover_;
    if (MeetingListWindow* detached = listPresentation_.detachedWindow())
        delete detached;
    delete pendingDetachedWindow_.data();
    delete uiTestWindow_.data();
    delete settingsWindow_.data();
    delete aboutWindow_.data();
}

void StatusItemWindows::togglePopover()
{
    if (config_.uiTestMode) {
        toggleTestWindow();
        return;
    }
    // Closed by a path that did not report it.
    if (listPresentation_.isPopover() && !popover_->isVisible())
        listPresentation_ = Presentation::closed();
    MeetingListWindow* detached = listPresentation_.detachedWindow();
    const bool detachedWindowIsKey =
        detached && detached->isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
    switch (listPresentation_.toggleAction(detachedWindowIsKey)) {
    case MeetingListToggleAction::showPopover: {
        const std::optional<QRect> anchor = config_.statusAnchor ? config_.statusAnchor() : std::nullopt;
        if (!anchor)
            return;
        if (config_.refresh)
            config_.refresh();
        popover_->showBelow(*anchor);
        listPresentation_.popoverShown();
        break;
    }
    case MeetingListToggleAction::closePopover:
        closePopover();
        break;
    case MeetingListToggleAction::closeDetached:
        detached->close();
        break;
    case MeetingListToggleAction::focusDetached:
        bringForward(detached);
        break;
    }
}

void StatusItemWindows::openMeetingList()
{
    if (MeetingListWindow* detached = listPresentation_.detachedWindow()) {
        bringForward(detached);
        return;
    }
    if (uiTestWindow_) {
        bringForward(uiTestWindow_);
        return;
    }
    if (!popover_->isVisible())
        togglePopover();
}

void StatusItemWindows::showDetachedList(ListOpening opening)
{
    // Where a minimized list stood (its frame's top left corner) and its size.
    QRect stood;
    if (MeetingListWindow* detached = listPresentation_.detachedWindow()) {
        if (opening == ListOpening::askedFor) {
            bringForward(detached);
            return;
        }
        // On screen already: it stays where it is among the windows.
        if (!detached->isMinimized())
            return;
        // Window managers activate a minimized window that is shown again, whatever it asks: a new
        // one takes its place, where the user left it and as large.
        stood = QRect(detached->pos(), detached->size());
        detached->close();
    }
    closePopover();
    if (config_.refresh)
        config_.refresh();
    MeetingListWindow* window = makeDetachedMeetingWindow(stood.size());
    if (stood.isValid())
        window->move(stood.topLeft());
    else
        centre(window);
    listPresentation_.detachedTo(window);
    if (opening == ListOpening::askedFor)
        bringForward(window);
    else
        showWithoutActivating(window);
}

void StatusItemWindows::closePopover()
{
    if (popover_->isVisible())
        popover_->close();
}

std::optional<QRect> StatusItemWindows::detailAnchor() const
{
    if (popover_->isVisible()) {
        // A line along the popover's top edge: beside it, top edges level.
        const QRect frame = popover_->frameGeometry();
        return QRect(frame.x(), frame.y() - 1, frame.width(), 1);
    }
    return config_.statusAnchor ? config_.statusAnchor() : std::nullopt;
}

void StatusItemWindows::detachPopover(QPoint topLeft)
{
    if (!popover_->isVisible())
        return;
    pendingDetachedWindow_ = makeDetachedMeetingWindow();
    MeetingListWindow* window = pendingDetachedWindow_;
    window->move(topLeft);
    // Shown where it was dropped; the application is not activated for it.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (pendingDetachedWindow_) {
        listPresentation_.detachedTo(pendingDetachedWindow_);
        pendingDetachedWindow_ = nullptr;
    }
    // The detached state stays: closing the popover only resets a popover state.
    popover_->close();
    // The button is still down: the window follows the pointer until it is released.
    if (QWindow* handle = window->windowHandle())
        handle->startSystemMove();
}

void StatusItemWindows::toggleTestWindow()
{
    if (uiTestWindow_ && uiTestWindow_->isVisible()) {
        uiTestWindow_->close();
        return;
    }
    if (config_.refresh)
        config_.refresh();
    MeetingListWindow* window = makeDetachedMeetingWindow();
    window->setWindowTitle(QStringLiteral("Vantory UI Test"));
    centre(window);
    delete uiTestWindow_.data();
    uiTestWindow_ = window;
    bringForward(window);
}

void StatusItemWindows::showSettings(PreferencesSection section, bool addCalendarLink)
{
    if (settingsWindow_) {
        if (settingsViewIsStale_) {
            // Closing threw the edit state away: a new view from the stored settings, same size.
            settingsViewIsStale_ = false;
            const QSize size = settingsWindow_->size();
            settingsWindow_->setContent(makeSettingsContent(section, addCalendarLink));
            settingsWindow_->resize(size);
        } else if (section != PreferencesSection::meetings || addCalendarLink) {
            navigator_.send({section, addCalendarLink});
        }
    } else {
        settingsWindow_ =
            new AppWindow(makeSettingsContent(section, addCalendarLink), QStringLiteral("Vantory Settings"), true);
        settingsWindow_->setMinimumSize(settingsMinimumWidth, settingsMinimumHeight);
        settingsWindow_->resize(settingsWidth, settingsHeight);
        centre(settingsWindow_);
        connect(settingsWindow_, &AppWindow::closed, this, [this] { settingsViewIsStale_ = true; });
    }
    bringForward(settingsWindow_);
}

void StatusItemWindows::showAbout()
{
    if (!aboutWindow_) {
        auto* view = new AboutView(config_.checkForUpdates, AboutInfo::fromBuild(), config_.openURL);
        aboutWindow_ = new AppWindow(view, QStringLiteral("About Vantory"), false);
        aboutWindow_->resize(aboutWidth, aboutHeight);
    }
    bringForward(aboutWindow_);
}

QWidget* StatusItemWindows::makeMeetingListContent(bool isWindowed)
{
    QWidget* content =
        config_.meetingListContent
            ? config_.meetingListContent(config_.listActions ? config_.listActions() : MeetingListActions(), isWindowed)
            : nullptr;
    // Until the meeting list view is plugged in.
    return content ? content : placeholder(QStringLiteral("Vantory"));
}

MeetingListWindow* StatusItemWindows::makeDetachedMeetingWindow(QSize size)
{
    auto* window = new MeetingListWindow(makeMeetingListContent(true), QStringLiteral("Vantory"));
    connect(window, &MeetingListWindow::closed, this, &StatusItemWindows::windowWillClose);
    if (size.isEmpty())
        size = QSize(MeetingListWindow::defaultWidth, MeetingListWindow::defaultHeight);
    window->resize(size);
    // Content that asked for another size while it was laid out is brought back to the window's own.
    QPointer<MeetingListWindow> weak(window);
    QTimer::singleShot(0, window, [weak, size] {
        if (weak)
            weak->resize(size);
    });
    return window;
}

QWidget* StatusItemWindows::makeSettingsContent(PreferencesSection section, bool addCalendarLink)
{
    QWidget* content =
        config_.settingsContent ? config_.settingsContent(section, addCalendarLink, navigator_) : nullptr;
    return content ? content : placeholder(QStringLiteral("Vantory Settings"));
}

void StatusItemWindows::windowWillClose(MeetingListWindow* window)
{
    listPresentation_.windowClosed(window);
    if (uiTestWindow_ == window)
        uiTestWindow_ = nullptr;
    if (pendingDetachedWindow_ == window)
        pendingDetachedWindow_ = nullptr;
    // A new window is made at the next detach or opening.
    window->deleteLater();
}

} // namespace vantory
