#pragma once

namespace vantory {

// The display can go at any moment: an X server that ends, or cuts the application's connection, as
// at a logout on many X11 desktops. The process must then end with a status, never by a signal. Once
// Qt's X11 platform runs, its event loop sees the connection broken and calls `exit(1)` (which
// `ProcessExit::guardEveryExit` keeps from running the finalizers beside live threads); two things
// would come first and end the process by a signal instead.
namespace DisplayLoss {

// For main's first lines. From then on:
// - a fatal message of Qt's while its platform is not made yet (the display went between main's
//   look and Qt's connection, or while Qt set it up) ends the process with `status` once the
//   message is written, where Qt would abort. Without the finalizers: nothing of the application's
//   has started that they would tidy, and Qt's own state is half made;
// - a write to a connection whose other end has gone fails with EPIPE, which xcb takes for a broken
//   connection, rather than ending the process by SIGPIPE. The signal goes to a handler that does
//   nothing, so the programs the application starts get the default back.
void endWithStatus(int status);

} // namespace DisplayLoss
} // namespace vantory
