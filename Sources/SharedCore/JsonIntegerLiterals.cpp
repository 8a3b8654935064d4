/*
 * Collects a JSON text's plain integer literals in one pass, then answers lookups by comparing
 * digits as text, so no number passes through a double.
 */
#include "SharedCore/JsonIntegerLiterals.h"

#include <QByteArrayView>

namespace vantory {

bool JsonIntegerLiterals::contains(qint64 value) const
{
    if (!scanned_)
        scan();
    return literals_.contains(QByteArray::number(value));
}

void JsonIntegerLiterals::scan() const
{
    scanned_ = true;
    const qsizetype size = text_.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = text_[i];
        if (c == '"') {
            for (++i; i < size && text_[i] != '"'; ++i) {
                // Steps over the escaped character, so \" does not end the string.
                if (text_[i] == '\\')
                    ++i;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype begin = i;
            bool plain = true;
            // Consumes the whole number even once it is not plain, so 12.5 yields neither 12 nor
            // 5.
            for (++i; i < size && QByteArrayView("0123456789+-.eE").contains(text_[i]); ++i) {
                if (text_[i] < '0' || text_[i] > '9')
                    plain = false;
            }
            if (plain)
                literals_.insert(text_.sliced(begin, i - begin));
        } else {
            ++i;
        }
    }
}

} // namespace vantory
