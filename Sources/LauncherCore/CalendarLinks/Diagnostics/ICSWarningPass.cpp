#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"

#include <unordered_set>

namespace vantory {

namespace {

struct PassState {
    int written = 0;
    // The warnings held back, so that one repeated in every event counts once; bounded like the
    // once-only set, past which each refusal counts.
    std::unordered_set<quint64> heldBack;
    qsizetype heldBackUncounted = 0;
};

// The open pass of this thread, if any.
thread_local PassState* currentPass = nullptr;

} // namespace

ICSWarningPass::ICSWarningPass()
{
    if (!currentPass) {
        currentPass = new PassState;
        isOuter_ = true;
    }
}

ICSWarningPass::~ICSWarningPass()
{
    if (!isOuter_)
        return;
    const qsizetype heldBack = qsizetype(currentPass->heldBack.size()) + currentPass->heldBackUncounted;
    delete currentPass;
    currentPass = nullptr;
    if (heldBack > 0)
        ICSLogOnce::log().info([heldBack] { return summary(heldBack); });
}

bool ICSWarningPass::admits(quint64 warning)
{
    if (!currentPass)
        return true;
    if (currentPass->written < maxLines) {
        ++currentPass->written;
        return true;
    }
    if (qsizetype(currentPass->heldBack.size()) < ICSLogOnce::capacity)
        currentPass->heldBack.insert(warning);
    else if (!currentPass->heldBack.contains(warning))
        ++currentPass->heldBackUncounted;
    return false;
}

QString ICSWarningPass::summary(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 more warning from this feed was not logged");
    return QStringLiteral("%1 more warnings from this feed were not logged").arg(count);
}

} // namespace vantory
