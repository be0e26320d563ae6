#pragma once

// A chapter's text as a reader reads it: each picture (the object replacement character it
// stands as) by its alternative text, set apart by spaces, or as a space when it has none.
// Search looks for words in it, so a word of a picture's alt text is found, and its
// excerpts are cut from it; a place in it maps back to the chapter's text, where a place in
// a picture's alt text is the picture's character.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

class ReadText {
public:
    // Reads `text` with its pictures; without any, the read text is the text itself.
    ReadText(std::string_view text, const std::vector<lectoro::EPUBPicture>& pictures);

    bool isText() const { return m_pieces.empty(); }
    // Valid while the text given lives when isText().
    std::string_view text() const { return isText() ? m_source : std::string_view(m_read); }
    // The chapter's offset of a start (an end) of a stretch of the read text.
    size_t sourceStart(size_t readOffset) const;
    size_t sourceEnd(size_t readOffset) const;
    // The read offset of an offset in the chapter's text.
    size_t readOffset(size_t sourceOffset) const;
    size_t memoryBytes() const { return m_read.capacity() + m_pieces.capacity() * sizeof(Piece); }

private:
    // A stretch of the read text from `read` and where it comes from: text from `source`,
    // one for one, or (`picture`) the picture's character at `source`.
    struct Piece {
        size_t read = 0;
        size_t source = 0;
        bool picture = false;
    };
    const Piece& pieceAt(size_t readOffset, bool end) const;

    std::string_view m_source;
    std::string m_read;
    std::vector<Piece> m_pieces;
};

} // namespace companion
