#pragma once

#include "Vantory/Preferences/PreferencesController.h"

namespace vantory {

// The preferences window's hooks on this desktop: the meeting apps GIO finds, and the login item
// as the XDG autostart entry of the running program.
PreferencesController::SystemHooks desktopPreferencesHooks();

} // namespace vantory
