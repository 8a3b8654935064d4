#include "Vantory/Preferences/PreferencesErrorCaption.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Shared/SchemeTextColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QEvent>
#include <QFontMetrics>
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
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = text_->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    text_->setFont(font);
    SchemeTextColor::follow(text_, QPalette::WindowText, &SchemePalette::errorText);
    // Two lines at most; the label can still be selected and copied whole.
    text_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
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
    text_->setText(message);
    setVisible(!message.isEmpty());
}

QString PreferencesErrorCaption::message() const
{
    return text_->text();
}

} // namespace vantory
