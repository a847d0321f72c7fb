/*
 * Asks sway for its workspaces over the IPC socket and picks the rectangle of the visible one on
 * the given screen. Each question opens a new connection, sends one header and reads one answer,
 * blocking the caller meanwhile. A failed connection, a timeout or an answer of another form ends
 * in nullopt.
 */
#include "SwayWorkArea.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace {

const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr quint32 getWorkspaces = 1;
// The limit of each single wait, not of the whole exchange.
constexpr int answerWaitMs = 200;

// The message's header: the magic, then the payload's length and the type in the host's byte order.
QByteArray header(quint32 length, quint32 type)
{
    QByteArray bytes = magic;
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    return bytes;
}

// Fills `into` up to `size` bytes, however many pieces they arrive in. It takes no more than that
// from the socket, so the payload stays there while the header is read.
bool readExactly(QLocalSocket& socket, QByteArray& into, qsizetype size)
{
    while (into.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(answerWaitMs))
            return false;
        into.append(socket.read(size - into.size()));
    }
    return true;
}

std::optional<QJsonArray> workspaces(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(answerWaitMs))
        return std::nullopt;
    socket.write(header(0, getWorkspaces));
    if (!socket.waitForBytesWritten(answerWaitMs))
        return std::nullopt;
    QByteArray head;
    if (!readExactly(socket, head, magic.size() + 8) || !head.startsWith(magic))
        return std::nullopt;
    // The length follows the 6 bytes of the magic and so is not aligned for a direct read.
    const quint32 length = qFromUnaligned<quint32>(head.constData() + magic.size());
    QByteArray payload;
    if (!readExactly(socket, payload, length))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    return document.isArray() ? std::optional(document.array()) : std::nullopt;
}

// Missing or non-numeric fields count as 0.
QRect rectOf(const QJsonObject& workspace)
{
    const QJsonObject rect = workspace.value(QStringLiteral("rect")).toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

} // namespace

SwayWorkArea::SwayWorkArea(QString socketPath) : m_socketPath(std::move(socketPath)) {}

std::optional<QRect> SwayWorkArea::freeArea(const QRect& screen) const
{
    const std::optional<QJsonArray> shown = workspaces(m_socketPath);
    if (!shown)
        return std::nullopt;
    for (const QJsonValue& value : *shown) {
        const QJsonObject workspace = value.toObject();
        const QRect area = rectOf(workspace);
        // Hidden workspaces are listed too, hence the test for visible. The centre tells the
        // outputs apart: on a screen at 1920,0 of 1920 by 1080 with a 30 pixel bar on top, the
        // workspace is 1920,30 of 1920 by 1050 and its centre, 2879,554, lies on that screen only.
        if (workspace.value(QStringLiteral("visible")).toBool() && screen.contains(area.center()))
            return area.intersected(screen);
    }
    return std::nullopt;
}
