#include "WorkingMemory.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Render/RegionRenderer.h"

#include <QThreadPool>
#include <malloc.h>

namespace WorkingMemory {

void keep()
{
    LargeBuffer::keepForReuse(true);
}

void release()
{
    BlurBrush::releaseCache();
    RegionRenderer::releaseCache();
    LargeBuffer::keepForReuse(false);
    // Walking the heaps takes a while; the caller's thread may be the GUI's.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

} // namespace WorkingMemory
