#pragma once

// What a letter asks of whoever sets it: whether it belongs to a script whose letters change
// with their neighbours (so it must be shaped, not set letter by letter), and which way it
// reads. The renderer's pages and the toolkit's labels ask the same questions.

#include <cstdint>
#include <string_view>

namespace base {

// A non-spacing, spacing or enclosing combining mark: it goes with the letter before it.
bool isCombiningMark(char32_t codePoint);

// Whether the letter belongs to a script that is shaped (a letter or a mark of it: digits
// and punctuation of the script's blocks keep their own advances).
bool needsShaping(char32_t codePoint);

// The way a character reads, as the bidirectional algorithm's classes group them: letters
// of a left-to-right or a right-to-left script, digits (which keep their own order inside
// right-to-left text), and everything else (spaces, punctuation), which takes its
// neighbours' way.
enum class ReadingWay : uint8_t { Neutral, LeftToRight, RightToLeft, Number };
ReadingWay readingWayOf(char32_t codePoint);

// Whether a language, by its tag ("ar", "he-IL", "ckb_IQ"), is written from right to left:
// its primary subtag, in any case, is one of those languages' codes.
bool isRightToLeftLanguage(std::string_view languageTag);

} // namespace base
