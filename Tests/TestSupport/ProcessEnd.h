#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace vantory::test {

// How a started process ended, for a failure message: "ended with status 1", "ended by signal 6
// (Aborted)"; "is still running" or "did not start (...)" otherwise.
QString describeEnd(const QProcess& process);

// Whether the process ends within `limitMSecs` with `status`, by itself and not by a signal: a copy
// that hands over to the running one, a start that is refused, a copy the test has asked to quit
// (its status menu's Quit). Otherwise the result says how it ended, or that it was still running
// at the limit (it is killed then), with everything it wrote on its standard error: `log`, where
// given, holds what the test had read of it already, and gets the rest.
testing::AssertionResult endsWithStatus(QProcess& process, int status, int limitMSecs, QString* log = nullptr);

// Sends the process the stop signal (SIGTERM, as a logout or `kill` does), then checks as
// `endsWithStatus` that it ends with status 0 within `limitMSecs`. One that had ended before fails,
// saying how.
testing::AssertionResult endsOnStopSignal(QProcess& process, int limitMSecs, QString* log = nullptr);

} // namespace vantory::test
