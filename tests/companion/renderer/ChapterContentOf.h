#pragma once

// A chapter read by a test (extractXhtmlText) as the book keeps it beside its text: what the
// pagination and the page's layout read.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/XhtmlText.h"

namespace companiontest {

inline lectoro::EPUBChapterContent chapterContentOf(const companion::XhtmlText& extracted)
{
    lectoro::EPUBChapterContent content;
    content.headings = extracted.headings;
    content.emphasis = extracted.emphasis;
    content.paragraphs = extracted.paragraphs;
    content.firstLines = extracted.firstLines;
    content.boxes = extracted.boxes;
    content.listMarkers = extracted.listMarkers;
    content.tables = extracted.tables;
    content.decorationLooks = extracted.decorationLooks;
    return content;
}

// What the chapter's emphasis sets over the first letter of `word` (nothing set where none does).
inline lectoro::EPUBEmphasis emphasisAt(const companion::XhtmlText& extracted, std::string_view word)
{
    const size_t at = extracted.text.find(word);
    for (const auto& run : extracted.emphasis) {
        if (run.start <= at && at < run.end)
            return run;
    }
    return {};
}

} // namespace companiontest
