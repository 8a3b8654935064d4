#pragma once

namespace vantory {

// What a floating panel shows and how it is attached.
struct VantoryPanelModel {
    enum class Surface {
        meetingDetail, // a meeting's detail
        notification, // a reminder card
    };
    enum class Mode {
        // Beside the status item with plain chrome; losing focus runs the panel's auto-dismiss action.
        attachedSide,
        // A free, resizable window moved by its background; losing focus runs nothing.
        floatingExpanded,
    };

    Surface surface = Surface::meetingDetail;
    Mode mode = Mode::attachedSide;

    friend bool operator==(const VantoryPanelModel&, const VantoryPanelModel&) = default;
};

} // namespace vantory
