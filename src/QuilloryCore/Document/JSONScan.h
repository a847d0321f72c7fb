#pragma once

// A byte-level scanner that finds where JSON values lie in a document without reading them. The
// edit document uses it to copy layer entries it cannot read, byte for byte, from an old document
// into a new one, and to read a document of many such entries without building an object for each.
// Apart from isValid(), it checks only what it needs to find the end of a value: strings end at an
// unescaped quote, objects and arrays at the bracket that brings the nesting depth back to zero
// (braces and brackets counted together), scalars at a comma, closing bracket or whitespace.
// Every read is bounds-checked, so any bytes, a truncated document included, give an answer or none.
//
// Offsets index the bytes from 0; ranges are half-open.

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace JSONScan {

struct ByteRange
{
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The elements of one array: each from its first byte to just after its last, without the
// surrounding whitespace; and the offset of the array's closing bracket.
struct ArrayRanges
{
    std::vector<ByteRange> ranges;
    qsizetype closeIndex = 0;

    friend bool operator==(const ArrayRanges&, const ArrayRanges&) = default;
};

// The first offset from i on that is not space, tab, line feed or carriage return; the byte count
// when there is none.
qsizetype skipSpace(QByteArrayView bytes, qsizetype i);
// From the opening quote at i to just after the closing quote.
std::optional<qsizetype> skipString(QByteArrayView bytes, qsizetype i);
// From the first byte of a value at i to just after its end.
std::optional<qsizetype> skipValue(QByteArrayView bytes, qsizetype i);
// The elements of the array whose opening bracket is at i. Commas are skipped wherever they stand
// and elements need none between them.
std::optional<ArrayRanges> elements(QByteArrayView bytes, qsizetype i);
// The value under the key (its UTF-8 bytes) among the members of the outermost object; the first
// member with that name decides, compared byte for byte without decoding escapes. Nothing when the
// text does not start with an object (after whitespace) or has no such member.
std::optional<ByteRange> member(QByteArrayView utf8Key, QByteArrayView bytes);
// The array under the key, as member() finds it; nothing when that member is not an array.
std::optional<ArrayRanges> array(QByteArrayView utf8Key, QByteArrayView bytes);

// Whether the bytes are one JSON value, with whitespace around it allowed, as the standard writes
// it: strings with their escapes and no control characters, numbers in its form, objects and arrays
// with their commas and colons, nested at most 1024 deep. This one does read everything: it checks
// text that is kept without being parsed. UTF-8 is not checked here.
bool isValid(QByteArrayView bytes);

} // namespace JSONScan
