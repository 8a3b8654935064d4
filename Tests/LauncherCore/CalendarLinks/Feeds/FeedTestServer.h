#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

namespace vantory::test {

// A feed server on 127.0.0.1 for the download and refresh tests, on the thread that makes it
// (which must run its event loop while clients wait, as QCoro::waitFor does). Each path answers as
// its route says; every request is recorded with its header fields (names in lower case).
class FeedTestServer : public QObject {
public:
    struct Route {
        Route(int status = 200, QByteArray body = {}) : status(status), body(std::move(body)) { }

        int status = 200;
        QByteArray body;
        // Sent when set; a request whose "If-None-Match" or "If-Modified-Since" equals them gets 304.
        std::optional<QByteArray> etag;
        std::optional<QByteArray> lastModified;
        QByteArray contentType = "text/calendar; charset=utf-8";
        // The body goes out gzip-compressed, as "Content-Encoding: gzip".
        bool gzip = false;
        // Sent as this "Content-Encoding", the body as it stands (already encoded, or not quite).
        std::optional<QByteArray> contentEncoding;
        // Sent as the "Location" field.
        std::optional<QByteArray> location;
        // Without a length the body ends when the connection closes.
        bool declareLength = true;
        // A declared length other than the body's.
        std::optional<qint64> declaredLength;
        // Headers and the first `stallAfter` bytes of the body, then nothing while the client waits.
        std::optional<qint64> stallAfter;
        // The full length is declared, half the body is sent, and the connection closes.
        bool truncate = false;

        Route withETag(QByteArray value) const
        {
            Route r = *this;
            r.etag = std::move(value);
            return r;
        }
        Route withLastModified(QByteArray value) const
        {
            Route r = *this;
            r.lastModified = std::move(value);
            return r;
        }
        Route typed(QByteArray value) const
        {
            Route r = *this;
            r.contentType = std::move(value);
            return r;
        }
        Route gzipped() const
        {
            Route r = *this;
            r.gzip = true;
            return r;
        }
        Route encoded(QByteArray encoding) const
        {
            Route r = *this;
            r.contentEncoding = std::move(encoding);
            return r;
        }
        Route redirecting(QByteArray to) const
        {
            Route r = *this;
            r.location = std::move(to);
            return r;
        }
        Route unsized() const
        {
            Route r = *this;
            r.declareLength = false;
            return r;
        }
        Route declaring(qint64 length) const
        {
            Route r = *this;
            r.declaredLength = length;
            return r;
        }
        Route stallingAfter(qint64 bytes) const
        {
            Route r = *this;
            r.stallAfter = bytes;
            return r;
        }
        Route cutOff() const
        {
            Route r = *this;
            r.truncate = true;
            return r;
        }
    };
    struct Request {
        QString path;
        QMap<QByteArray, QByteArray> headers;
    };

    FeedTestServer();
    ~FeedTestServer() override;

    QString url(const QString& path) const;
    void setRoute(const QString& path, Route route);
    QList<Request> requests(const QString& path) const;
    void clearRequests();
    // An address on which nothing listens.
    static QString refusedURL();

    static QByteArray gzip(const QByteArray& data);
    // A valid gzip stream of `size` zero bytes, about a thousandth of that long, made at once
    // without holding the zeros: one deflate block whose codes for "258 more of the same" take
    // two bits.
    static QByteArray gzipOfZeros(qint64 size);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    QHash<QString, Route> routes_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
    mutable QMutex mutex_;
};

} // namespace vantory::test
