#pragma once

// The memory that keeps editing a picture fast: the large buffers kept for reuse and the blurred
// and pixelated copies of the pictures. A program that stays open all day holds it only while a
// picture is being edited.

namespace WorkingMemory {

// From now on freed large buffers are kept for the next render.
void keep();

// Lets go of the kept buffers and copies, and has the allocator give the memory freed in its heaps
// back to the system, on a worker. Buffers freed later go straight back until keep() is called
// again.
void release();

} // namespace WorkingMemory
