// The links of a flowing chapter's text, followed where a finger taps their words, as a page
// of a web view follows its own: a place in the book is shown by navigateToPageNumber, a web
// address goes to the reader as a resource (which it opens in its web player), a mail address
// to the system.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/renderer/RendererSupport.h"
#include "platform/base/Strings.h"
#include "platform/base/URL.h"
#include "platform/ui/Environment.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace companion {

using namespace renderer_detail;

namespace {

// How far beside a link's words a finger may land and still take it: a word's box is as tight
// as its letters, a fingertip is not.
constexpr double linkSlopAcross = 4;
constexpr double linkSlopDown = 2;

// The kind of resource the reader opens a web address with.
constexpr int64_t webResourceKind = 6;

} // namespace

bool BookRenderer::tapChapterLink(const ui::Point& point)
{
    if (!m_epubBook || !isReflowable())
        return false;
    std::optional<lectoro::EPUBLink> tapped;
    for (size_t index = m_activeStart;
         index < m_activeStart + m_activeCount && index < m_pages.size() && !tapped; ++index) {
        const PageEntry& entry = m_pages[index];
        if (!entry.chapter || isFixedChapter(entry))
            continue;
        const auto content = entry.chapter->content();
        auto frame = pageFrameInView(entry.number);
        if (!content || content->links.empty() || !frame || !frame->contains(point))
            continue;
        auto shown = shownPageLayout(entry.number);
        if (!shown || !shown->layout)
            continue;
        const ui::Size size = pageSize(entry.number);
        const double scaleX = frame->size.width > 0 ? size.width / frame->size.width : 1;
        const double scaleY = frame->size.height > 0 ? size.height / frame->size.height : 1;
        const ui::Point onPage { (point.x - frame->origin.x) * scaleX, (point.y - frame->origin.y) * scaleY };
        const std::string_view shownText = shown->layout->text();
        const size_t shownEnd = shown->byteStart + shownText.size();
        // Of links one inside another, the innermost (the shortest) is the one tapped.
        for (const auto& link : content->links) {
            if (link.start >= shownEnd)
                break;
            if (link.end <= shown->byteStart
                || (tapped && link.end - link.start >= tapped->end - tapped->start))
                continue;
            const size_t from = std::max(link.start, shown->byteStart) - shown->byteStart;
            const size_t to = std::min(link.end, shownEnd) - shown->byteStart;
            const auto unitFrom = static_cast<int64_t>(base::utf16Length(shownText.substr(0, from)));
            const auto units = static_cast<int64_t>(base::utf16Length(shownText.substr(from, to - from)));
            for (const ui::Rect& line :
                shown->layout->lineRectsForRange(TextRange { unitFrom, unitFrom + units })) {
                if (line.insetBy(-linkSlopAcross, -linkSlopDown).contains(onPage)) {
                    tapped = link;
                    break;
                }
            }
        }
    }
    if (!tapped)
        return false;
    auto protect = shared_from_this();
    if (tapped->external) {
        if (base::isWebAddress(tapped->target)) {
            base::Value::Dictionary resource;
            resource.set("assetPath", tapped->target);
            resource.set("epubLinkType", webResourceKind);
            if (auto delegate = liveDelegate())
                delegate->didTapOnResource(*this, base::Value(std::move(resource)));
            return true;
        }
        ui::Environment::current().openURL(tapped->target);
        return true;
    }
    // Only a chapter of the book is a place to go; a link to any other file leads nowhere.
    if (!indexForTarget(tapped->target))
        return false;
    navigateToPageNumber(tapped->target);
    return true;
}

} // namespace companion
