#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>

namespace vantory::test {

// An https front on 127.0.0.1 for a plain http server of the test: each connection's TLS ends
// here and its bytes go on to that server unchanged, both ways. Its certificate (for the address
// 127.0.0.1, made afresh with the openssl tool) is in a folder laid out as the system's trust
// store is, for a process that takes that folder as its trust store; a test in this process trusts
// `certificate()` instead.
class TlsLoopbackFront final : public QObject {
public:
    // `folder` receives the key, the certificate and the trust store.
    TlsLoopbackFront(quint16 backendPort, const QString& folder);

    // Empty once it listens; else why not.
    const QString& error() const { return error_; }
    QString url(const QString& path) const;
    const QString& trustStore() const { return trustStore_; }
    const QSslCertificate& certificate() const { return certificate_; }

private:
    bool makeCertificate(const QString& folder);
    void onConnection();

    QSslServer server_;
    quint16 backendPort_;
    QString trustStore_;
    QSslCertificate certificate_;
    QString error_;
};

} // namespace vantory::test
