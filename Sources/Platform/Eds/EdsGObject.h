#pragma once

#include <gio/gio.h>

#include <memory>

namespace vantory::EdsGObject {

// A reference to `object` for as long as the pointer lives: what a job posted to another thread
// uses stays there until the job has run.
template <typename T> std::shared_ptr<T> held(T* object)
{
    return {static_cast<T*>(g_object_ref(object)), [](T* released) { g_object_unref(released); }};
}

// A GCancellable's "cancelled" handler that cancels the cancellable given as its data, so that
// cancelling the one cancels the other.
inline void cancelToo(GCancellable*, gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
}

} // namespace vantory::EdsGObject
