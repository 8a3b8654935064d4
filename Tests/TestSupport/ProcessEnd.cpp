/*
 * Waits for a child process to end and turns the outcome into a gtest result whose message tells
 * how it ended and what it wrote on standard error. Both checks go through awaitEnd, which does
 * the waiting and, at the limit, the killing; failure builds the message and describeEnd words the
 * ending. Standard error is gathered in one string, the caller's log or a local one, so text the
 * test had read before stands ahead of what is read here.
 */
#include "TestSupport/ProcessEnd.h"

#include <QElapsedTimer>

#include <cstring>

namespace vantory::test {

namespace {

testing::AssertionResult failure(const QString& what, QProcess& process, QString& log)
{
    // Reading takes the bytes out of the process, so the message below is built from log, which
    // has them all.
    log += QString::fromUtf8(process.readAllStandardError());
    return testing::AssertionFailure() << what.toStdString() << "; what it wrote on standard error:\n"
                                       << (log.isEmpty() ? std::string("(nothing)") : log.toStdString());
}

testing::AssertionResult awaitEnd(QProcess& process, int status, int limitMSecs, QString& log, const QString& since)
{
    QElapsedTimer waited;
    waited.start();
    // waitForFinished is also false for a process that had already ended, so the state decides
    // whether this is a timeout.
    if (!process.waitForFinished(limitMSecs) && process.state() != QProcess::NotRunning) {
        process.kill();
        // kill just sends the signal; this wait lets the process be gone before its last output is
        // read.
        process.waitForFinished(limitMSecs);
        return failure(QStringLiteral("still running %1 ms %2, killed").arg(waited.elapsed()).arg(since), process, log);
    }
    const qint64 after = waited.elapsed();
    // After a crash exitCode holds the signal's number, which could equal the wanted status, so
    // the kind of exit is checked too.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != status)
        return failure(QStringLiteral("%1 %2 ms %3, not with status %4")
                           .arg(describeEnd(process))
                           .arg(after)
                           .arg(since)
                           .arg(status),
                       process, log);
    log += QString::fromUtf8(process.readAllStandardError());
    return testing::AssertionSuccess() << describeEnd(process).toStdString();
}

} // namespace

QString describeEnd(const QProcess& process)
{
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("is still running");
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("did not start (%1)").arg(process.errorString());
    // On a crash QProcess gives the signal's number as the exit code.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("ended by signal %1 (%2)")
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(::strsignal(process.exitCode())));
    return QStringLiteral("ended with status %1").arg(process.exitCode());
}

testing::AssertionResult endsWithStatus(QProcess& process, int status, int limitMSecs, QString* log)
{
    QString own;
    return awaitEnd(process, status, limitMSecs, log ? *log : own, QStringLiteral("after the wait began"));
}

testing::AssertionResult endsOnStopSignal(QProcess& process, int limitMSecs, QString* log)
{
    QString own;
    QString& read = log ? *log : own;
    // A process that has ended has no number any more: a signal sent to it would reach another.
    if (process.state() == QProcess::NotRunning)
        return failure(QStringLiteral("before the stop signal it had already ended: %1").arg(describeEnd(process)),
                       process, read);
    process.terminate();
    return awaitEnd(process, 0, limitMSecs, read, QStringLiteral("after the stop signal"));
}

} // namespace vantory::test
