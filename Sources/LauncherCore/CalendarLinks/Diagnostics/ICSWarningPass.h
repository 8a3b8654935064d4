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

    // Whether the line of a warning (the hash of its once-only pair) may be written now; without a
    // pass on this thread, always. A warning refused is counted once for the summary, however
    // often it comes back in the pass (past ICSLogOnce::capacity distinct ones, each time).
    static bool admits(quint64 warning);

    // The summary line of a pass that held back `count` lines.
    static QString summary(qsizetype count);

private:
    bool isOuter_ = false;
};

} // namespace vantory
