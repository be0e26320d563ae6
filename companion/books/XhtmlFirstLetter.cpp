/*
 * Finds where a CSS ::first-letter run ends in UTF-8 text by decoding it one code point at a time
 * and sorting each code point by its Unicode general category. firstLetterCharacterAt yields a
 * category and the next byte offset, and the three predicates group categories. firstLetterEnd
 * makes two passes with them: leading spaces and punctuation up to the letter, then the marks and
 * punctuation straight after it.
 */
#include "companion/books/XhtmlFirstLetter.h"

#include <utf8proc.h>

namespace companion {

namespace {

struct FirstLetterCharacter {
    utf8proc_category_t category = UTF8PROC_CATEGORY_CN;
    size_t end = 0;
};

// A byte that fails to decode reads as unassigned (CN) and advances one byte, so callers always
// move forward and treat it as no letter.
FirstLetterCharacter firstLetterCharacterAt(std::string_view text, size_t at)
{
    utf8proc_int32_t codePoint = 0;
    auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
        static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    if (length <= 0)
        return { UTF8PROC_CATEGORY_CN, at + 1 };
    return { utf8proc_category(codePoint), at + static_cast<size_t>(length) };
}

bool isFirstLetterPunctuation(utf8proc_category_t category)
{
    return category == UTF8PROC_CATEGORY_PS || category == UTF8PROC_CATEGORY_PE || category == UTF8PROC_CATEGORY_PI
        || category == UTF8PROC_CATEGORY_PF || category == UTF8PROC_CATEGORY_PO;
}

bool isMark(utf8proc_category_t category)
{
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

bool isSpaceCharacter(utf8proc_category_t category)
{
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_CC;
}

} // namespace

size_t firstLetterEnd(std::string_view text)
{
    size_t at = 0;
    // Spaces and punctuation up to the letter; a space after punctuation (a dash set apart)
    // ends the search as a browser's would, with no letter to style.
    bool punctuationSeen = false;
    bool letterFound = false;
    while (at < text.size()) {
        FirstLetterCharacter character = firstLetterCharacterAt(text, at);
        if (isSpaceCharacter(character.category)) {
            if (punctuationSeen)
                return 0;
            at = character.end;
            continue;
        }
        if (isFirstLetterPunctuation(character.category)) {
            punctuationSeen = true;
            at = character.end;
            continue;
        }
        // Anything not ruled out here counts as the letter, including symbols and dashes; a mark
        // with no letter before it, or an undecodable byte, gives no letter.
        if (character.category == UTF8PROC_CATEGORY_CN || isMark(character.category))
            return 0;
        at = character.end;
        letterFound = true;
        break;
    }
    if (!letterFound)
        return 0;
    // The marks on the letter, then the punctuation right after it.
    while (at < text.size()) {
        FirstLetterCharacter character = firstLetterCharacterAt(text, at);
        if (!isMark(character.category) && !isFirstLetterPunctuation(character.category))
            break;
        at = character.end;
    }
    // For "“A” b", the 3-byte opening quote, A and the 3-byte closing quote give 7, and the space
    // then stops the loop.
    return at;
}

} // namespace companion
