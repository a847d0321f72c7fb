#include "LargeBuffer.h"

#include "QuilloryCore/Image/Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace LargeBuffer {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

struct Block
{
    void* memory;
    std::size_t bytes;
};

// Memory of its own mapping, aligned to a huge page; null when the system has none.
void* map(std::size_t bytes)
{
    const std::size_t spare = bytes + hugePage;
    void* mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + spare - (aligned + bytes); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

// Large blocks handed out (by address) and those kept for reuse, oldest first. Deliberately
// leaked, so that an image released by a thread still running at exit finds it alive.
struct Pool
{
    std::mutex mutex;
    std::unordered_map<void*, std::size_t> sizes;
    std::deque<Block> kept;
    std::size_t keptTotal = 0;
    bool keeping = true;

    void* take(std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        for (auto block = kept.begin(); block != kept.end(); ++block) {
            if (block->bytes == bytes) {
                void* memory = block->memory;
                keptTotal -= bytes;
                kept.erase(block);
                sizes.emplace(memory, bytes);
                return memory;
            }
        }
        return nullptr;
    }

    void remember(void* memory, std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        sizes.emplace(memory, bytes);
    }

    // False for memory that did not come from the pool.
    bool giveBack(void* memory)
    {
        std::unique_lock lock(mutex);
        const auto size = sizes.find(memory);
        if (size == sizes.end())
            return false;
        const std::size_t bytes = size->second;
        sizes.erase(size);
        if (!keeping) {
            lock.unlock();
            munmap(memory, bytes);
            return true;
        }
        kept.push_back({memory, bytes});
        keptTotal += bytes;
        dropKeptBeyond(keptBytes);
        return true;
    }

    void setKeeping(bool keep)
    {
        std::lock_guard lock(mutex);
        keeping = keep;
        if (!keep)
            dropKeptBeyond(0);
    }

    std::size_t keptNow()
    {
        std::lock_guard lock(mutex);
        return keptTotal;
    }

private:
    // With the lock held.
    void dropKeptBeyond(std::size_t limit)
    {
        while (keptTotal > limit) {
            keptTotal -= kept.front().bytes;
            munmap(kept.front().memory, kept.front().bytes);
            kept.pop_front();
        }
    }
};

Pool& pool()
{
    static Pool* const instance = new Pool;
    return *instance;
}

} // namespace

void* allocate(std::size_t bytes)
{
    if (bytes < hugePage)
        return std::malloc(bytes == 0 ? 1 : bytes);
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    if (void* memory = pool().take(rounded))
        return memory;
    void* memory = map(rounded);
    if (!memory)
        return nullptr;
    // Only advice: without huge pages the memory still works, it just faults in more slowly.
    madvise(memory, rounded, MADV_HUGEPAGE);
    pool().remember(memory, rounded);
    return memory;
}

void release(void* memory)
{
    if (memory && !pool().giveBack(memory))
        std::free(memory);
}

void keepForReuse(bool keep)
{
    pool().setKeeping(keep);
}

std::size_t keptBytesNow()
{
    return pool().keptNow();
}

void faultIn(uchar* memory, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    if (!memory || bytes == 0)
        return;
    // Threads of its own rather than the pool's, which may be busy with long filters: a fault waits
    // on the kernel, not on a processor, so they scale even then.
    const std::size_t threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    const std::size_t pages = (bytes + page - 1) / page;
    const std::size_t share = (pages + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (std::size_t first = 0; first < pages; first += share) {
        helpers.emplace_back([=] {
            for (std::size_t index = first; index < std::min(pages, first + share); ++index)
                *reinterpret_cast<volatile uchar*>(memory + index * page) = 0;
        });
    }
    for (std::thread& helper : helpers)
        helper.join();
}

QImage image(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || qint64(width) * height > Platform::maxBitmapPixels)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
    void* memory = allocate(std::size_t(bytesPerLine) * height);
    if (!memory)
        return QImage();
    return QImage(static_cast<uchar*>(memory), width, height, bytesPerLine, format, release, memory);
}

} // namespace LargeBuffer
