#pragma once

// One MIT-SHM segment: memory that this process and the X server both map, so that pixels pass
// between them without crossing the socket. Either the server writes the pixels (a grab) and we
// only read them, or we write them and the server reads them (a shared pixmap, which the server
// takes only from a segment it may write). It grows on demand and is kept until destroyed.

#include <QtGlobal>
#include <cstddef>
#include <xcb/xcb.h>

class X11SharedSegment
{
public:
    enum class Writer
    {
        Server,
        Us
    };

    // Whether the display can attach segments (MIT-SHM 1.2, by file descriptor).
    static bool isOffered(xcb_connection_t* connection);

    X11SharedSegment(xcb_connection_t* connection, Writer writer);
    ~X11SharedSegment();
    X11SharedSegment(const X11SharedSegment&) = delete;
    X11SharedSegment& operator=(const X11SharedSegment&) = delete;

    // Makes it at least `size` bytes; false when the memory or the server's attachment failed.
    bool reserve(std::size_t size);
    quint32 id() const { return m_id; }
    // Writable only where we write the pixels.
    uchar* data() const { return m_data; }

private:
    void release();

    xcb_connection_t* m_connection;
    Writer m_writer;
    quint32 m_id = 0;
    uchar* m_data = nullptr;
    std::size_t m_size = 0;
};
