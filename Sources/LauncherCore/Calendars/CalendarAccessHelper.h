#pragma once

namespace vantory::CalendarAccessHelper {

// Predicates over a raw calendar authorization status (see CalendarAuthorizationStatus).
bool isAuthorized(int status);
bool isWriteOnly(int status);
bool shouldPrompt(int status);

} // namespace vantory::CalendarAccessHelper
