#pragma once

#include "Vantory/Shell/ThemeColor.h"

#include <QtGlobal>

namespace vantory {

// The colours, corner radii and spacings shared by the meeting list, the meeting detail and the
// reminder cards. Colours resolve against the current appearance when drawn; lengths are in
// device-independent pixels.
struct VantoryTheme {
    struct Surface {
        ThemeColor background;
        ThemeColor elevated;
        ThemeColor stroke;
        ThemeColor overlayStrong;
        ThemeColor overlayShadow;
        ThemeColor overlayStroke;
    };
    struct Radius {
        qreal card;
        qreal control;
        qreal pill;
    };
    struct Spacing {
        qreal xs;
        qreal sm;
        qreal md;
        qreal lg;
    };
    struct Accent {
        ThemeColor now;
        ThemeColor current;
        ThemeColor newMeeting;
        ThemeColor newMeetingBackground;
        ThemeColor newMeetingStroke;
        ThemeColor platformZoom;
        ThemeColor platformMeet;
        ThemeColor platformTeams;
        ThemeColor platformWebex;
        ThemeColor platformJitsi;
        ThemeColor platformRingCentral;
        ThemeColor platformAmazonChime;
        ThemeColor platformGoToMeeting;
        ThemeColor platformWhereby;
        ThemeColor platformPhone;
    };
    struct Text {
        ThemeColor primary;
        ThemeColor secondary;
        ThemeColor tertiary;
    };

    Surface surface;
    Radius radius;
    Spacing spacing;
    Accent accent;
    Text text;

    // The application's theme, built once on first use.
    static const VantoryTheme& standard();
};

} // namespace vantory
