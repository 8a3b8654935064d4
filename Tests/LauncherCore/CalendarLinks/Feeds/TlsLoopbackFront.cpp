/*
 * Makes a short-lived certificate, listens with it on a free loopback port, and relays the
 * decrypted bytes of each connection to a plain backend server and back. The constructor does the
 * set-up in order and stops at the first failure, leaving the reason in error_; an empty error_
 * means the front is listening. After that the work is driven by socket signals, so the thread
 * that owns the object must run an event loop.
 */
#include "TlsLoopbackFront.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

namespace vantory::test {

using namespace Qt::StringLiterals;

namespace {

QString runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(u"openssl"_s, arguments);
    // waitForFinished also returns false when the tool could not be started, so a missing openssl
    // ends up here as well. An empty result means success to the callers.
    if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return u"openssl "_s + arguments.constFirst() + u" failed: "_s + QString::fromUtf8(tool.readAll());
    return {};
}

} // namespace

TlsLoopbackFront::TlsLoopbackFront(quint16 backendPort, const QString& folder) : backendPort_(backendPort)
{
    if (!makeCertificate(folder))
        return;
    connect(&server_, &QSslServer::pendingConnectionAvailable, this, &TlsLoopbackFront::onConnection);
    // Port 0 lets the system pick a free port, which url() reads back from the server; the URL is
    // therefore usable only after this call has succeeded.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        error_ = u"cannot listen: "_s + server_.errorString();
}

bool TlsLoopbackFront::makeCertificate(const QString& folder)
{
    const QString key = folder + u"/key.pem"_s, certificate = folder + u"/certificate.pem"_s;
    trustStore_ = folder + u"/trust"_s;
    if (!QDir().mkpath(trustStore_)) {
        error_ = u"cannot make the trust store's folder"_s;
        return false;
    }
    // Clients compare the address they dial with the subjectAltName, hence the IP entry. The key
    // is written without a passphrase because it is read back below without one, and its type must
    // match the QSsl::Ec given there.
    error_ = runTool({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                      u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                      u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, certificate});
    if (!error_.isEmpty())
        return false;
    // The store holds the certificate under the hashed name by which TLS libraries look it up.
    if (!QFile::copy(certificate, trustStore_ + u"/vantory-test.pem"_s)) {
        error_ = u"cannot copy the certificate into the trust store"_s;
        return false;
    }
    error_ = runTool({u"rehash"_s, trustStore_});
    if (!error_.isEmpty())
        return false;
    QFile keyFile(key), certificateFile(certificate);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) {
        error_ = u"cannot read the key or the certificate"_s;
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    certificate_ = QSslCertificate(certificateFile.readAll());
    configuration.setLocalCertificate(certificate_);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    return true;
}

QString TlsLoopbackFront::url(const QString& path) const
{
    return u"https://127.0.0.1:%1%2"_s.arg(server_.serverPort()).arg(path);
}

void TlsLoopbackFront::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        auto* backend = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, backend, [client, backend] {
            if (backend->state() == QAbstractSocket::ConnectedState)
                backend->write(client->readAll());
        });
        // Bytes that arrive before the backend is connected stay in the client's buffer, and this
        // sends them on.
        connect(backend, &QTcpSocket::connected, client, [client, backend] { backend->write(client->readAll()); });
        connect(backend, &QTcpSocket::readyRead, client, [client, backend] { client->write(backend->readAll()); });
        connect(backend, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        // The backend socket is a child of the client, so deleting the client frees both.
        connect(client, &QTcpSocket::disconnected, client, [client, backend] {
            backend->disconnectFromHost();
            client->deleteLater();
        });
        backend->connectToHost(QHostAddress::LocalHost, backendPort_);
    }
}

} // namespace vantory::test
