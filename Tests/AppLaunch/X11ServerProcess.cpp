#include "AppLaunch/X11ServerProcess.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantory::test {

X11ServerProcess::X11ServerProcess()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error_ = QStringLiteral("no connection to the display");
        return;
    }
    // The peer of a local connection is the process that listens: the server.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || peer.pid <= 0) {
        error_ = QStringLiteral("the display's server process cannot be read: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        xcb_disconnect(connection);
        return;
    }
    // Through the system call: glibc 2.36's <sys/pidfd.h> declares its wrappers without C linkage.
    const int pidfd = int(::syscall(SYS_pidfd_open, peer.pid, 0));
    const int openError = errno;
    // The server answered after the pidfd was opened: the number was still its own then.
    xcb_get_input_focus_reply_t* answer =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool answered = answer != nullptr;
    std::free(answer);
    xcb_disconnect(connection);
    if (pidfd < 0) {
        error_ = QStringLiteral("process %1 cannot be held: %2")
                     .arg(peer.pid)
                     .arg(QString::fromLocal8Bit(std::strerror(openError)));
    } else if (!answered) {
        ::close(pidfd);
        error_ = QStringLiteral("the display's server did not answer");
    } else {
        pidfd_ = pidfd;
    }
}

X11ServerProcess::~X11ServerProcess()
{
    resume();
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

bool X11ServerProcess::freeze()
{
    frozen_ = send(SIGSTOP);
    return frozen_;
}

bool X11ServerProcess::resume()
{
    if (!frozen_)
        return true;
    frozen_ = !send(SIGCONT);
    return !frozen_;
}

bool X11ServerProcess::terminate()
{
    return send(SIGTERM);
}

bool X11ServerProcess::waitForEnd(int limitMSecs)
{
    if (pidfd_ < 0)
        return false;
    // A pidfd reads as ready once its process has ended.
    pollfd ended{pidfd_, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&ended, 1, limitMSecs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool X11ServerProcess::send(int signalNumber)
{
    return pidfd_ >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd_, signalNumber, nullptr, 0) == 0;
}

} // namespace vantory::test
