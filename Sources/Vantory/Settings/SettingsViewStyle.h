#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Colours and fonts of the calendar settings views. They follow the palette the views are shown
// with (the preferences window's), light or dark.
namespace vantory::SettingsViewStyle {

// Dimmed text: the text colour at 60 %.
QColor secondaryText(const QWidget& widget);
QColor red(const QWidget& widget);
QColor green(const QWidget& widget);
QColor yellow(const QWidget& widget);

// The widget's font scaled for captions, callouts and headlines.
QFont caption(const QWidget& widget);
QFont callout(const QWidget& widget);
QFont headline(const QWidget& widget);

// A label for text from calendars, feeds or the user: plain text, never markup or links.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// A plain label that wraps onto as many lines as it needs.
QLabel* wrappingLabel(const QString& text, QWidget* parent = nullptr);
void setTextColor(QLabel& label, const QColor& color);
// Marks a label as dimmed text and colours it; `recolorSecondary` colours every marked label under
// `root` again after a change of palette.
void setSecondary(QLabel& label);
void recolorSecondary(QWidget& root);

} // namespace vantory::SettingsViewStyle
