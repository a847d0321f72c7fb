#pragma once

// A prepared searchable text laid out as one block of 16-bit units, read front to back: the count
// of word starts and the text's length, the first code unit of every word start, where each start
// lies in the text, then the text. Most starts differ from a token in their first unit already, so a
// query mostly reads the first part only, and blocks laid out one after the other are read as one
// stream. Only a text whose characters are single code units, no longer than 65,535, fits.

#include "QuilloryCore/Search/LibrarySearch.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace WordBlock {

bool fits(const LibrarySearch::Words& words);
// Appends the block of words that fit.
void append(const LibrarySearch::Words& words, std::vector<char16_t>& blocks);
// The first code unit of each of the block's word starts.
std::u16string_view startUnits(const char16_t* block);
// The units the block at `block` takes.
std::size_t length(const char16_t* block);
// Whether the token's characters follow one of the block's word starts.
bool continuesAWordStart(const char16_t* block, const LibrarySearch::Words& token);

} // namespace WordBlock
