#pragma once

#include <QCollator>
#include <QLocale>
#include <QStringView>

namespace vantory {

// The order of meeting titles in the timeline, as file names are ordered in a file browser:
// locale-aware, case-insensitive, runs of digits by their value ("Call 9" before "Call 10").
// Made once per sort: a collator is costly to set up.
class TimelineTitleOrder {
public:
    explicit TimelineTitleOrder(const QLocale& locale = QLocale());

    // Negative, zero or positive as `a` orders before, with or after `b`.
    int compare(QStringView a, QStringView b) const { return collator_.compare(a, b); }

private:
    QCollator collator_;
};

} // namespace vantory
