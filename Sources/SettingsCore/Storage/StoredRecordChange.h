#pragma once

#include <QString>

namespace vantory {

// What a look at the stored settings found changed since the settings store last read or wrote
// them, once the store has taken up what it found as a launch would; and how the log and the
// settings window tell it. A whole record made on the settings in use before is not written over
// what was found: the user sees what is in use now, and decides again.
class StoredRecordChange {
public:
    enum class Kind {
        cameBack, // out of reach when the store was made, readable now
        replaced, // another readable record put in place (restored from a back-up, a dotfiles checkout)
        removed, // no record any more where there was one
        unreadableFile, // a settings file that cannot be read: set aside, the defaults stand in for it
        unreadableValue, // a file holding settings that cannot be read: kept, the defaults stand in
    };

    // `file`: the settings file's path; `keptAside`: for an unreadable file, the name it is kept
    // under beside it, empty while it is still in place (a read-only folder).
    StoredRecordChange(Kind kind, QString file, QString keptAside = {})
        : kind_(kind),
          file_(std::move(file)),
          keptAside_(std::move(keptAside))
    {
    }

    Kind kind() const { return kind_; }
    bool isUnreadable() const { return kind_ == Kind::unreadableFile || kind_ == Kind::unreadableValue; }
    // The log's line once the record found is in use.
    QString takenUp() const;
    // Why a change made on the settings in use before is not written, in the user's words: follows
    // "Your settings could not be saved."
    QString notWritten() const;
    // The log's line for such a change.
    QString notWrittenLog() const;

    friend bool operator==(const StoredRecordChange&, const StoredRecordChange&) = default;

private:
    Kind kind_;
    QString file_;
    QString keptAside_;
};

} // namespace vantory
