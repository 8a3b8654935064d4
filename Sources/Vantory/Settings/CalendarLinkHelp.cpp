/*
 * Builds a help panel whose picker, title, notes and steps follow one stored value, provider_. A
 * newly checked segment and a direct call both go through setProvider(), which stores the
 * provider, checks its segment, refills the panel with showSteps() and then emits providerChanged.
 * The notes are built once and only shown or hidden, while the title and step texts are set anew.
 * Colours are handled apart from this by recolor(), at the end of construction and on a palette
 * change.
 */
#include "Vantory/Settings/CalendarLinkHelp.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Settings/OnlineAccountsSettings.h"
#include "Vantory/Settings/SettingsViewStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

using namespace SettingsViewStyle;

// Members are initialised in the order the class declares them, so googleNote_ must stay declared
// before openAccounts_, and stepsBox_ before steps_: the later one of each pair takes the earlier
// as its parent.
CalendarLinkHelp::CalendarLinkHelp(OnlineAccountsSettings& accounts, QWidget* parent)
    : QWidget(parent),
      segments_(new QButtonGroup(this)),
      title_(plainLabel({}, this)),
      googleNote_(new QWidget(this)),
      openAccounts_(new QPushButton(tr("Open Online Accounts…"), googleNote_)),
      stepsBox_(new QWidget(this)),
      steps_(new QGridLayout(stepsBox_)),
      outlookNote_(wrappingLabel(tr("Work accounts may have publishing disabled by the admin."), this)),
      lock_(new QLabel(this))
{
    // Comes first because the title's medium font below is derived from font().
    setFont(callout(*this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // The provider picker: one segment per service, exactly one chosen.
    auto* segmentRow = new QHBoxLayout;
    segmentRow->setSpacing(0);
    for (const CalendarLinkProvider provider : EnumCases<CalendarLinkProvider>::values) {
        auto* button = new QToolButton(this);
        button->setText(displayName(provider));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum value serves as the button's id, so a segment can be found from its provider
        // and a provider from the toggled id.
        segments_->addButton(button, int(provider));
        segmentRow->addWidget(button);
    }
    segments_->setExclusive(true);
    segments_->button(int(provider_))->setChecked(true);
    // The segment checked, however: a screen reader's toggle action checks one without a click.
    connect(segments_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // In an exclusive group a change reports two toggles, the old segment going off and the
        // new one on; only the second names the choice.
        if (checked)
            setProvider(static_cast<CalendarLinkProvider>(id));
    });
    layout->addLayout(segmentRow);

    QFont medium = font();
    medium.setWeight(QFont::Medium);
    title_->setFont(medium);
    layout->addWidget(title_);

    auto* google = new QVBoxLayout(googleNote_);
    google->setContentsMargins(0, 0, 0, 0);
    google->setSpacing(6);
    google->addWidget(wrappingLabel(tr("Google can take several hours to reflect changes in this feed; for "
                                       "up-to-the-minute changes, add the Google account in Settings \u203A Online "
                                       "Accounts instead."),
                                    googleNote_));
    // Keeps Enter in a surrounding dialog from pressing this button.
    openAccounts_->setAutoDefault(false);
    // Asked once, here: a later change in availability does not alter the button.
    openAccounts_->setVisible(accounts.isAvailable());
    // Captures the settings object by reference, so it must outlive this widget's button.
    connect(openAccounts_, &QPushButton::clicked, this, [&accounts] { accounts.open(); });
    google->addWidget(openAccounts_, 0, Qt::AlignLeft);
    QLabel* useLink = wrappingLabel(tr("Use the link only if you can't or won't add the account there:"), googleNote_);
    setSecondary(*useLink);
    google->addWidget(useLink);
    layout->addWidget(googleNote_);

    steps_->setContentsMargins(0, 0, 0, 0);
    steps_->setHorizontalSpacing(6);
    steps_->setVerticalSpacing(4);
    steps_->setColumnStretch(1, 1);
    layout->addWidget(stepsBox_);

    setSecondary(*outlookNote_);
    layout->addWidget(outlookNote_);

    auto* lockRow = new QHBoxLayout;
    lockRow->setSpacing(6);
    lock_->setFixedSize(14, 14);
    lockRow->addWidget(lock_, 0, Qt::AlignTop);
    QLabel* lockText = wrappingLabel(
        tr("This link lets anyone who has it see your calendar. Vantory keeps it in your keyring."), this);
    setSecondary(*lockText);
    lockRow->addWidget(lockText, 1);
    layout->addLayout(lockRow);

    // Called directly for the first fill, as setProvider() would return at once for the provider
    // already stored.
    showSteps();
    recolor();
}

void CalendarLinkHelp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void CalendarLinkHelp::recolor()
{
    recolorSecondary(*this);
    // The lock is a pixmap in a fixed colour, so it has to be drawn again when the palette
    // changes.
    lock_->setPixmap(Symbol::icon(u"lock", secondaryText(*this), 14).pixmap(QSize(14, 14), devicePixelRatioF()));
}

void CalendarLinkHelp::setProvider(CalendarLinkProvider provider)
{
    // Also ends the recursion: checking the segment below toggles the group, which calls back in
    // here with the provider already stored.
    if (provider == provider_)
        return;
    // Must precede the check of the segment; otherwise the nested call would pass the test above,
    // and providerChanged would be emitted twice.
    provider_ = provider;
    segments_->button(int(provider))->setChecked(true);
    showSteps();
    Q_EMIT providerChanged();
}

QAbstractButton* CalendarLinkHelp::segment(CalendarLinkProvider provider) const
{
    return segments_->button(int(provider));
}

QList<std::pair<QString, QString>> CalendarLinkHelp::shownSteps() const
{
    QList<std::pair<QString, QString>> shown;
    for (const auto& [number, text] : stepLabels_) {
        // isHidden() reflects the label's own setting, whereas isVisible() would be false for each
        // step while the panel itself is not on screen.
        if (!text->isHidden())
            shown.append(std::make_pair(number->isHidden() ? QString() : number->text(), text->text()));
    }
    return shown;
}

void CalendarLinkHelp::showSteps()
{
    title_->setText(title(provider_));
    // The chosen segment also reads in bold: a pressed button alone is faint in some palettes.
    for (QAbstractButton* button : segments_->buttons()) {
        QFont font = button->font();
        font.setBold(button == segments_->button(int(provider_)));
        button->setFont(font);
    }
    googleNote_->setVisible(provider_ == CalendarLinkProvider::google);
    outlookNote_->setVisible(provider_ == CalendarLinkProvider::outlook);

    const QStringList list = steps(provider_);
    // Rows are made once for the longest list and reused, so nothing is added while shown.
    while (stepLabels_.size() < list.size()) {
        // The constructor starts with Google's four steps, and the other lists have at most three,
        // so later calls find enough rows. A longer list would add its missing rows when first
        // chosen.
        const int row = int(stepLabels_.size());
        QLabel* number = plainLabel(QStringLiteral("%1.").arg(row + 1), stepsBox_);
        setSecondary(*number);
        QLabel* text = wrappingLabel({}, stepsBox_);
        steps_->addWidget(number, row, 0, Qt::AlignTop | Qt::AlignRight);
        steps_->addWidget(text, row, 1);
        stepLabels_.append(std::make_pair(number, text));
    }
    // A single step is never numbered.
    const bool numbered = list.size() >= 2;
    for (qsizetype row = 0; row < stepLabels_.size(); ++row) {
        const auto& [number, text] = stepLabels_[row];
        const bool shown = row < list.size();
        // After Google, Outlook's three steps fill rows 0 to 2 and row 3 is hidden; the single
        // step for other calendars keeps row 0 but loses its "1.".
        number->setVisible(shown && numbered);
        text->setVisible(shown);
        text->setText(shown ? list[row] : QString());
    }
}

} // namespace vantory
