#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace vantory {

// An absolute or relative URL reference as RFC 3986 writes it. The original text is the
// identity: equality, hashing and order compare it unchanged (QUrl normalises, which would merge
// links the user sees as different). Components are split once, at parse time.
class Url {
public:
    struct QueryItem {
        QString name;
        std::optional<QString> value; // absent for "name" without "="
        friend bool operator==(const QueryItem&, const QueryItem&) = default;
    };

    Url() = default;

    // Refuses text that is not URL syntax: characters outside RFC 3986 (spaces, non-ASCII, "<",
    // "\"", "{", ...), a "%" not followed by two hexadecimal digits, "[" or "]" outside the host,
    // a malformed scheme or port.
    static std::optional<Url> parse(QStringView text);

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // As written (no case folding); empty when the reference has none.
    QString scheme() const { return part(scheme_); }
    bool hasAuthority() const { return authority_.start >= 0; }
    QString authority() const { return part(authority_); }
    QString userInfo() const { return part(userInfo_); }
    // Percent-decoded when that succeeds, without the brackets of an IP literal.
    QString host() const;
    QString rawHost() const { return part(host_); }
    std::optional<int> port() const;
    // Percent-encoded, as written.
    QString path() const { return part(path_); }
    bool hasQuery() const { return query_.start >= 0; }
    QString query() const { return part(query_); }
    bool hasFragment() const { return fragment_.start >= 0; }
    QString fragment() const { return part(fragment_); }

    // The query split at "&" and at each pair's first "=", names and values percent-decoded
    // ("+" stays "+"); a piece that cannot be decoded is kept as written. Nothing without a query.
    std::optional<QList<QueryItem>> queryItems() const;

    // Decodes "%XX" sequences as UTF-8. Fails on a "%" not followed by two hexadecimal digits and
    // on bytes that are not valid UTF-8.
    static std::optional<QString> percentDecode(QStringView text);
    // Percent-encodes every UTF-8 byte that is not ASCII alphanumeric and not in `allowed`.
    static QString percentEncode(QStringView text, QStringView allowed);

    friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }
    friend std::strong_ordering operator<=>(const Url& a, const Url& b)
    {
        const int r = QString::compare(a.text_, b.text_, Qt::CaseSensitive);
        return r < 0 ? std::strong_ordering::less : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    struct Span {
        qsizetype start = -1;
        qsizetype length = 0;
    };
    QString part(Span span) const { return span.start < 0 ? QString() : text_.mid(span.start, span.length); }

    QString text_;
    Span scheme_, authority_, userInfo_, host_, port_, path_, query_, fragment_;
};

inline size_t qHash(const Url& url, size_t seed = 0) noexcept
{
    return qHash(url.text(), seed);
}

} // namespace vantory
