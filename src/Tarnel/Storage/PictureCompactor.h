#pragma once

// Makes new pictures smaller in the background (PictureCompaction), one after another on a thread
// of idle priority, which the system runs only on a core that has nothing else to do. The work
// starts a few seconds after the last picture was scheduled, so that a series of captures does not
// compete with it. Nothing waits for it: quitting drops what is left, and those files simply stay
// as they were written. GUI thread only; off until the application turns it on.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <vector>

#include "Tarnel/Storage/PictureCompaction.h"

class PictureCompactor final : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never released: its thread may still be working at exit.
    static PictureCompactor& shared();

    explicit PictureCompactor(std::chrono::milliseconds delay);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The screenshot's picture file was just written with the fast encoding.
    void schedule(const QUuid& id, const QString& path);

Q_SIGNALS:
    // On the GUI thread, once per scheduled picture.
    void compacted(const QString& path, PictureCompaction::Result result);

private:
    void start();

    bool m_enabled = false;
    QTimer m_delay;
    std::vector<PictureCompaction::Target> m_pending;
    QThreadPool m_thread;
};
