#include "FeedTestServer.h"

#include <QTcpSocket>

#include <array>

namespace vantory::test {

namespace {

quint32 crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

FeedTestServer::FeedTestServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

FeedTestServer::~FeedTestServer()
{
    for (QTcpSocket* socket : pending_.keys())
        socket->abort();
}

QString FeedTestServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

QString FeedTestServer::refusedURL()
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/feed.ics").arg(port);
}

void FeedTestServer::setRoute(const QString& path, Route route)
{
    QMutexLocker lock(&mutex_);
    routes_.insert(path, std::move(route));
}

QList<FeedTestServer::Request> FeedTestServer::requests(const QString& path) const
{
    QMutexLocker lock(&mutex_);
    QList<Request> matching;
    for (const Request& request : requests_) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void FeedTestServer::clearRequests()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

QByteArray FeedTestServer::gzip(const QByteArray& data)
{
    // qCompress gives a 4-byte length, a zlib header of 2 bytes, the deflate data and 4 bytes of
    // Adler-32; gzip wraps the same deflate data differently.
    const QByteArray zlib = qCompress(data, 6);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 6 - 4);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out.append(deflate);
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, quint32(data.size()));
    return out;
}

void FeedTestServer::onConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FeedTestServer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = pending_[socket];
    buffer.append(socket->readAll());
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.path = QString::fromLatin1(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    {
        QMutexLocker lock(&mutex_);
        requests_.append(request);
    }
    answer(socket, request);
}

void FeedTestServer::answer(QTcpSocket* socket, const Request& request)
{
    Route route;
    {
        QMutexLocker lock(&mutex_);
        route = routes_.value(request.path, Route(404, "not here").typed("text/plain"));
    }
    const bool notModified =
        route.status == 200
        && ((route.etag && request.headers.value("if-none-match") == *route.etag)
            || (route.lastModified && request.headers.value("if-modified-since") == *route.lastModified));
    const int status = notModified ? 304 : route.status;
    QByteArray body = notModified ? QByteArray() : route.body;
    if (route.gzip && !notModified)
        body = gzip(body);

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Connection: close\r\n";
    if (!notModified)
        head += "Content-Type: " + route.contentType + "\r\n";
    if (route.etag)
        head += "ETag: " + *route.etag + "\r\n";
    if (route.lastModified)
        head += "Last-Modified: " + *route.lastModified + "\r\n";
    if (route.gzip && !notModified)
        head += "Content-Encoding: gzip\r\n";
    if (status != 304 && (route.declareLength || route.declaredLength))
        head += "Content-Length: " + QByteArray::number(route.declaredLength.value_or(body.size())) + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (route.stallAfter && !notModified) {
        socket->write(body.left(*route.stallAfter));
        return;
    }
    if (route.truncate && !notModified) {
        socket->write(body.left(body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    socket->write(body);
    socket->disconnectFromHost();
}

} // namespace vantory::test
