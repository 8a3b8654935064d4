#pragma once

namespace vantory {

// The login-item call a flip of the "Open at login" switch needs.
enum class LaunchAtLoginAction { registerItem, unregisterItem };

} // namespace vantory
