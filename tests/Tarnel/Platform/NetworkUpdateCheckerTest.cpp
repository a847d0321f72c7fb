/*
 * Runs the update checker against a small HTTP server on the loopback address, so requests, size
 * limits and timeouts are exercised without an outside host. A test composes a raw response with
 * answer(), gives it to a FeedServer, points a checker at that server's feed() and waits for the
 * checked signal that carries the result. Server and checker live on the test's thread, so nothing
 * is served until a wait on the signal runs the event loop.
 */
#include "Tarnel/Platform/NetworkUpdateChecker.h"

#include "QuilloryCore/Product/UpdateFeed.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Serves one answer (or none) on 127.0.0.1 to every request for the feed.
class FeedServer
{
public:
    explicit FeedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // No port is named, so the system picks a free one. feed() reads it back and is only
        // meaningful once this call has succeeded.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { answerNext(); });
    }

    QUrl feed() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(m_server.serverPort()));
    }
    int connections() const { return m_connections; }

private:
    void answerNext()
    {
        QTcpSocket* socket = m_server.nextPendingConnection();
        ++m_connections;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_request += socket->readAll();
            // A request can arrive in pieces, so they are gathered until the blank line that ends
            // the header. An empty answer leaves the connection open and silent, which is how a
            // test provokes the timeout.
            if (!m_request.contains("\r\n\r\n") || m_answer.isEmpty())
                return;
            socket->write(m_answer);
            // The socket closes only after its pending bytes are written, so a large answer is not
            // cut short.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
    int m_connections = 0;
};

// Without the length, the end of the body is marked only by the closing connection, so a client
// cannot refuse the body by its header and has to count what it receives.
QByteArray answer(const QByteArray& status, const QByteArray& body, bool withLength = true)
{
    QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// A feed object padded with spaces to `size` bytes.
QByteArray feedOfSize(qsizetype size)
{
    // The object is 62 bytes long, so a size of 100 appends 38 spaces, which JSON allows after a
    // value. The size must not be below 62, or the padding length would be negative.
    const QByteArray feed = R"({"version": "9.0", "url": "https://quillory.example/download"})";
    return feed + QByteArray(size - feed.size(), ' ');
}

std::optional<UpdateCheckResult> check(NetworkUpdateChecker& checker)
{
    // The spy must be connected before the check starts, or an early result would be lost. No
    // signal within ten seconds, or more than one, gives nullopt.
    QSignalSpy checked(&checker, &UpdateChecker::checked);
    checker.check();
    if (!checked.wait(10000) || checked.size() != 1)
        return std::nullopt;
    return checked.front().front().value<UpdateCheckResult>();
}

const UpdateCheckResult unreadable = UpdateCheckResult::failed(UpdateFeed::unreadableReason());

} // namespace

TEST(NetworkUpdateChecker, ReadsTheFeedAndRefusesWhatIsNotOne)
{
    const QUrl page(QStringLiteral("https://quillory.example/download"));
    struct Row
    {
        const char* what;
        QByteArray answer;
        UpdateCheckResult::Kind kind;
        // Empty where the reason's full wording is not fixed; the loop then only requires it to
        // contain "Not Found".
        std::optional<UpdateCheckResult> expected;
    };
    const Row rows[] = {
        {"newer",
         answer("200 OK",
                R"({"version": "9.0", "url": "https://quillory.example/download", "notes": "New."})"),
         UpdateCheckResult::Kind::Available, UpdateCheckResult::available("9.0", "New.", page)},
        {"older", answer("200 OK", R"({"version": "0.0.1", "url": "https://quillory.example/download"})"),
         UpdateCheckResult::Kind::UpToDate, UpdateCheckResult::upToDate()},
        {"64 KiB exactly", answer("200 OK", feedOfSize(NetworkUpdateChecker::maximumFeedSize)),
         UpdateCheckResult::Kind::Available, UpdateCheckResult::available("9.0", "", page)},
        {"not found", answer("404 Not Found", "<html>Not Found</html>"), UpdateCheckResult::Kind::Failed,
         std::nullopt},
        {"a byte over 64 KiB", answer("200 OK", feedOfSize(NetworkUpdateChecker::maximumFeedSize + 1)),
         UpdateCheckResult::Kind::Failed, unreadable},
        {"far over 64 KiB, length not given", answer("200 OK", feedOfSize(1 << 20), false),
         UpdateCheckResult::Kind::Failed, unreadable},
        {"malformed", answer("200 OK", R"({"version": "9.0", )"), UpdateCheckResult::Kind::Failed,
         unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FeedServer server(row.answer);
        NetworkUpdateChecker checker(server.feed(), 10s);

        const std::optional<UpdateCheckResult> result = check(checker);

        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, row.kind);
        if (row.expected)
            EXPECT_EQ(*result, *row.expected);
        else
            EXPECT_TRUE(result->reason.contains("Not Found")) << result->reason.toStdString();
    }
}

TEST(NetworkUpdateChecker, AServerThatNeverAnswersFailsAfterTheTimeout)
{
    FeedServer silent{QByteArray()};
    // 200 ms is far below the ten seconds check() waits, so the failure must be reported by the
    // checker and not by the spy giving up.
    NetworkUpdateChecker checker(silent.feed(), 200ms);

    const std::optional<UpdateCheckResult> result = check(checker);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::Failed);
    EXPECT_FALSE(result->reason.isEmpty());
}

TEST(NetworkUpdateChecker, ACheckAskedForWhileOneRunsIsThatOne)
{
    FeedServer server(
        answer("200 OK", R"({"version": "0.0.1", "url": "https://quillory.example/download"})"));
    NetworkUpdateChecker checker(server.feed(), 10s);
    QSignalSpy checked(&checker, &UpdateChecker::checked);

    // The test runs no event loop between the two calls, so the server cannot have answered the
    // first when the second is made.
    checker.check();
    checker.check();

    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(checked.size(), 1);
    EXPECT_EQ(server.connections(), 1);
}

TEST(NetworkUpdateChecker, OnlyAFeedAddressCanBeChecked)
{
    // Only hasFeed() is asked, so no request is sent to either address.
    EXPECT_FALSE(NetworkUpdateChecker(QUrl(), 1s).hasFeed());
    EXPECT_TRUE(NetworkUpdateChecker(QUrl("https://updates.quillory.example/feed.json"), 1s).hasFeed());
}
