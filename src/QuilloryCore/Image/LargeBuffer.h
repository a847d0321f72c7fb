#pragma once

// Memory for whole images and their working copies. Fresh memory costs about 10 µs per 4-KB page
// the first time it is touched, so a 5K image would spend more time faulting in its pages than
// being filtered. Large buffers are therefore aligned to 2 MB and asked for as transparent huge
// pages, and while reuse is on a freed one is kept for the next request of the same rounded size,
// up to keptBytes in all, so that repeated renders and blurs reuse pages that are already there.
// Large buffers are mapped from the system on their own, so that one freed while reuse is off goes
// straight back to it instead of staying in the allocator's heap.
//
// No bitmap of more than Platform::maxBitmapPixels is allocated: callers treat that like a failed
// allocation.

#include <cstddef>
#include <memory>

#include <QImage>

namespace LargeBuffer {

// Enough for every buffer of a full-size render of a 5K screenshot (canvas, device, shadow), so
// that saving an edit again does not fault in a few hundred megabytes afresh.
inline constexpr std::size_t keptBytes = std::size_t(512) << 20;

// Uninitialised storage; null when it cannot be allocated. Give it back with release().
void* allocate(std::size_t bytes);
void release(void* memory);

// Whether freed large buffers are kept for reuse (at start they are). Turning it off gives every
// kept buffer back to the system.
void keepForReuse(bool keep);
// The bytes of the buffers kept for reuse now.
std::size_t keptBytesNow();

struct Release
{
    void operator()(void* memory) const { release(memory); }
};

template <typename T>
using Array = std::unique_ptr<T[], Release>;

template <typename T>
Array<T> array(std::size_t count)
{
    if (count > std::size_t(-1) / sizeof(T))
        return Array<T>();
    return Array<T>(static_cast<T*>(allocate(count * sizeof(T))));
}

// Writes into every page of memory that came from elsewhere (a fresh window buffer), on several
// threads, so that whoever fills it next finds its pages there. Its contents are lost: only for
// memory that nothing has been written to yet and nothing reads or writes meanwhile.
void faultIn(uchar* memory, std::size_t bytes);

// An uninitialised image of that size; null when it is empty, has more than
// Platform::maxBitmapPixels pixels or cannot be allocated.
QImage image(int width, int height, QImage::Format format);

} // namespace LargeBuffer
