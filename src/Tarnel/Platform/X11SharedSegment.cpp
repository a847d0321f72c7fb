#include "X11SharedSegment.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

bool X11SharedSegment::isOffered(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    const X11Connection::Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version &&
           (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

X11SharedSegment::X11SharedSegment(xcb_connection_t* connection, Writer writer)
    : m_connection(connection), m_writer(writer)
{}

X11SharedSegment::~X11SharedSegment()
{
    release();
}

bool X11SharedSegment::reserve(std::size_t size)
{
    if (m_size >= size)
        return true;
    release();
    const int descriptor = memfd_create("quillory-shared-pixels", MFD_CLOEXEC);
    if (descriptor < 0)
        return false;
    const int protection = m_writer == Writer::Us ? PROT_READ | PROT_WRITE : PROT_READ;
    void* data = MAP_FAILED;
    if (ftruncate(descriptor, off_t(size)) == 0)
        data = mmap(nullptr, size, protection, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED) {
        close(descriptor);
        return false;
    }
    // xcb hands the descriptor to the server and closes it here: once both sides have mapped the
    // memory nothing else names it, so a crash leaves nothing behind.
    const quint32 id = xcb_generate_id(m_connection);
    const X11Connection::Reply<xcb_generic_error_t> error(
        xcb_request_check(m_connection, xcb_shm_attach_fd_checked(m_connection, id, descriptor, false)));
    if (error) {
        munmap(data, size);
        return false;
    }
    m_id = id;
    m_data = static_cast<uchar*>(data);
    m_size = size;
    return true;
}

void X11SharedSegment::release()
{
    if (!m_data)
        return;
    // Qt closes its connection with the application object; the server then lets go by itself.
    if (QCoreApplication::instance()) {
        xcb_shm_detach(m_connection, m_id);
        xcb_flush(m_connection);
    }
    munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}
