#pragma once

// Whether any editor has a picture open, for the memory kept to make editing fast: the large
// buffers kept for reuse, the blurred and pixelated copies of the pictures and the recognised words
// with their image. The program lives in the tray all day, so a few seconds after the last editing
// session has gone, all of it is let go and the allocator gives the memory back to the system; the
// next session keeps it again from its start.
//
// GUI thread only.

#include <QObject>
#include <QTimer>

class EditorMemory final : public QObject
{
    Q_OBJECT

public:
    // Long enough that closing one editor and opening the next (another selection, a quick editor
    // opened from the page) keeps what the next one reuses.
    static constexpr int releaseDelayMs = 2000;

    // Held by each editing session for its whole life.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    static EditorMemory& shared();

    int openSessions() const { return m_open; }

private:
    EditorMemory();

    void opened();
    void closed();
    void release();

    int m_open = 0;
    // Single-shot, named "releaseTimer": runs from the last session's end to the release.
    QTimer m_release;
};
