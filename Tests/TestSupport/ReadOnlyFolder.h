#pragma once

#include <QString>

namespace vantory::test {

// Makes a folder read-only until it ends, for root too: root writes into a folder whatever its
// mode says, so there the folder is mounted again on itself, read-only, in a mount namespace of
// this thread's own that no other process sees. Writes through it must be made on this thread.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder() { undo(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Why the folder could not be made read-only; empty when it is.
    const QString& failure() const { return failure_; }

    void undo();

private:
    void mountReadOnly();

    QString folder_;
    bool changedMode_ = false;
    bool mounted_ = false;
    QString failure_;
};

} // namespace vantory::test
