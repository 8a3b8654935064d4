#pragma once

#include <QCoreApplication>

#include <memory>

namespace vantory::test {

// The application object every test runs under (event loop for timers, D-Bus and coroutines).
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

} // namespace vantory::test
