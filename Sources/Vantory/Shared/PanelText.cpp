#include "Vantory/Shared/PanelText.h"

#include "SharedCore/Graphemes.h"

namespace vantory::PanelText {

QString singleLine(QStringView text, qsizetype maxCharacters)
{
    // Grapheme clusters are never longer than a few dozen units in real text; cutting the units
    // first keeps the cluster walk short for a huge text.
    QString line = Graphemes::prefix(text.left(maxCharacters * 8), maxCharacters);
    for (QChar& c : line) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\t':
        case u'\v':
        case u'\f':
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
        case 0x0085: // next line
            c = u' ';
            break;
        default:
            break;
        }
    }
    return line;
}

} // namespace vantory::PanelText
