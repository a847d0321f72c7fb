/*
 * Writes prepared texts as consecutive 16-bit blocks and tests tokens against them in place.
 * append() expects words that passed fits(), and the readers find each part of a block from its
 * two leading counts alone.
 */
#include "WordBlock.h"

#include <algorithm>
#include <limits>

namespace WordBlock {
namespace {

constexpr std::size_t headerLength = 2;

} // namespace

bool fits(const LibrarySearch::Words& words)
{
    // Equal counts mean that no character takes two code units, so a word start can index the
    // units directly.
    const qsizetype length = words.text.size();
    return length == words.characterCount() && length <= std::numeric_limits<char16_t>::max();
}

void append(const LibrarySearch::Words& words, std::vector<char16_t>& blocks)
{
    const qsizetype length = words.text.size();
    blocks.push_back(char16_t(words.starts.size()));
    blocks.push_back(char16_t(length));
    for (const int start : words.starts)
        blocks.push_back(words.text[start].unicode());
    for (const int start : words.starts)
        blocks.push_back(char16_t(start));
    blocks.insert(blocks.end(), words.text.utf16(), words.text.utf16() + length);
}

std::u16string_view startUnits(const char16_t* block)
{
    return {block + headerLength, std::size_t(block[0])};
}

std::size_t length(const char16_t* block)
{
    // The text "ab cd" with starts 0 and 3 takes 2 + 2 * 2 + 5 = 11 units.
    return headerLength + 2 * std::size_t(block[0]) + std::size_t(block[1]);
}

bool continuesAWordStart(const char16_t* block, const LibrarySearch::Words& token)
{
    // A token holding a character of two units cannot occur in a block of single-unit characters.
    const qsizetype tokenLength = token.text.size();
    if (tokenLength != token.characterCount())
        return false;
    const int startCount = block[0];
    const qsizetype textLength = block[1];
    // Through a view: QString::utf16() may write to a string that shares literal data, and one token
    // is read by several threads at once.
    const char16_t* tokenUnits = QStringView(token.text).utf16();
    const char16_t first = tokenUnits[0];
    const char16_t* units = block + headerLength;
    const char16_t* offsets = units + startCount;
    const char16_t* text = offsets + startCount;
    for (int i = 0; i < startCount; ++i) {
        if (units[i] != first)
            continue;
        // This relies on starts in rising order: once the token runs past the text's end, later
        // starts leave even less room.
        if (offsets[i] + tokenLength > textLength)
            return false;
        if (std::equal(text + offsets[i], text + offsets[i] + tokenLength, tokenUnits))
            return true;
    }
    return false;
}

} // namespace WordBlock
