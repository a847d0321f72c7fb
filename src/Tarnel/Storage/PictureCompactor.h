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
// bytes and skipped. GUI thread only; off until the application turns it on.

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>
#include <vector>

#include "Tarnel/Storage/PictureCompaction.h"

class PictureCompactor final : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never released: its thread may still be working at exit. Its queue
    // file lies beside the library store.
    static PictureCompactor& shared();

    PictureCompactor(std::chrono::milliseconds delay, QString queueFile);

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

    void add(Job job);
    void start();
    void finished(const QString& path, PictureCompaction::Result result);

    bool m_enabled = false;
    QString m_queueFile;
    QTimer m_delay;
    std::vector<Job> m_pending;
    // The files the queue file lists.
    QSet<QString> m_listed;
    // Jobs handed to the thread and not yet reported back.
    qsizetype m_running = 0;
    QThreadPool m_thread;
};
