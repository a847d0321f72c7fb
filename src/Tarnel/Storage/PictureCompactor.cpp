/*
 * Carries each picture from scheduling to a reported result: a job waits in the pending list until
 * the delay timer fires, is compacted on the pool's single thread, and comes back through a queued
 * call. A failure sends it round again by way of the failed list and the retry timer. The number
 * of lines a path has in the queue file doubles as its count of tries. resume() does nothing
 * unless setEnabled(true) came first.
 */
#include "PictureCompactor.h"

#include "Tarnel/Storage/StoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

using PictureCompaction::Kind;

// One line per file: its screenshot's id, its kind and its path, percent-encoded so that any name
// fits on the line.
QByteArray queueLine(const QUuid& id, Kind kind, const QString& path)
{
    return id.toByteArray(QUuid::WithoutBraces) + ' ' + (kind == Kind::Picture ? "picture" : "side") + ' ' +
           QUrl::toPercentEncoding(path) + '\n';
}

struct QueuedFile
{
    QUuid id;
    Kind kind;
    QString path;
};

std::optional<QueuedFile> parsedLine(QByteArrayView line)
{
    // Splitting at spaces works because the path is encoded: "/a b.png" stands as "%2Fa%20b.png",
    // a single field.
    const QList<QByteArray> fields = line.trimmed().toByteArray().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    const QUuid id = QUuid::fromString(QLatin1StringView(fields[0]));
    const QString path = QUrl::fromPercentEncoding(fields[2]);
    if (id.isNull() || (fields[1] != "picture" && fields[1] != "side") || !QFileInfo(path).isAbsolute())
        return std::nullopt;
    return QueuedFile{id, fields[1] == "picture" ? Kind::Picture : Kind::SideFile, path};
}

} // namespace

PictureCompactor& PictureCompactor::shared()
{
    static PictureCompactor* const compactor = new PictureCompactor(
        5s, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Quillory/CompactionQueue.txt"));
    return *compactor;
}

PictureCompactor::PictureCompactor(std::chrono::milliseconds delay, QString queueFile,
                                   std::chrono::milliseconds retryDelay)
    : m_queueFile(std::move(queueFile))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, &PictureCompactor::start);
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryDelay);
    connect(&m_retry, &QTimer::timeout, this, &PictureCompactor::retry);
    m_thread.setMaxThreadCount(1);
}

void PictureCompactor::schedule(const QUuid& id, const QString& path, Kind kind)
{
    if (!m_enabled)
        return;
    // The stamp and the gate's latest change are taken now, so that an edit made before the job's
    // turn shows as a difference.
    Job job{id, path, kind, PictureCompaction::target(id, path, kind)};
    // A path listed already gets no second line, since each line counts as a try.
    if (!m_listed.contains(path))
        list(job);
    add(std::move(job));
}

void PictureCompactor::list(const Job& job)
{
    QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
    QFile queue(m_queueFile);
    // A line that cannot be written costs only the file's compaction after a restart.
    if (!queue.open(QIODevice::WriteOnly | QIODevice::Append) ||
        queue.write(queueLine(job.id, job.kind, job.path)) < 0)
        qCWarning(lcStore) << "Couldn't list" << job.path << "in" << m_queueFile << queue.errorString();
    ++m_listed[job.path];
}

void PictureCompactor::resume()
{
    if (!m_enabled)
        return;
    QFile queue(m_queueFile);
    if (!queue.open(QIODevice::ReadOnly))
        return;
    std::vector<Job> listed;
    while (!queue.atEnd()) {
        const std::optional<QueuedFile> file = parsedLine(queue.readLine());
        // Repeated lines raise the count, but only a path's first makes a job: three lines give
        // one job and a count of 3.
        if (file && ++m_listed[file->path] == 1)
            listed.push_back({file->id, file->path, file->kind, std::nullopt});
    }
    for (Job& job : listed) {
        // The fourth line is written when the third try fails, so a count of 4 still has a try
        // due.
        if (m_listed[job.path] <= maxTries)
            add(std::move(job));
    }
    // Nothing listed that can be done: the file goes as it would after the last job.
    if (m_pending.empty() && m_running == 0)
        QFile::remove(m_queueFile);
}

void PictureCompactor::add(Job job)
{
    const auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                   [&](const Job& pending) { return pending.path == job.path; });
    // The newer job takes over the older one's place, whose target may describe a file rewritten
    // since.
    if (same != m_pending.end())
        *same = std::move(job);
    else
        m_pending.push_back(std::move(job));
    // Starting a running timer begins its interval again, so the whole batch waits for the last
    // arrival.
    m_delay.start();
}

void PictureCompactor::start()
{
    for (Job& job : m_pending) {
        ++m_running;
        m_thread.start([this, job = std::move(job)] {
            QThread::currentThread()->setPriority(QThread::IdlePriority);
            const PictureCompaction::Result result = PictureCompaction::compact(
                job.target ? *job.target : PictureCompaction::target(job.id, job.path, job.kind));
            // Queued, so that the counters and lists are touched only on this object's thread and
            // need no lock.
            QMetaObject::invokeMethod(
                this, [this, job, result] { finished(job, result); }, Qt::QueuedConnection);
        });
    }
    m_pending.clear();
}

void PictureCompactor::finished(const Job& job, PictureCompaction::Result result)
{
    --m_running;
    // Listed once more, so that a restart knows of this try too.
    if (result == PictureCompaction::Result::Failed && m_listed.value(job.path) < maxTries) {
        list(job);
        m_failed.push_back({job.id, job.path, job.kind, std::nullopt});
        m_retry.start();
    }
    // With three jobs handed over, the first two reports leave 2 and 1 running, and the file
    // stays. The counts go with the file; otherwise a path scheduled later would pass for listed
    // and get no line.
    if (m_running == 0 && m_pending.empty() && m_failed.empty()) {
        QFile::remove(m_queueFile);
        m_listed.clear();
    }
    Q_EMIT compacted(job.path, result);
}

void PictureCompactor::retry()
{
    for (Job& job : m_failed)
        add(std::move(job));
    m_failed.clear();
}
