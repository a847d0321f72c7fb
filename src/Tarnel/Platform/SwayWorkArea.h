#pragma once

// The free part of a screen as sway reports it over its IPC socket: the rectangle of the workspace
// shown on that output, which leaves out the bars. Each question is one short exchange; a sway that
// does not answer within a moment leaves the area unknown.

#include "WorkArea.h"

#include <QString>

class SwayWorkArea final : public WorkArea
{
public:
    // `socketPath`: sway's IPC socket (SWAYSOCK).
    explicit SwayWorkArea(QString socketPath);

    std::optional<QRect> freeArea(const QRect& screen) const override;

private:
    QString m_socketPath;
};
