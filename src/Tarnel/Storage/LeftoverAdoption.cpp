#include "LeftoverAdoption.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

QFuture<void> LeftoverAdoption::start(const QStringList& pictures, Decode decode, ScreenshotContext& context)
{
    auto* adoption = new LeftoverAdoption(context, QtConcurrent::mapped(pictures, std::move(decode)));
    return adoption->m_done.future();
}

LeftoverAdoption::LeftoverAdoption(ScreenshotContext& context,
                                   QFuture<std::optional<LaunchRepairs::Leftover>> decoded)
    : m_context(context)
{
    m_done.start();
    m_interval.setSingleShot(true);
    m_interval.setInterval(writeInterval);
    connect(&m_interval, &QTimer::timeout, this, &LeftoverAdoption::writeBatch);
    connect(&m_decoded, &QFutureWatcherBase::resultsReadyAt, this, &LeftoverAdoption::take);
    connect(&m_decoded, &QFutureWatcherBase::finished, this, &LeftoverAdoption::finishWhenDone);
    m_decoded.setFuture(decoded);
}

void LeftoverAdoption::take(int begin, int end)
{
    for (int index = begin; index < end; ++index) {
        if (std::optional<LaunchRepairs::Leftover> leftover = m_decoded.resultAt(index))
            m_pending.push_back(std::move(*leftover));
    }
    if (!m_interval.isActive())
        writeBatch();
}

void LeftoverAdoption::writeBatch()
{
    if (m_pending.empty()) {
        finishWhenDone();
        return;
    }
    const auto batchEnd = m_pending.begin() + std::min(batchSize, qsizetype(m_pending.size()));
    const std::vector<LaunchRepairs::Leftover> batch(std::make_move_iterator(m_pending.begin()),
                                                     std::make_move_iterator(batchEnd));
    m_pending.erase(m_pending.begin(), batchEnd);
    LaunchRepairs::adoptLeftovers(batch, m_context);
    m_interval.start();
}

void LeftoverAdoption::finishWhenDone()
{
    if (!m_decoded.isFinished() || !m_pending.empty() || m_interval.isActive())
        return;
    m_done.finish();
    deleteLater();
}
