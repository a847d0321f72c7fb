#include "WorkingMemory.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/LargeBuffer.h"
#include "QuilloryCore/Render/RegionRenderer.h"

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
    malloc_trim(0);
}

} // namespace WorkingMemory
