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
    return content;
}

} // namespace companiontest
