/*
 * Lays out one calendar link as checkbox, swatch, name over status, Google warning, Edit and
 * Remove, and turns the user's actions on them into signals. The constructor builds the controls
 * once; showLink then fills them, as often as needed, from values worked out elsewhere. The row
 * changes no settings itself: it keeps a copy of the link and whether the status is an error. Both
 * the status colour and the symbols are fixed when set, so changeEvent works them out again for a
 * new palette.
 */
#include "Vantory/Settings/CalendarLinkRow.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/GoogleDelayWarning.h"
#include "Vantory/Settings/SettingsViewStyle.h"
#include "Vantory/Shared/ClampedLabel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

using namespace SettingsViewStyle;

namespace {

// Makes a button without an icon: paintSymbols draws it, as the tint comes from the palette and
// has to be redone when that changes.
QToolButton* symbolButton(const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

CalendarLinkRow::CalendarLinkRow(QWidget* parent)
    : QWidget(parent),
      checkBox_(new QCheckBox(this)),
      color_(new CalendarColorControl(QStringLiteral("#34C759"), {}, false, {}, this)),
      name_(new ClampedLabel(1, this)),
      // Whole: the status may say what went wrong and what to do, with a long host name in it.
      status_(new ClampedLabel(ClampedLabel::anyLines, this)),
      google_(new QLabel(this)),
      edit_(symbolButton(tr("Edit"), this)),
      remove_(symbolButton(tr("Remove"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    // The checkbox and swatch sit on the name's line.
    layout->addWidget(checkBox_, 0, Qt::AlignTop);
    layout->addWidget(color_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_->setTextInteractionFlags(Qt::NoTextInteraction);
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    status_->setFont(caption(*this));
    texts->addWidget(name_);
    texts->addWidget(status_);
    layout->addLayout(texts, 1);
    google_->setFixedSize(16, 16);
    // A fixed sentence; no markup in it.
    google_->setToolTip(GoogleDelayWarning::text());
    // The warning is a bare picture, so a screen reader gets the tooltip's sentence as its name.
    google_->setAccessibleName(GoogleDelayWarning::text());
    layout->addWidget(google_, 0, Qt::AlignTop);
    layout->addWidget(edit_, 0, Qt::AlignTop);
    layout->addWidget(remove_, 0, Qt::AlignTop);

    color_->setOnChange([this](const std::optional<QString>& hex) {
        // No reset is offered here.
        if (hex)
            Q_EMIT colorChosen(*hex);
    });
    // Toggled, as a screen reader's action changes it too; showLink fills it under a blocker.
    connect(checkBox_, &QCheckBox::toggled, this, &CalendarLinkRow::enabledToggled);
    connect(edit_, &QToolButton::clicked, this, &CalendarLinkRow::editRequested);
    connect(remove_, &QToolButton::clicked, this, &CalendarLinkRow::removeRequested);
    // Runs last, as it needs the warning label and both buttons to exist.
    paintSymbols();
}

// Overwrites everything the row shows, so it can be called again on a live row. The link is stored
// first: the signals carry no link, and their receivers ask link() which one is meant.
void CalendarLinkRow::showLink(const CalendarLink& link, bool enabled, const QString& colorHex,
                               const CalendarLinkRowStatus::Line& status, bool isGoogle)
{
    link_ = link;
    {
        // Without the blocker, filling in the state would emit enabledToggled as if the user had
        // clicked, and the owner would answer with an edit of the settings.
        const QSignalBlocker quiet(checkBox_);
        checkBox_->setChecked(enabled);
    }
    checkBox_->setAccessibleName(link.name);
    color_->setColorHex(colorHex);
    color_->setCalendarName(link.name);
    name_->setFullText(link.name);
    status_->setFullText(status.message);
    // Kept so that a palette change can choose the colour again without the status line at hand.
    statusIsError_ = status.isError;
    setTextColor(*status_, status.isError ? red(*this) : secondaryText(*this));
    google_->setVisible(isGoogle);
    edit_->setAccessibleName(tr("Edit ") + link.name);
    remove_->setAccessibleName(tr("Remove ") + link.name);
}

void CalendarLinkRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        setTextColor(*status_, statusIsError_ ? red(*this) : secondaryText(*this));
        paintSymbols();
    }
}

void CalendarLinkRow::paintSymbols()
{
    // Drawn at the screen's pixel ratio, as a label shows the pixmap it is given: at ratio 2, the
    // 16-point symbol needs 32 pixels a side.
    google_->setPixmap(
        Symbol::icon(u"exclamationmark.triangle", yellow(*this), 16).pixmap(QSize(16, 16), devicePixelRatioF()));
    const QColor text = palette().color(QPalette::ButtonText);
    edit_->setIcon(Symbol::icon(u"pencil", text, 16));
    remove_->setIcon(Symbol::icon(u"minus.circle", text, 16));
}

} // namespace vantory
