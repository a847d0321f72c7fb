#pragma once

// The outcome of one check for updates: a newer version with its notes and download page, the
// running version being the newest, or a failure with a reason a user can read.

#include <QString>
#include <QUrl>

struct UpdateCheckResult
{
    enum class Kind
    {
        Available,
        UpToDate,
        Failed,
    };

    static UpdateCheckResult available(QString version, QString notes, QUrl page);
    static UpdateCheckResult upToDate();
    static UpdateCheckResult failed(QString reason);

    bool operator==(const UpdateCheckResult&) const = default;

    Kind kind = Kind::UpToDate;
    // Of an available update: its version, its notes (possibly empty) and its download page.
    QString version;
    QString notes;
    QUrl page;
    // Of a failure.
    QString reason;
};
