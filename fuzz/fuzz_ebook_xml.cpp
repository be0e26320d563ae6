// Feeds arbitrary bytes to the readers of untrusted book text: the page book descriptor
// (eBook.xml) and the XHTML chapter text extraction. Neither may crash or hang; a
// descriptor that loads must describe a consistent book.

#include "companion/books/PageBookLoader.h"
#include "companion/books/XhtmlText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto book = companion::parsePageBook("/nonexistent-book-folder", text);
    if (book.ok()) {
        const auto& loaded = *book.value();
        if (loaded.pageList.empty() || loaded.pageList.size() != loaded.pages.size())
            std::abort();
        for (const auto& page : loaded.pageList) {
            if (loaded.pageForPagenumber(page->pageID) != page)
                std::abort();
            for (const auto& link : page->linkOrder) {
                if (loaded.links.at(std::to_string(link->linkID)) != link)
                    std::abort();
            }
        }
        (void)loaded.getThumbnailData();
    }
    auto extracted = companion::extractXhtmlText(text);
    // A chapter read as HTML gives the same text every time: stored positions count in it.
    if (extracted.readAsHtml && companion::extractXhtmlText(text).text != extracted.text)
        std::abort();
    for (const auto& [id, offset] : extracted.anchors) {
        if (offset > extracted.text.size() + 1)
            std::abort();
    }
    // Emphasis (letter case included) lies over the text, in order, never past it.
    size_t emphasisEnd = 0;
    for (const auto& run : extracted.emphasis) {
        if (run.start < emphasisEnd || run.start > run.end || run.end > extracted.text.size())
            std::abort();
        // The look of its lines is one the chapter holds.
        if (run.decorationLook > extracted.decorationLooks.size())
            std::abort();
        emphasisEnd = run.end;
    }
    // Floats lie over the text, in order, none over another; clears in order.
    size_t floatEnd = 0;
    for (const auto& floated : extracted.floats) {
        if (floated.start < floatEnd || floated.start >= floated.end || floated.end > extracted.text.size())
            std::abort();
        floatEnd = floated.end;
    }
    for (size_t index = 1; index < extracted.clears.size(); ++index) {
        if (extracted.clears[index].start <= extracted.clears[index - 1].start)
            std::abort();
    }
    return 0;
}
