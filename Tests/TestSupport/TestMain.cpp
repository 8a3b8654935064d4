#include "TestSupport/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vantory::test {

// Suites that show widgets define their own, returning a QApplication.
__attribute__((weak)) std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace vantory::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto app = vantory::test::makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
