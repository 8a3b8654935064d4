#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vantory::test {

// Runs `body` on a thread of its own that folder modes bind, as they bind a user: a folder of
// mode 0 cannot be opened there, also when the tests run as root. Root's rights to pass over
// modes (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are capabilities of each thread, so they are
// dropped on that thread alone and end with it. Gives why it could not, or nothing once `body`
// has run.
std::optional<QString> runHeedingFolderModes(const std::function<void()>& body);

} // namespace vantory::test
