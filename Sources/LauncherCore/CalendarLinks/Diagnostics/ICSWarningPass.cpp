#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"

namespace vantory {

namespace {

struct PassState {
    int written = 0;
    qsizetype heldBack = 0;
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
    const qsizetype heldBack = currentPass->heldBack;
    delete currentPass;
    currentPass = nullptr;
    if (heldBack > 0)
        ICSLogOnce::log().info([heldBack] { return summary(heldBack); });
}

bool ICSWarningPass::admits()
{
    if (!currentPass)
        return true;
    if (currentPass->written < maxLines) {
        ++currentPass->written;
        return true;
    }
    ++currentPass->heldBack;
    return false;
}

QString ICSWarningPass::summary(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 more warning from this feed was not logged");
    return QStringLiteral("%1 more warnings from this feed were not logged").arg(count);
}

} // namespace vantory
