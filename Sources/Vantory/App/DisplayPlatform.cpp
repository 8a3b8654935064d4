/*
 * Weighs the requested platform against the X display and answers with a platform to ask for, an
 * error, or neither. current() gathers the inputs from the arguments and the environment, and
 * choose() judges them, reaching the X server only through the callback it is given.
 */
#include "Vantory/App/DisplayPlatform.h"

namespace vantory::DisplayPlatform {

namespace {

const QString xcb = QStringLiteral("xcb");

Choice refusal(const QString& reason)
{
    return {QString(),
            QStringLiteral("Vantory needs a graphical desktop session (X11, or XWayland under Wayland), but ")
                + reason};
}

// QT_QPA_PLATFORM may list fallbacks ("wayland;xcb") and options ("xcb:nograb"): only a request for
// xcb alone depends on the X display.
bool namesOnlyXcb(const QString& requested)
{
    const QStringList entries = requested.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A value such as ";" yields no entries and does not count as xcb alone, so choose() leaves it
    // to Qt.
    if (entries.isEmpty())
        return false;
    for (const QString& entry : entries) {
        if (entry.section(QLatin1Char(':'), 0, 0).trimmed() != xcb)
            return false;
    }
    return true;
}

} // namespace

Environment current(const QStringList& arguments)
{
    return {
        .requestedPlatform = requestedPlatform(arguments, qEnvironmentVariable("QT_QPA_PLATFORM")),
        .display = qEnvironmentVariable("DISPLAY"),
    };
}

QString requestedPlatform(const QStringList& arguments, const QString& qpaPlatformVariable)
{
    // Qt reads "--platform" as "-platform", and the argument over the variable.
    QString named;
    // Skips the program name and a trailing option without a value. The last option wins:
    // "-platform xcb -platform wayland" gives wayland.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            named = arguments.at(++i);
    }
    return named.isEmpty() ? qpaPlatformVariable : named;
}

Choice choose(const Environment& environment, const std::function<bool(const QString& display)>& isReachable)
{
    const bool requested = !environment.requestedPlatform.isEmpty();
    if (requested && !namesOnlyXcb(environment.requestedPlatform))
        return {};
    if (environment.display.isEmpty())
        return refusal(QStringLiteral("DISPLAY is not set."));
    if (!isReachable(environment.display))
        return refusal(QStringLiteral("no X server answers on DISPLAY=%1.").arg(environment.display));
    // Both fields are empty when the user asked for xcb: the display has been checked, and nothing
    // needs adding to the arguments.
    return {requested ? QString() : xcb, QString()};
}

} // namespace vantory::DisplayPlatform
