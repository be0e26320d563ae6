#pragma once

// Letters drawn in another case than the text holds them: the book's text-transform and small
// capitals (EPUBEmphasis::textCase, smallCaps). The chapter's text keeps its letters, as
// search, selection, highlights, narration and positions count in it; only what is measured
// and painted changes. The layout (PageTextLayout) and the cut of pages (ReflowPagination)
// measure a letter through the same call here, so both set the same lines.
//
// Each character is drawn as its full case mapping (ß as SS, ﬁ as FI), within its own place in
// the text; a small capital is the upper-case letter in the face at three quarters of its
// size (synthesised: the faces have no small capitals of their own).

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <string>
#include <string_view>

namespace companion {

class GlyphAdvances;

// Whether the character at `offset` starts a word, as capitalize counts words: nothing
// before it, or no letter, digit or mark (nor an apostrophe after a letter) just before it.
bool startsWordForCase(std::string_view text, size_t offset);

// Appends what the character is drawn as; answers whether it is drawn as a small capital.
bool appendDrawnLetters(char32_t codePoint, lectoro::EPUBTextCase, bool smallCaps, bool startsWord, std::string& drawn);

// The letters of `text` [from, to) as drawn, measured in `face` (small capitals in its
// smaller size). Keeps the small face of the face asked for last.
class DrawnCase {
public:
    double width(std::string_view text, size_t from, size_t to, const GlyphAdvances& face, lectoro::EPUBTextCase,
        bool smallCaps);
    // What [from, to) is drawn as, and whether its first character is a small capital.
    static std::string drawn(std::string_view text, size_t from, size_t to, lectoro::EPUBTextCase, bool smallCaps,
        bool* small = nullptr);
    // The face the letters of [from, to) are painted in, beside `face` at their level (the
    // smaller one for a small capital, a fallback for a letter it lacks), and into `drawn`
    // what they are drawn as.
    const GlyphAdvances& face(std::string_view text, size_t from, size_t to, lectoro::EPUBTextCase, bool smallCaps,
        const GlyphAdvances& face, std::string& drawn);
    // The face small capitals are drawn in beside `face`.
    const GlyphAdvances& smallFace(const GlyphAdvances& face);

private:
    const GlyphAdvances* m_face = nullptr;
    const GlyphAdvances* m_small = nullptr;
};

} // namespace companion
