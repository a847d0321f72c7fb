/*
 * Compares the word boxes first and the line boxes only if those match.
 */
#include "RecognizedWord.h"

#include "Geometry.h"

bool operator==(const RecognizedWord& a, const RecognizedWord& b)
{
    return Geometry::equal(a.rect, b.rect) && Geometry::equal(a.lineRect, b.lineRect);
}
