#include "Vantory/MenuBar/StatusItemTitle.h"

#include "LauncherCore/MenuBar/MenuBarTitleFormatter.h"
#include "Vantory/Shared/PanelText.h"

namespace vantory::StatusItemTitle {

QString text(const std::optional<Meeting>& meeting, const VantorySettings& settings, Instant now, const QTimeZone& zone,
             bool showsJoinButton)
{
    const MenuBarTitleOptions options = MenuBarTitleOptions::from(settings.menuBar, settings.general.use24HourClock,
                                                                  settings.notifications.redactTitles);
    // A title's own line breaks would make the panel's label, tool tip and menu entry two lines.
    QString title =
        PanelText::singleLine(MenuBarTitleFormatter::title(meeting, options, now, zone).value_or(QString()));
    const QString now_ = QStringLiteral(" now");
    // Only the time part can say "now"; without one, " now" belongs to the meeting's own title.
    if (showsJoinButton && options.timeStyle != MenuBarTimeStyle::hidden && title.endsWith(now_))
        title.chop(now_.size());
    return title;
}

QString accessibilityText(const QString& title, const MenuBarJoinPill& pill)
{
    const QString shown = withoutLeadingBlanks(title);
    QString text = QStringLiteral("Vantory");
    if (!shown.isEmpty())
        text += QStringLiteral(", ") + shown;
    if (pill.isVisible())
        text += QStringLiteral(", join current meeting");
    return text;
}

QString withoutLeadingBlanks(const QString& title)
{
    qsizetype start = 0;
    while (start < title.size() && title[start] == u' ')
        ++start;
    return title.mid(start);
}

} // namespace vantory::StatusItemTitle
