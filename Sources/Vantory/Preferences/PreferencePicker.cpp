/*
 * Builds a row of label, optional caption and combo box, and keeps the choices in the combo box
 * alone, each item's text being the name and its data the value. Code changes the selection with
 * the combo box's signals blocked, while a user's pick travels from activated to chosen as the
 * item's value.
 */
#include "Vantory/Preferences/PreferencePicker.h"

#include "Vantory/Preferences/PreferenceRowStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantory {

PreferencePicker::PreferencePicker(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent),
      comboBox_(new QComboBox(this))
{
    auto* titleLabel = new QLabel(title, this);
    // Plain text, so a title that looks like markup shows as written.
    titleLabel->setTextFormat(Qt::PlainText);
    auto* labels = new QVBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(2);
    labels->addWidget(titleLabel);
    if (!caption.isEmpty()) {
        auto* captionLabel = new QLabel(caption, this);
        captionLabel->setTextFormat(Qt::PlainText);
        captionLabel->setWordWrap(true);
        captionLabel->setFont(PreferenceRowStyle::caption(font()));
        captionLabel->setForegroundRole(QPalette::PlaceholderText);
        labels->addWidget(captionLabel);
    }
    comboBox_->setAccessibleName(title);
    comboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The labels take the spare width; the combo box gets no stretch.
    row->addLayout(labels, 1);
    row->addWidget(comboBox_, 0, Qt::AlignVCenter);

    // Only the user's picks: a choice shown by code is no edit.
    connect(comboBox_, &QComboBox::activated, this,
            [this](int index) { Q_EMIT chosen(comboBox_->itemData(index).toLongLong()); });
}

void PreferencePicker::setChoices(const QList<Choice>& choices, qint64 current)
{
    // An equal list keeps its items, and just the selection moves.
    if (choices != this->choices()) {
        const QSignalBlocker blocker(comboBox_);
        comboBox_->clear();
        for (const Choice& choice : choices)
            comboBox_->addItem(choice.first, choice.second);
    }
    setCurrent(current);
}

void PreferencePicker::setCurrent(qint64 value)
{
    // A value not in the list gives index -1, which clears the selection; current() then returns
    // 0, just as for a choice whose value is 0.
    const QSignalBlocker blocker(comboBox_);
    comboBox_->setCurrentIndex(comboBox_->findData(value));
}

qint64 PreferencePicker::current() const
{
    return comboBox_->currentData().toLongLong();
}

QList<PreferencePicker::Choice> PreferencePicker::choices() const
{
    QList<Choice> result;
    for (int i = 0; i < comboBox_->count(); ++i)
        result.append({comboBox_->itemText(i), comboBox_->itemData(i).toLongLong()});
    return result;
}

} // namespace vantory
