/*
 * Folds text for comparison by decomposing it, dropping non-spacing marks, folding case and
 * composing what is left.
 */
#include "SharedCore/TextFolding.h"

#include <QChar>
#include <QList>

namespace vantory::TextFolding {

QString foldingCaseAndDiacritics(QStringView text)
{
    // UCS-4 has one element per code point, so a mark that takes a surrogate pair in UTF-16 is
    // classified whole.
    const QList<uint> scalars = text.toString().normalized(QString::NormalizationForm_D).toUcs4();
    QList<uint> kept;
    kept.reserve(scalars.size());
    for (const uint scalar : scalars) {
        if (QChar::category(char32_t(scalar)) != QChar::Mark_NonSpacing)
            kept.append(scalar);
    }
    const QString stripped = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
    return stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace vantory::TextFolding
