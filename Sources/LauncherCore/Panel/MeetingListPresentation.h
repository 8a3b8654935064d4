#pragma once

#include "LauncherCore/Panel/MeetingListToggleAction.h"

namespace vantory {

// Where the meeting list is: closed, in the popover under the status item, or detached into a
// window of its own. Generic over the window type so the core needs no window system; windows
// are compared by address and never dereferenced here.
template <typename Window> class MeetingListPresentation {
public:
    enum class Kind { closed, popover, detached };
    using ToggleAction = MeetingListToggleAction;

    MeetingListPresentation() = default;
    static MeetingListPresentation closed() { return {}; }
    static MeetingListPresentation popover() { return MeetingListPresentation(Kind::popover, nullptr); }
    static MeetingListPresentation detached(Window* window) { return MeetingListPresentation(Kind::detached, window); }

    Kind kind() const { return kind_; }
    bool isPopover() const { return kind_ == Kind::popover; }
    // The window of the detached state; null otherwise.
    Window* detachedWindow() const { return kind_ == Kind::detached ? window_ : nullptr; }

    ToggleAction toggleAction(bool detachedWindowIsKey) const
    {
        switch (kind_) {
        case Kind::closed:
            return ToggleAction::showPopover;
        case Kind::popover:
            return ToggleAction::closePopover;
        case Kind::detached:
            break;
        }
        return detachedWindowIsKey ? ToggleAction::closeDetached : ToggleAction::focusDetached;
    }

    // A detached list stays detached.
    void popoverShown()
    {
        if (kind_ == Kind::closed)
            *this = popover();
    }
    void popoverClosed()
    {
        if (kind_ == Kind::popover)
            *this = closed();
    }
    void detachedTo(Window* window) { *this = detached(window); }
    // Only the detached window itself closes the list; another window closing changes nothing.
    void windowClosed(const Window* window)
    {
        if (kind_ == Kind::detached && window_ == window)
            *this = closed();
    }

    friend bool operator==(const MeetingListPresentation&, const MeetingListPresentation&) = default;

private:
    MeetingListPresentation(Kind kind, Window* window) : kind_(kind), window_(window) { }

    Kind kind_ = Kind::closed;
    Window* window_ = nullptr;
};

} // namespace vantory
