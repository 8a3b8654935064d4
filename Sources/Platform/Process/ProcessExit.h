#pragma once

namespace vantory {

// How the process ends once main's own work is done. Its finalizers (static destructors, the
// libraries' destructors, `atexit` handlers) must not run beside a thread still at work: a library
// thread that registers a type or loads a module, or a thread of ours that matches a static
// expression, would find what it uses freed, and the process would end by a signal. Threads that
// can outlive main: a library's own (the calendar store's registry being created, the D-Bus
// workers), a read that ignored its cancel, a keyring call that answers nothing.
namespace ProcessExit {

// The number of the process's threads besides the calling one; -1 when it cannot be read.
int otherThreads();

// Ends the process with `status`: through `exit` when the calling thread is the only one left,
// else without the finalizers, once what was written to the standard streams is flushed.
[[noreturn]] void end(int status);

} // namespace ProcessExit
} // namespace vantory
