#pragma once

#include <QStringList>

namespace vantory::test {

// Records what GLib and the libraries on it (GIO, libecal) log as warnings, criticals and errors
// while the capture lives, as "critical domain: message" (or "warning", "error"); the lines still
// reach standard error. GLib takes a
// process's log writer once: the first capture sets it for the rest of the process.
class GLibLogCapture {
public:
    GLibLogCapture();
    ~GLibLogCapture();
    GLibLogCapture(const GLibLogCapture&) = delete;
    GLibLogCapture& operator=(const GLibLogCapture&) = delete;

    QStringList lines() const;
};

} // namespace vantory::test
