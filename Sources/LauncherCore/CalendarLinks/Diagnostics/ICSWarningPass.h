#pragma once

#include <QString>
#include <QtGlobal>

namespace vantory {

// One pass over one feed (reading it, or expanding it) on the thread that runs it. While it lives,
// the once-only warnings written on that thread count against `maxLines`; the rest are held back,
// and when the pass ends one line says how many. A feed with thousands of distinct problems thus
// writes a bounded number of lines, whatever the once-only set still remembers. A pass made while
// another is open on the thread joins the outer one.
class ICSWarningPass {
public:
    static constexpr int maxLines = 32;

    ICSWarningPass();
    ~ICSWarningPass();
    ICSWarningPass(const ICSWarningPass&) = delete;
    ICSWarningPass& operator=(const ICSWarningPass&) = delete;

    // Whether a warning line may be written now; without a pass on this thread, always. A line
    // refused is counted for the summary.
    static bool admits();

    // The summary line of a pass that held back `count` lines.
    static QString summary(qsizetype count);

private:
    bool isOuter_ = false;
};

} // namespace vantory
