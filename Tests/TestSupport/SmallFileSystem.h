#pragma once

#include <QString>

#include <optional>

namespace vantory::test {

// A small tmpfs mounted over a folder of a test's own, so that a disk can really run full under
// the code being tested. The mount lives in a mount namespace private to the calling thread
// (nothing of it reaches the machine's other processes, nor the test's other threads) and is
// undone by the destructor. Only root can make one; elsewhere `unavailable()` says why, for
// GTEST_SKIP.
class SmallFileSystem {
public:
    // Mounts a tmpfs of `bytes` (whole pages) over `folder`, made when missing.
    explicit SmallFileSystem(const QString& folder, qint64 bytes = 64 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::optional<QString>& unavailable() const { return unavailable_; }
    const QString& folder() const { return folder_; }

    // Fills the file system with a file of its own until no more fits, then frees `leaveFree`
    // bytes (rounded up to whole pages) of it again. True when it ran full.
    bool fill(qint64 leaveFree = 0);

private:
    QString folder_;
    std::optional<QString> unavailable_;
    bool mounted_ = false;
};

} // namespace vantory::test

#define VANTORY_REQUIRE_SMALL_FILE_SYSTEM(fileSystem)                                                                  \
    do {                                                                                                               \
        if (const auto& reason = (fileSystem).unavailable())                                                           \
            GTEST_SKIP() << "needs a full disk of its own: " << reason->toStdString();                                 \
    } while (false)
