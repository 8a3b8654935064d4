#pragma once

#include "Vantory/Shell/ThemeColor.h"

// The accent colours shared by the theme, the menu-bar icon and the platform badges; each built once.
namespace vantory::VantoryColors {

const ThemeColor& now();
const ThemeColor& current();
const ThemeColor& newMeeting();
const ThemeColor& newMeetingBackground();
const ThemeColor& newMeetingStroke();
const ThemeColor& platformZoom();
const ThemeColor& platformMeet();
const ThemeColor& platformTeams();
const ThemeColor& platformWebex();
const ThemeColor& platformJitsi();
const ThemeColor& platformRingCentral();
const ThemeColor& platformAmazonChime();
const ThemeColor& platformGoToMeeting();
const ThemeColor& platformWhereby();
const ThemeColor& platformPhone();

} // namespace vantory::VantoryColors
