#pragma once

// Marks a hot loop for an AVX2 version chosen when the program is loaded, beside the default one;
// nothing in a ThreadSanitizer build, whose runtime is not ready then, and with clang, which cannot
// clone function templates.
#if defined(QUILLORY_NO_TARGET_CLONES) || defined(__clang__)
#define QUILLORY_TARGET_CLONES
#else
#define QUILLORY_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#endif
