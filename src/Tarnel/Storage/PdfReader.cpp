/*
 * Runs the renderer program as a child process and turns the bytes on its standard output into an
 * image. readFirstPage starts the program, receivePage takes the header and then the rows through
 * receive, and the process is waited for before the result is returned. They share one deadline,
 * which receivePage replaces once the page's size is known.
 */
#include "PdfReader.h"

#include "ImportLimits.h"
#include "LibraryLog.h"
#include "QuilloryCore/Plugins/PluginLibrary.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace PdfReader {
namespace {

// False when the renderer ends, fails or passes the deadline before `size` bytes came.
bool receive(QProcess& renderer, void* into, qint64 size, const QDeadlineTimer& deadline)
{
    char* next = static_cast<char*>(into);
    while (size > 0) {
        // Output comes in pieces, so this waits only when nothing is buffered: an 8-byte header
        // may arrive as 3 bytes and then 5.
        if (renderer.bytesAvailable() == 0 && !renderer.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        const qint64 read = renderer.read(next, size);
        if (read < 0)
            return false;
        next += read;
        size -= read;
    }
    return true;
}

// The header's size is checked before the page is allocated: the renderer read a hostile file.
std::optional<QImage> receivePage(QProcess& renderer, QDeadlineTimer& deadline,
                                  std::chrono::milliseconds renderLimit)
{
    PageHeader header;
    if (!receive(renderer, &header, sizeof header, deadline))
        return std::nullopt;
    const QSize size(header.width, header.height);
    if (!ImportLimits::fits(size))
        return std::nullopt;
    // Assigned through the reference, so that the final wait in readFirstPage runs on the new
    // limit too.
    deadline = QDeadlineTimer(drawingTime(size, renderLimit));
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    if (page.isNull())
        return std::nullopt;
    for (int y = 0; y < size.height(); ++y) {
        if (!receive(renderer, page.scanLine(y), qint64(size.width()) * 4, deadline))
            return std::nullopt;
    }
    return page;
}

} // namespace

std::chrono::milliseconds drawingTime(QSize page, std::chrono::milliseconds renderLimit)
{
    // Multiplied in 64 bits. A page of 1000 by 1000 pixels gets 1,000,000 times 200 ns, which is
    // 200 ms, on top of the limit.
    const auto pixels = std::chrono::duration_cast<std::chrono::milliseconds>(
        timePerPixel * (qint64(page.width()) * page.height()));
    return renderLimit + pixels;
}

std::optional<QImage> readFirstPage(const QString& path, std::chrono::milliseconds renderLimit)
{
    const QString program = PluginLibrary::program(programName);
    if (program.isEmpty())
        return std::nullopt;
    QDeadlineTimer deadline(renderLimit);
    QProcess renderer;
    renderer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    renderer.start(program, {path}, QIODevice::ReadOnly);
    std::optional<QImage> page = receivePage(renderer, deadline, renderLimit);
    if (!page && deadline.hasExpired())
        qCInfo(lcLibrary) << "Refused a PDF page that did not render within its time limit";
    // A renderer whose page was refused may still be running: it has the rest of the deadline to
    // end by itself, then it is killed and waited for.
    if (!renderer.waitForFinished(int(deadline.remainingTime()))) {
        renderer.kill();
        renderer.waitForFinished();
    }
    return page;
}

} // namespace PdfReader
