#pragma once

// The taking in of pictures that no record names, as the launch runs it over a whole picture folder:
// the pictures are decoded and thumbnailed on all but two cores below the GUI's priority, one task each,
// a few queued at a time, and their records made on the GUI thread in batches as they come, so the
// library shows the first ones while the rest are still read. There is at most one store write per
// interval, each of at most one batch of records, so that no write holds the GUI thread long. The object
// lives on the GUI thread until the last record is in, and then deletes itself.

#include "Tarnel/Storage/LaunchRepairs.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ScreenshotContext;

class LeftoverAdoption final : public QObject
{
    Q_OBJECT

public:
    // On any thread: what the record of the picture at that path needs, nothing when it is no
    // picture.
    using Decode = std::function<std::optional<LaunchRepairs::Leftover>(const QString& path)>;

    // A batch's write (its records, the grid's update, the store's transaction) stays within a
    // frame; a thousand pictures still come in within a few seconds.
    static constexpr qsizetype batchSize = 10;
    static constexpr std::chrono::milliseconds writeInterval{20};

    // Takes the pictures in; the future finishes once the last record is written.
    static QFuture<void> start(const QStringList& pictures, const Decode& decode, ScreenshotContext& context);

private:
    LeftoverAdoption(const QStringList& pictures, const Decode& decode, ScreenshotContext& context);

    // Queues the next picture to read, if any is left.
    void readNext();
    void take(std::optional<LaunchRepairs::Leftover> leftover);
    void writeBatch();
    void finishWhenDone();

    ScreenshotContext& m_context;
    // Gathered once at the start; records made since then (captures) name new pictures only.
    QSet<QString> m_recorded;
    const QStringList m_pictures;
    const Decode m_decode;
    // The next picture to queue, and how many are queued or being read: queuing a thousand at once
    // held the GUI thread for longer than a frame.
    qsizetype m_next = 0;
    qsizetype m_reading = 0;
    std::vector<LaunchRepairs::Leftover> m_pending;
    // Runs from one write to the earliest time of the next.
    QTimer m_interval;
    QPromise<void> m_done;
};
