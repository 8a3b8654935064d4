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

// The CRC-32 of `count` zero bytes, without reading them: each zero bit is one linear step of the
// register, and the steps for 2^k bits are found by squaring.
quint32 crc32OfZeros(qint64 count)
{
    using Matrix = std::array<quint32, 32>;
    const auto times = [](const Matrix& matrix, quint32 vector) {
        quint32 sum = 0;
        for (int row = 0; vector != 0; vector >>= 1, ++row) {
            if (vector & 1)
                sum ^= matrix[row];
        }
        return sum;
    };
    const auto square = [&](const Matrix& matrix) {
        Matrix squared{};
        for (int row = 0; row < 32; ++row)
            squared[row] = times(matrix, matrix[row]);
        return squared;
    };
    Matrix step{}; // one zero bit
    step[0] = 0xEDB88320u;
    for (int row = 1; row < 32; ++row)
        step[row] = 1u << (row - 1);
    for (int k = 0; k < 3; ++k) // eight bits: one zero byte
        step = square(step);
    quint32 crc = 0xFFFFFFFFu;
    for (qint64 left = count; left > 0; left >>= 1) {
        if (left & 1)
            crc = times(step, crc);
        step = square(step);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Deflate's bit order: numbers go in from their lowest bit, Huffman codes from their highest.
class BitWriter {
public:
    void number(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i)
            bit((value >> i) & 1);
    }
    void code(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    void zeroBits(qint64 count)
    {
        for (; count > 0 && used_ != 0; --count)
            bit(0);
        out_.append(QByteArray(count / 8, '\0'));
        for (count %= 8; count > 0; --count)
            bit(0);
    }
    QByteArray finish()
    {
        if (used_ != 0)
            out_.append(char(pending_));
        used_ = 0;
        pending_ = 0;
        return std::move(out_);
    }

private:
    void bit(quint32 value)
    {
        pending_ |= quint8(value << used_);
        if (++used_ == 8) {
            out_.append(char(pending_));
            used_ = 0;
            pending_ = 0;
        }
    }

    QByteArray out_;
    quint8 pending_ = 0;
    int used_ = 0;
};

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

QByteArray FeedTestServer::gzipOfZeros(qint64 size)
{
    // One final block with codes of its own. Literal/length codes: 285 (copy 258 bytes) is "0",
    // literal 0 is "10", end of block "11"; the one distance code (1 back) is "0". Their lengths
    // are sent with a code of their own: symbol 18 (a run of unused codes) is "0", length 1 is
    // "10", length 2 is "11".
    BitWriter bits;
    bits.number(1, 1); // the final block
    bits.number(2, 2); // with codes of its own
    bits.number(286 - 257, 5); // literal/length codes sent
    bits.number(1 - 1, 5); // distance codes sent
    bits.number(18 - 4, 4); // lengths of the length code sent, in deflate's order of symbols
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (const int symbol : order)
        bits.number(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    const auto unused = [&](int count) {
        bits.code(0, 1);
        bits.number(count - 11, 7);
    };
    bits.code(3, 2); // literal 0: 2 bits
    unused(138); // literals 1 to 255
    unused(117);
    bits.code(3, 2); // end of block: 2 bits
    unused(28); // lengths 3 to 257
    bits.code(2, 2); // length 258: 1 bit
    bits.code(2, 2); // distance 1: 1 bit

    if (size > 0) {
        bits.code(2, 2); // the first zero, then copies of the byte before
        const qint64 copies = (size - 1) / 258;
        bits.zeroBits(2 * copies);
        for (qint64 rest = (size - 1) % 258; rest > 0; --rest)
            bits.code(2, 2);
    }
    bits.code(3, 2); // end of block

    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out.append(bits.finish());
    appendLittleEndian(out, crc32OfZeros(size));
    appendLittleEndian(out, quint32(size & 0xFFFFFFFF));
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
    if (route.location)
        head += "Location: " + *route.location + "\r\n";
    if (route.gzip && !notModified)
        head += "Content-Encoding: gzip\r\n";
    else if (route.contentEncoding && !notModified)
        head += "Content-Encoding: " + *route.contentEncoding + "\r\n";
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
