// A thumbnail of any page of an EPUB book, on screen or not, painted as the reader shows the
// page: a fixed page whole at its viewport, a flowing chapter's page holding the place the
// address names as the pagination cuts it. Its pictures are read by the one path rule and
// the still-picture limits, decoded no larger than the thumbnail shows them.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/PagePictures.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace companion {

bool BookRenderer::writePageThumbnail(const std::string& src, const std::string& path, const ui::Size& box)
{
    if (m_cleared || !m_epubBook || !(box.width > 0) || !(box.height > 0))
        return false;
    auto index = indexForTarget(src);
    if (!index)
        return false;
    const PageEntry& entry = m_pages[*index];
    if (!entry.chapter)
        return false;
    const std::string& text = textOf(entry);
    auto content = entry.chapter->content();
    if (!content)
        return false;

    PageSheet sheet;
    sheet.readerMode = m_settings.readerMode;
    size_t from = 0;
    size_t to = text.size();
    if (isReflowable() && !isFixedChapter(entry)) {
        // The page of the chapter holding the place named, one column of it.
        size_t offset = 0;
        if (const size_t hash = src.find('#'); hash != std::string::npos) {
            auto place = placeNamedBy(entry, std::string_view(src).substr(hash + 1));
            if (place && place->kind == ReflowTarget::Kind::Offset)
                offset = place->value;
        }
        const ChapterPages* pages = pagesHolding(entry, offset);
        if (!pages)
            return false;
        std::tie(from, to) = pages->range(pages->pageHolding(offset));
        to = std::min(to, text.size());
        from = std::min(from, to);
        sheet.size = m_reflow.layout.pageSize;
        if (!(sheet.size.width > 0) || !(sheet.size.height > 0))
            return false;
        sheet.layout = std::make_shared<const PageTextLayout>(
            text.substr(from, to - from), sheet.size, textStyleOfRange(entry, from, to, text));
    } else {
        sheet.size = pageSize(entry.number);
        if (!(sheet.size.width > 0) || !(sheet.size.height > 0))
            return false;
        sheet.layout = std::make_shared<const PageTextLayout>(text, sheet.size, textStyleOf(entry));
    }

    // The page's shape, as large as fits the box.
    const double fit = std::min(box.width / sheet.size.width, box.height / sheet.size.height);
    const ui::Size shown { std::max(1.0, std::round(sheet.size.width * fit)), std::max(1.0, std::round(sheet.size.height * fit)) };
    constexpr double scale = 2;
    const ui::Size pixels { shown.width * scale, shown.height * scale };

    // Its pictures, decoded here and now: the cell is drawn once it is asked for.
    auto pictures = std::make_shared<PagePictures>();
    std::vector<lectoro::EPUBPicture> wanted;
    for (const auto& picture : content->pictures) {
        if (picture.offset >= from && picture.offset < to)
            wanted.push_back(picture);
    }
    if (auto placed = sheet.layout->style().placement) {
        for (const auto& fill : placed->fills) {
            if (fill.picture)
                wanted.push_back(*fill.picture);
        }
    }
    for (const auto& picture : wanted)
        pictures->request(picture, pixels, nullptr);
    pictures->waitForDecoding();
    sheet.pictures = pictures;

    auto view = ui::View::create(ui::Rect { { 0, 0 }, shown });
    print::ImageOptions options;
    options.scale = scale;
    options.background = readingPaper(m_settings.readerMode);
    const ui::View* target = view.get();
    options.contentHook = [&](const ui::View& painted, print::Canvas& canvas) {
        if (&painted == target)
            paintPageSheet(canvas, sheet, painted.bounds());
    };
    return print::writePNG(*view, path, options).ok();
}

} // namespace companion
