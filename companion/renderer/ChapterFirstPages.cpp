#include "companion/renderer/ChapterFirstPages.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <algorithm>

namespace companion {

std::optional<ChapterPages> firstPagesOfPart(const lectoro::EPUBChapterVO& chapter,
    const ReflowLayout& layout, const PagesWanted& wanted, size_t firstBytes)
{
    // What the cut looks at past a page's end (the next lines, the rows measured ahead) lies
    // inside the part when the page ends this far before the part does.
    const size_t past = std::max<size_t>(wanted.lookAhead, firstBytes / 4);
    size_t bytes = wanted.offset + past + firstBytes;
    while (bytes <= mostPartBytes) {
        auto part = chapter.contentAsFarAs(bytes);
        ChapterPages cut = paginateTextAsFarAs(part->text, layout, *part, wanted);
        if (!part->partial)
            return cut;
        if (!cut.complete() && cut.range(cut.count() - 1).second + past <= part->text.size())
            return cut;
        // Twice as far: the reading goes on from where it stopped, the cut starts again.
        bytes = std::max(bytes, part->text.size()) * 2;
    }
    return std::nullopt;
}

} // namespace companion
