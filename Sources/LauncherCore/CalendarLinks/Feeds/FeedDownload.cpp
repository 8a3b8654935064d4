#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace vantory::FeedDownload {

namespace {

using Result = CalendarLinkResult<FeedResponse>;

// Whether a reply that ended with `error` is the server's complete answer with `status`: no error,
// or the error Qt reports for that status itself (a 4xx or 5xx answer, 407 as a proxy error, a
// redirect without a usable "Location"). Any other error is the transport's, whatever status came
// first: a body that cannot be decoded, a cut connection, a redirect loop or downgrade.
bool isAnswer(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return true;
    const int code = int(error);
    if (status >= 500)
        return code >= 401 && code <= 499;
    if (status >= 400)
        return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
               || (status == 407 && error == QNetworkReply::ProxyAuthenticationRequiredError);
    if (status >= 300)
        return error == QNetworkReply::ProtocolUnknownError;
    return false;
}

std::optional<QString> headerText(const QNetworkReply& reply, const QByteArray& name)
{
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return QString::fromLatin1(reply.rawHeader(name));
}

// One exchange, on the session's thread. Ends exactly once, through `end`.
class Transfer {
public:
    Transfer(QNetworkReply* reply, Timeouts timeouts, CancellationToken cancellation)
        : reply_(reply),
          cancellation_(std::move(cancellation))
    {
        promise_.start();
        reply_->setReadBufferSize(readBytes);
        inactivity_.setSingleShot(true);
        inactivity_.setInterval(timeouts.inactivity);
        total_.setSingleShot(true);
        total_.setInterval(timeouts.total);
        QObject::connect(&inactivity_, &QTimer::timeout, reply_, [this] { stop(Stop::timedOut); });
        QObject::connect(&total_, &QTimer::timeout, reply_, [this] { stop(Stop::timedOut); });
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] { onMetaData(); });
        QObject::connect(reply_, &QIODevice::readyRead, reply_, [this] { onReadyRead(); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { onFinished(); });
        inactivity_.start();
        total_.start();

        // The token may be cancelled on any thread: the abort is posted to the reply's own, and
        // only while the reply exists (the guard is cleared under the lock before it goes, here or
        // when its session goes with it).
        guard_ = std::make_shared<Guard>();
        guard_->reply = reply_;
        QObject::connect(reply_, &QObject::destroyed, [guard = guard_] {
            QMutexLocker lock(&guard->mutex);
            guard->reply = nullptr;
        });
        callback_ = cancellation_.onCancel([guard = guard_] {
            QMutexLocker lock(&guard->mutex);
            if (guard->reply)
                QMetaObject::invokeMethod(
                    guard->reply, [reply = guard->reply] { reply->abort(); }, Qt::QueuedConnection);
        });
    }

    ~Transfer()
    {
        cancellation_.removeCallback(callback_);
        {
            QMutexLocker lock(&guard_->mutex);
            guard_->reply = nullptr;
        }
        // The store's shutdown deletes the session, and its replies with it, while a caller may
        // still be about to take the result.
        if (!reply_)
            return;
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }

    QFuture<Result> future() { return promise_.future(); }

private:
    enum class Stop { timedOut, tooLarge };
    struct Guard {
        QMutex mutex;
        QNetworkReply* reply = nullptr;
    };

    void stop(Stop why)
    {
        if (ended_)
            return;
        end(why == Stop::timedOut ? Result(CalendarLinkFetchError::Kind::timedOut)
                                  : Result(CalendarLinkFetchError::Kind::notICalendar));
        reply_->abort();
    }

    void onMetaData()
    {
        inactivity_.start();
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        bool known = false;
        const qint64 declared = length.toLongLong(&known);
        if (known && declared > maxBodyBytes) {
            stop(Stop::tooLarge);
            return;
        }
        if (known && declared > 0 && body_.isEmpty())
            body_.reserve(declared);
    }

    void onReadyRead()
    {
        if (ended_)
            return;
        inactivity_.start();
        while (reply_->bytesAvailable() > 0) {
            const QByteArray piece = reply_->read(readBytes);
            if (piece.isEmpty())
                break;
            body_.append(piece);
            if (body_.size() > maxBodyBytes) {
                body_ = QByteArray();
                stop(Stop::tooLarge);
                return;
            }
        }
    }

    void onFinished()
    {
        if (ended_)
            return;
        onReadyRead();
        if (ended_)
            return;
        const QNetworkReply::NetworkError error = reply_->error();
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || !isAnswer(error, status.toInt())) {
            if (cancellation_.isCancelled())
                end(CalendarLinkFetchError::Kind::cancelled);
            else if (error == QNetworkReply::TimeoutError)
                end(CalendarLinkFetchError::Kind::timedOut);
            else
                end(CalendarLinkFetchError::Kind::unreachable);
            return;
        }
        FeedResponse response;
        response.statusCode = status.toInt();
        response.etag = headerText(*reply_, "ETag");
        response.lastModified = headerText(*reply_, "Last-Modified");
        response.body = std::move(body_);
        end(std::move(response));
    }

    void end(Result result)
    {
        ended_ = true;
        inactivity_.stop();
        total_.stop();
        promise_.addResult(std::move(result));
        promise_.finish();
    }

    QPointer<QNetworkReply> reply_;
    CancellationToken cancellation_;
    std::shared_ptr<Guard> guard_;
    quint64 callback_ = 0;
    QTimer inactivity_;
    QTimer total_;
    QByteArray body_;
    QPromise<Result> promise_;
    bool ended_ = false;
};

} // namespace

QCoro::Task<CalendarLinkResult<FeedResponse>> download(QNetworkAccessManager& session, FeedRequest request,
                                                       Timeouts timeouts, CancellationToken cancellation)
{
    if (cancellation.isCancelled())
        co_return Result(CalendarLinkFetchError::Kind::cancelled);
    auto transfer = std::make_unique<Transfer>(session.get(request.networkRequest()), timeouts, cancellation);
    QFuture<Result> ended = transfer->future();
    Result result = co_await ended;
    co_return result;
}

} // namespace vantory::FeedDownload
