#pragma once

#include <QByteArray>
#include <QSet>
#include <QtGlobal>

namespace vantory {

// The integers a JSON text writes as plain digits ("-12", never "12.0" or "1e3"), for vouching
// for a large number the parser has read: it reads any other form through a double, which may
// have rounded it. The text is scanned only when first asked, since few texts hold such numbers.
class JsonIntegerLiterals {
public:
    explicit JsonIntegerLiterals(QByteArray text) : text_(std::move(text)) { }

    // Whether `value` is written as plain digits somewhere outside the text's strings.
    bool contains(qint64 value) const;

private:
    void scan() const;

    QByteArray text_;
    mutable bool scanned_ = false;
    mutable QSet<QByteArray> literals_;
};

} // namespace vantory
