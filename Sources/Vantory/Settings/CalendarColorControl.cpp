/*
 * Shows a calendar's colour as a swatch and reports the user's choice through onChange_. A click
 * on the swatch opens a popover, built on first use; a palette pick or a reset is reported at
 * once, while colours tried in the custom dialog wait in customCommits_ until it hands them on. A
 * choice never changes colorHex_ here: the swatch follows when the owner calls setColorHex().
 * Closing the popover or the dialog flushes a waiting colour, so code that wants it dropped must
 * cancel it first.
 */
#include "Vantory/Settings/CalendarColorControl.h"

#include "SharedCore/WhiteSpace.h"
#include "Vantory/Settings/CalendarColorHex.h"
#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/CalendarColorSwatch.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

#include <algorithm>

namespace vantory {

CalendarColorControl::CalendarColorControl(QString colorHex, QString calendarName, bool showsReset, OnChange onChange,
                                           QWidget* parent, ColorCommitDebouncer::Schedule schedule)
    : QWidget(parent),
      colorHex_(std::move(colorHex)),
      calendarName_(std::move(calendarName)),
      showsReset_(showsReset),
      onChange_(std::move(onChange)),
      customCommits_(std::move(schedule)),
      swatch_(new CalendarColorSwatch(10, 3, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(swatch_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    swatch_->setColor(CalendarColorHex::color(colorHex_));
    swatch_->setToolTip(tr("Change color"));
    swatch_->setAccessibleName(accessibilityLabel(calendarName_));
    connect(swatch_, &QAbstractButton::clicked, this, [this] { setPicking(!isPicking_); });
    // Lets the popover's custom colour follow the dialog while the chosen colour is still waiting.
    connect(&customCommits_, &ColorCommitDebouncer::pendingHexChanged, this, &CalendarColorControl::showCustomColor);
}

CalendarColorControl::~CalendarColorControl()
{
    // The popup is a window of its own; closing it here would hand on a waiting colour, which a
    // control that goes away must not do.
    if (popover_) {
        // The disconnect has to come before the delete, or hiding the popover could still reach
        // popoverVisibilityChanged() and its flush.
        popover_->disconnect(this);
        delete popover_;
    }
}

void CalendarColorControl::setColorHex(QString hex)
{
    if (colorHex_ == hex)
        return;
    colorHex_ = std::move(hex);
    swatch_->setColor(CalendarColorHex::color(colorHex_));
    if (popover_)
        popover_->setColorHex(colorHex_);
    // Needed because the custom colour falls back to colorHex_ when none is waiting; a waiting one
    // stays on show.
    showCustomColor();
}

void CalendarColorControl::setCalendarName(QString name)
{
    calendarName_ = std::move(name);
    swatch_->setAccessibleName(accessibilityLabel(calendarName_));
}

void CalendarColorControl::setShowsReset(bool shows)
{
    showsReset_ = shows;
    if (popover_)
        popover_->setShowsReset(shows);
}

QString CalendarColorControl::accessibilityLabel(QStringView calendarName)
{
    const QString name = WhiteSpace::trimmedWhitespaceAndNewlines(calendarName);
    if (name.isEmpty())
        return tr("Calendar color");
    return tr("Color for ") + name;
}

QAbstractButton* CalendarColorControl::swatch() const
{
    return swatch_;
}

// Opens or closes the popover to match the flag. The flag is set before hide(), so a call that
// comes back in through the visibility signal finds it already false.
void CalendarColorControl::setPicking(bool picking)
{
    if (picking == isPicking_)
        return;
    isPicking_ = picking;
    if (!picking) {
        if (popover_ && popover_->isVisible())
            popover_->hide();
        return;
    }
    if (!popover_) {
        popover_ = new CalendarColorPopover(this);
        connect(popover_, &CalendarColorPopover::palettePicked, this, &CalendarColorControl::pickPalette);
        connect(popover_, &CalendarColorPopover::resetRequested, this, &CalendarColorControl::resetToCalendar);
        connect(popover_, &CalendarColorPopover::customRequested, this, &CalendarColorControl::openCustomDialog);
        connect(popover_, &CalendarColorPopover::visibilityChanged, this,
                &CalendarColorControl::popoverVisibilityChanged);
    }
    // Filled afresh at each opening. The size is adjusted before the position is worked out, since
    // centring uses the popover's width.
    popover_->setColorHex(colorHex_);
    popover_->setShowsReset(showsReset_);
    popover_->setCustomColor(customColor());
    popover_->adjustSize();
    // Below the swatch, centred on it, kept on the swatch's screen.
    QPoint topLeft = swatch_->mapToGlobal(QPoint(swatch_->width() / 2 - popover_->width() / 2, swatch_->height()));
    if (const QScreen* screen = swatch_->screen()) {
        const QRect available = screen->availableGeometry();
        // On a screen from 0 to 1919, a popover 200 wide starts at 1719 at most. One wider than
        // the screen would put the upper limit below the lower, which std::clamp does not allow,
        // so the inner max lets the left edge win.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - popover_->width())));
    }
    popover_->move(topLeft);
    popover_->show();
}

void CalendarColorControl::pickPalette(const QString& hex)
{
    // Cancelled before the popover closes: closing flushes, and a custom colour still waiting
    // would then replace the palette pick.
    customCommits_.cancel();
    if (onChange_)
        onChange_(hex);
    setPicking(false);
}

void CalendarColorControl::resetToCalendar()
{
    customCommits_.cancel();
    // An empty optional, not a hex string, marks a reset.
    if (onChange_)
        onChange_(std::nullopt);
    setPicking(false);
}

void CalendarColorControl::openCustomDialog()
{
    if (!dialog_) {
        // Not modal, and owned by the control: it stays beside the window while the user tries
        // colours, and goes with the control.
        dialog_ = new QColorDialog(this);
        dialog_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        dialog_->setWindowTitle(tr("Custom…"));
        connect(dialog_, &QColorDialog::currentColorChanged, this, &CalendarColorControl::customColorChosen);
        // Closing the dialog ends the drag: hand on what waits.
        connect(dialog_, &QDialog::finished, &customCommits_, &ColorCommitDebouncer::flush);
    }
    {
        // Without the blocker, setting the starting colour would emit currentColorChanged and be
        // taken for the user's choice. It is read before the popover closes, as the flush on
        // closing may use up the waiting colour.
        const QSignalBlocker quiet(dialog_);
        dialog_->setCurrentColor(customColor());
    }
    // The popup would take the first click into the dialog for itself.
    setPicking(false);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void CalendarColorControl::customColorChosen(const QColor& color)
{
    // A colour that has no hex form is ignored, and whatever was waiting stays.
    const std::optional<QString> hex = CalendarColorHex::hexString(color);
    if (!hex)
        return;
    customCommits_.update(*hex, colorHex_, [this](const QString& chosen) {
        if (onChange_)
            onChange_(chosen);
    });
}

void CalendarColorControl::popoverVisibilityChanged(bool visible)
{
    if (visible)
        return;
    // Cleared directly because the popover can also close without setPicking(); otherwise the next
    // click on the swatch would count as closing.
    isPicking_ = false;
    customCommits_.flush();
}

QColor CalendarColorControl::customColor() const
{
    // A waiting colour goes before the stored one: with red stored and blue waiting, this gives
    // blue.
    return CalendarColorHex::color(customCommits_.pendingHex().value_or(colorHex_));
}

void CalendarColorControl::showCustomColor()
{
    if (popover_)
        popover_->setCustomColor(customColor());
}

} // namespace vantory
