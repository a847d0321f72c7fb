#include "PictureCompactor.h"

#include <QThread>

using namespace std::chrono_literals;

PictureCompactor& PictureCompactor::shared()
{
    static PictureCompactor* const compactor = new PictureCompactor(5s);
    return *compactor;
}

PictureCompactor::PictureCompactor(std::chrono::milliseconds delay)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, &PictureCompactor::start);
    m_thread.setMaxThreadCount(1);
}

void PictureCompactor::schedule(const QUuid& id, const QString& path)
{
    if (!m_enabled)
        return;
    m_pending.push_back(PictureCompaction::target(id, path));
    m_delay.start();
}

void PictureCompactor::start()
{
    for (PictureCompaction::Target& target : m_pending) {
        m_thread.start([this, target = std::move(target)] {
            QThread::currentThread()->setPriority(QThread::IdlePriority);
            const PictureCompaction::Result result = PictureCompaction::compact(target);
            QMetaObject::invokeMethod(
                this, [this, path = target.path, result] { Q_EMIT compacted(path, result); },
                Qt::QueuedConnection);
        });
    }
    m_pending.clear();
}
