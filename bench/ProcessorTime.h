#pragma once

// Processor time as the benchmarks count it: the calling thread's own, and the share of the whole
// machine's that its host took for others (a virtual machine's "steal"). On a shared host a thread
// can wait tens of milliseconds for its processor while doing nothing itself; these tell such waits
// from the program's own work.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <ctime>

inline qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The machine's processor time so far, from the first line of /proc/stat (user, nice, system, idle,
// iowait, irq, softirq, steal, in ticks); zero where there is none.
class MachineTicks
{
public:
    static MachineTicks now()
    {
        QFile stat(QStringLiteral("/proc/stat"));
        MachineTicks ticks;
        if (!stat.open(QIODevice::ReadOnly))
            return ticks;
        const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
        for (qsizetype i = 1; i < fields.size() && i <= stealField; ++i)
            ticks.m_total += fields[i].toLongLong();
        if (fields.size() > stealField)
            ticks.m_stolen = fields[stealField].toLongLong();
        return ticks;
    }

    // The percentage of the machine's time since `earlier` that the host gave to others.
    double stolenPercentSince(const MachineTicks& earlier) const
    {
        const qint64 total = m_total - earlier.m_total;
        return total > 0 ? 100.0 * double(m_stolen - earlier.m_stolen) / double(total) : 0;
    }

private:
    static constexpr qsizetype stealField = 8;
    qint64 m_total = 0;
    qint64 m_stolen = 0;
};
