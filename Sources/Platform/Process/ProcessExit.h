#pragma once

namespace vantory {

// How the process ends, however it comes to end. Its finalizers (static destructors, the libraries'
// destructors, `atexit` handlers) must not run beside a thread still at work: a library thread that
// registers a type or loads a module, or a thread of ours that matches a static expression, would
// find what it uses freed, and the process would end by a signal. Threads that can outlive main: a
// library's own (the calendar store's registry being created, the D-Bus workers, Qt's X event
// reader), a read that ignored its cancel, a keyring call that answers nothing.
namespace ProcessExit {

// The number of the process's threads besides the calling one; -1 when it cannot be read.
int otherThreads();

// For main's first lines, on the main thread. From then on every `exit` on this thread, main's own
// end or a library's (Qt's X11 platform calls `exit(1)` from the event loop when the display goes),
// runs the finalizers only when no other thread is left; else the process ends with the same status
// without them, once what was written to the standard streams is flushed. An `exit` on another
// thread is not covered.
void guardEveryExit();

// Ends the process with `status` by that same rule, from any thread: it guards the calling one first.
[[noreturn]] void end(int status);

} // namespace ProcessExit
} // namespace vantory
