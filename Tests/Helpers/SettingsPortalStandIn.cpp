// The desktop's settings portal in a process of its own, for the tests of the application's
// appearance: "SettingsPortalStandIn <colour scheme or 'none'>" owns the portal's name on the
// session bus, prints "ready" once it does, and then reads one command a line from its standard
// input: a number announces that colour scheme, "other" a setting of another namespace. It ends
// when its input closes. Kept out of the test's process, so that nothing there registers the D-Bus
// types the application must register itself.
#include "VantoryDBus/FakeSettingsPortal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <optional>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    std::optional<uint> initial;
    bool ok = false;
    if (arguments.size() > 1 && arguments[1] != QLatin1String("none")) {
        initial = arguments[1].toUInt(&ok);
        if (!ok)
            return 2;
    }
    vantory::test::FakeSettingsPortal portal(initial);
    if (!portal.isRegistered()) {
        std::puts("failed");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "other") {
                portal.changeOther();
            } else {
                const uint scheme = line.toUInt(&ok);
                if (ok)
                    portal.change(scheme);
            }
            // Tells the test that the change has gone out on the bus.
            std::puts("sent");
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}
