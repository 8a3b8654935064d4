#pragma once

#include <QString>

#include <optional>

namespace vantory {

// A file that could not be read, kept under a name of its own beside it before something else
// takes its place: "<file>.corrupt-<UTC time>", with "-2", "-3"… when that name is taken. Users
// and support look for it there.
class CorruptFileAside {
public:
    // Gives the entry at `path` a second name and leaves it where it is: a second link to a link
    // or a FIFO is one to the entry itself, never to what it leads to. A folder, which cannot
    // have a second link (nor can anything on a file system without them), is moved to the new
    // name instead. Nothing when neither worked (a full disk, a read-only folder).
    static std::optional<CorruptFileAside> make(const QString& path);

    const QString& asidePath() const { return asidePath_; }
    // Whether the entry left `path` for the new name, rather than having both.
    bool moved() const { return moved_; }

    // Takes it back when the replacement failed after all: the second name goes, or the moved
    // entry returns to `path`, unless something else is there by now.
    void undo() const;

private:
    CorruptFileAside(QString path, QString asidePath, bool moved)
        : path_(std::move(path)),
          asidePath_(std::move(asidePath)),
          moved_(moved)
    {
    }

    QString path_;
    QString asidePath_;
    bool moved_ = false;
};

} // namespace vantory
