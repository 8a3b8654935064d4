#pragma once

#include <QString>
#include <QStringView>

namespace vantory::TextFolding {

// The text with letter case and diacritics folded away, independent of any locale: "Café" and
// "CAFE" both give "cafe". Marks are stripped after canonical decomposition, so precomposed and
// decomposed spellings fold alike. For matching only; never shown.
QString foldingCaseAndDiacritics(QStringView text);

} // namespace vantory::TextFolding
