#pragma once

// Makes new pictures smaller in the background (PictureCompaction), one after another on a thread
// of idle priority, which the system runs only on a core that has nothing else to do. The work
// starts a few seconds after the last picture was scheduled, so that a series of captures or an
// editor's autosaves do not compete with it; a file scheduled again before its turn is done once.
//
// What is scheduled is also listed in a queue file, one line appended per file (no sync: the
// capture path must not wait for the disk), and the file is removed once everything listed has
// been done. So what quitting or a kill left undone is found again at the next launch (resume()),
// at the cost of reading one small file; files listed but done already are told by their first
// bytes and skipped. A file whose compaction failed (a full disk) is listed once more and tried
// again a while later, and after a restart, up to a few tries in all. GUI thread only; off until
// the application turns it on.

#include "Tarnel/Storage/PictureCompaction.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>
#include <vector>

class PictureCompactor final : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never released: its thread may still be working at exit. Its queue
    // file lies beside the library store.
    static PictureCompactor& shared();

    // `retryDelay`: how long a file whose compaction failed waits for its next try.
    PictureCompactor(std::chrono::milliseconds delay, QString queueFile,
                     std::chrono::milliseconds retryDelay = std::chrono::minutes(1));

    // How often a file is tried, in this run and the next ones together.
    static constexpr int maxTries = 4;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The file was just written with the fast encoding.
    void schedule(const QUuid& id, const QString& path,
                  PictureCompaction::Kind kind = PictureCompaction::Kind::Picture);
    // Schedules what the queue file lists from an earlier run; each file's state is taken when its
    // turn comes.
    void resume();

Q_SIGNALS:
    // On the GUI thread, once per scheduled picture.
    void compacted(const QString& path, PictureCompaction::Result result);

private:
    struct Job
    {
        QUuid id;
        QString path;
        PictureCompaction::Kind kind;
        // Nothing for a file listed by an earlier run.
        std::optional<PictureCompaction::Target> target;
    };

    void list(const Job& job);
    void add(Job job);
    void start();
    void finished(const Job& job, PictureCompaction::Result result);
    void retry();

    bool m_enabled = false;
    QString m_queueFile;
    QTimer m_delay;
    std::vector<Job> m_pending;
    // The files the queue file lists, with the number of times each is listed: its tries.
    QHash<QString, int> m_listed;
    // Failed jobs waiting for their next try.
    std::vector<Job> m_failed;
    QTimer m_retry;
    // Jobs handed to the thread and not yet reported back.
    qsizetype m_running = 0;
    QThreadPool m_thread;
};
