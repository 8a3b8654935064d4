#pragma once

#include <QString>
#include <QStringView>

// Other people's text (titles, calendar names, locations) made fit for one line of a panel.
namespace vantory::PanelText {

// Line and paragraph breaks and tabs become blanks, and the text is cut after `maxCharacters`
// grapheme clusters: a line shows far fewer, and eliding a megabyte of title on every repaint
// would stall the panel.
QString singleLine(QStringView text, qsizetype maxCharacters = 400);

} // namespace vantory::PanelText
