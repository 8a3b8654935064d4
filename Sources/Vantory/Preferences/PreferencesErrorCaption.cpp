#include "Vantory/Preferences/PreferencesErrorCaption.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Shared/ClampedLabel.h"
#include "Vantory/Shared/SchemeTextColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace vantory {

PreferencesErrorCaption::PreferencesErrorCaption(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 0);
    layout->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignTop);
    // Whole, however long: it says what happened to the user's settings and what to do. A kept
    // file's name or a path breaks where it must rather than run past the window's edge.
    text_ = new ClampedLabel(ClampedLabel::anyLines, this);
    QFont font = text_->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    text_->setFont(font);
    SchemeTextColor::follow(text_, QPalette::WindowText, &SchemePalette::errorText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    paintGlyph();
    setVisible(false);
}

void PreferencesErrorCaption::changeEvent(QEvent* event)
{
    // The red of the new scheme after a switch.
    if (event->type() == QEvent::PaletteChange)
        paintGlyph();
    QWidget::changeEvent(event);
}

void PreferencesErrorCaption::paintGlyph()
{
    icon_->setPixmap(
        Symbol::icon(u"exclamationmark.triangle.fill", SchemePalette::errorText(palette()), 12).pixmap(12, 12));
}

void PreferencesErrorCaption::setMessage(const QString& message)
{
    text_->setFullText(message);
    setVisible(!message.isEmpty());
}

QString PreferencesErrorCaption::message() const
{
    return text_->fullText();
}

QLabel* PreferencesErrorCaption::textLabel() const
{
    return text_;
}

} // namespace vantory
