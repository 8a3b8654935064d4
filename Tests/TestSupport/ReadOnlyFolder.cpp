/*
 * Takes write access to a folder away by its mode, tries that with a probe file, and falls back to
 * a read-only bind mount when the probe can still be written. changedMode_ and mounted_ record the
 * steps that were taken, so undo reverses just those and a second call does nothing; failure_
 * keeps the reason a step failed.
 */
#include "TestSupport/ReadOnlyFolder.h"

#include <QFile>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace vantory::test {

ReadOnlyFolder::ReadOnlyFolder(QString folder) : folder_(std::move(folder))
{
    if (!QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner)) {
        failure_ = QStringLiteral("the folder's mode cannot be changed");
        return;
    }
    changedMode_ = true;
    QFile probe(folder_ + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return; // the mode holds
    probe.remove();
    mountReadOnly();
}

void ReadOnlyFolder::undo()
{
    // The mount goes before the mode, as a read-only mount refuses a mode change. A plain unmount
    // fails while a file in it is open; the lazy one then detaches it.
    if (mounted_ && ::umount2(QFile::encodeName(folder_).constData(), 0) != 0)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    mounted_ = false;
    if (changedMode_)
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    changedMode_ = false;
}

void ReadOnlyFolder::mountReadOnly()
{
    // Namespaces belong to threads: the tests and the stores they write through run on this one.
    thread_local bool ownNamespace = false;
    const auto failed = [this](const char* step) {
        failure_ = QStringLiteral("running with rights that ignore folder modes, and %1 failed: %2")
                       .arg(QString::fromUtf8(step), QString::fromLocal8Bit(std::strerror(errno)));
    };
    if (!ownNamespace) {
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("making a mount namespace");
        // Nothing mounted from here on may reach the namespace this one was copied from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("making its mounts private");
        ownNamespace = true;
    }
    const QByteArray path = QFile::encodeName(folder_);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return failed("mounting the folder on itself");
    // Set before the remount, so undo also takes away a bind mount that could not be made
    // read-only.
    mounted_ = true;
    // The first bind mount ignores the read-only flag, so it takes a second call, a remount, to
    // set it.
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return failed("making the mount read-only");
}

} // namespace vantory::test
