#include "companion/renderer/FixedPageLayout.h"

#include "companion/books/BookPaths.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageEngine.h"
#include "companion/renderer/TextFaces.h"
#include "platform/media/StillImage.h"
#include "platform/base/Scripts.h"
#include "platform/base/SharedLibrary.h"
#include "platform/base/Strings.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace companion {

namespace {

// The page engine module, opened on the first fixed-layout page that needs it and kept for
// the life of the process: the one built beside the library, else one the loader finds by
// its name (a library installed elsewhere, its module with it). Null when neither can be had:
// each such page is then set by the reader's own layout, and why is said once.
pageengine::LayOutFunction pageEngine()
{
    static const pageengine::LayOutFunction entry = []() -> pageengine::LayOutFunction {
        pageengine::LayOutFunction found = nullptr;
        std::string error;
        for (const char* module : { LECTORO_PAGE_ENGINE_MODULE, LECTORO_PAGE_ENGINE_NAME }) {
            std::string reason;
            if (base::openSharedLibrary(module, { { LECTORO_PAGE_ENGINE_ENTRY, &found } }, reason))
                return found;
            if (error.empty())
                error = reason;
        }
        std::fprintf(stderr, "renderer: fixed-layout pages are set without their own CSS (%s)\n", error.c_str());
        return nullptr;
    }();
    return entry;
}

ui::Rect rectOf(const pageengine::Box& box)
{
    return { { box.x, box.y }, { box.width, box.height } };
}

FixedPagePlacement::Corners cornersOf(const pageengine::Corners& corners)
{
    FixedPagePlacement::Corners read {};
    for (size_t at = 0; at < 4; ++at)
        read[at] = { corners[at].x, corners[at].y };
    return read;
}

std::optional<ui::Color> colorOf(const pageengine::Rgba& color)
{
    if (color.alpha == 0)
        return std::nullopt;
    return ui::Color::fromRGB255(color.red, color.green, color.blue, color.alpha / 255.0);
}

// What the engine asks of the reader: our faces at the CSS's size, weight and slant, and the
// files the chapter's source holds (a file it does not hold is never opened).
class ReaderSide final : public pageengine::PageEngineHost {
public:
    explicit ReaderSide(const lectoro::EPUBFixedPageSource& source)
        : m_source(source)
    {
    }

    pageengine::Face face(bool bold, bool italic, int size) noexcept override
    {
        try {
            const GlyphAdvances& advances = glyphAdvances(textFace(bold, italic), size);
            return { &advances, ui::TextMetrics::lineHeight(advances.font()) };
        } catch (...) {
            return {};
        }
    }
    double widthOf(const void* face, std::string_view utf8) noexcept override
    {
        try {
            return face ? static_cast<const GlyphAdvances*>(face)->widthOf(utf8) : 0;
        } catch (...) {
            return 0;
        }
    }
    pageengine::Picture picture(std::string_view source, std::string_view baseUrl) noexcept override
    {
        try {
            // As the chapter's reader kept it: a data: URL by itself, a file by its URL
            // resolved inside the book.
            auto resolved = media::isDataUrl(source) ? std::optional<std::string>(source)
                                                     : resolveBookUrl(baseDirectory(baseUrl), source);
            if (!resolved)
                return {};
            auto found = m_source.pictures.find(*resolved);
            if (found == m_source.pictures.end())
                return {};
            // The reader keeps a drawing with only a shape as one as wide as its column.
            return { &found->second, found->second.pixelWidth, found->second.pixelHeight,
                found->second.widthPercent > 0 };
        } catch (...) {
            return {};
        }
    }
    bool styleSheet(std::string_view url, std::string_view baseUrl, std::string& text, std::string& path) noexcept override
    {
        try {
            auto resolved = resolveBookPath(baseDirectory(baseUrl), url);
            if (!resolved)
                return false;
            auto found = m_source.styleSheets.find(*resolved);
            if (found == m_source.styleSheets.end())
                return false;
            text = found->second;
            path = *resolved;
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    std::string baseDirectory(std::string_view baseUrl) const
    {
        return baseUrl.empty() ? m_source.directory : directoryOf(baseUrl);
    }

    const lectoro::EPUBFixedPageSource& m_source;
};

bool holdsLetters(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        if (text.substr(at, pictureCharacter.size()) == pictureCharacter) {
            at += pictureCharacter.size();
            continue;
        }
        char c = text[at++];
        if (!(c == ' ' || c == '\n' || c == '\t' || c == '\r'))
            return true;
    }
    return false;
}

// The engine lays a page out by recursion over its elements: a page nested deeper than any
// design needs (a hostile file's thousands of levels) or larger than a page's markup is is
// left to the renderer's own layout, which walks its text without recursion.
constexpr size_t deepestNesting = 256;
constexpr size_t largestDocument = 2 * 1024 * 1024;

bool fitsTheEngine(std::string_view document)
{
    if (document.size() > largestDocument)
        return false;
    size_t depth = 0;
    for (size_t at = document.find('<'); at != std::string_view::npos; at = document.find('<', at + 1)) {
        if (at + 1 >= document.size())
            break;
        const char next = document[at + 1];
        if (next == '/') {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        if (next == '!' || next == '?')
            continue;
        size_t close = document.find('>', at);
        if (close == std::string_view::npos)
            break;
        if (document[close - 1] != '/' && ++depth > deepestNesting)
            return false;
    }
    return true;
}

// Whether the text needs what the engine lacks: right-to-left order, shaping, or line breaks
// between letters (scripts written without spaces).
bool needsTheReadersOwnLayout(std::string_view text)
{
    for (size_t offset = 0; offset < text.size();) {
        size_t at = offset;
        char32_t letter = base::decodeUtf8(text, offset);
        if (offset == at)
            break;
        if (letter < 0x0590)
            continue;
        if (base::readingWayOf(letter) == base::ReadingWay::RightToLeft || base::needsShaping(letter))
            return true;
        const bool unspaced = (letter >= 0x0E00 && letter <= 0x0EFF) || (letter >= 0x2E80 && letter <= 0x9FFF)
            || (letter >= 0xAC00 && letter <= 0xD7AF) || (letter >= 0xF900 && letter <= 0xFAFF)
            || (letter >= 0xFF00 && letter <= 0xFFEF) || (letter >= 0x20000 && letter <= 0x3FFFF);
        if (unspaced)
            return true;
    }
    return false;
}

// The stretches of text the reader sets itself in the engine's boxes: the words of one box
// that no paragraph break parts. Each starts at the top of its first word's line (the word's
// box less its half of the line's leading, as the engine centres it), so a paragraph that
// goes on in a box after a nested one starts where the engine went on.
std::vector<FixedPagePlacement::TextBlock> fixedTextBlocksOf(const pageengine::Answer& answer, std::string_view text)
{
    std::vector<FixedPagePlacement::TextBlock> blocks;
    const pageengine::Word* previous = nullptr;
    for (const auto& word : answer.words) {
        if (word.block >= answer.blocks.size() || word.byteEnd > text.size())
            continue;
        const bool sameBlock = previous && previous->block == word.block && word.byteStart >= previous->byteEnd
            && text.substr(previous->byteEnd, word.byteStart - previous->byteEnd).find('\n') == std::string_view::npos;
        previous = &word;
        if (sameBlock) {
            blocks.back().byteEnd = word.byteEnd;
            continue;
        }
        const auto& box = answer.blocks[word.block].box;
        FixedPagePlacement::TextBlock block;
        block.byteStart = word.byteStart;
        block.byteEnd = word.byteEnd;
        block.fontSize = word.fontSize;
        block.lineHeight = std::max({ answer.blocks[word.block].lineHeight, word.box.height, 1.0 });
        const double top = std::max(box.y, word.box.y - std::max(0.0, (block.lineHeight - word.box.height) / 2));
        block.rect = { { box.x, top }, { std::max(box.width, 1.0), std::max(box.y + box.height - top, block.lineHeight) } };
        blocks.push_back(block);
    }
    return blocks;
}

} // namespace

std::optional<FixedPagePlacement> layOutFixedPage(
    const lectoro::EPUBFixedPageSource& source, const lectoro::EPUBChapterContent& content, const ui::Size& viewport)
{
    if (viewport.width <= 0 || viewport.height <= 0 || source.document.empty() || !fitsTheEngine(source.document))
        return std::nullopt;
    auto layOut = pageEngine();
    if (!layOut)
        return std::nullopt;
    std::vector<size_t> pictureOffsets;
    pictureOffsets.reserve(content.pictures.size());
    for (const auto& picture : content.pictures)
        pictureOffsets.push_back(picture.offset);
    ReaderSide reader(source);
    pageengine::Request request;
    request.document = source.document.c_str();
    request.viewportWidth = viewport.width;
    request.viewportHeight = viewport.height;
    request.text = content.text;
    request.pictureOffsets = pictureOffsets;
    request.host = &reader;
    pageengine::Answer answer;
    if (!layOut(request, answer))
        return std::nullopt;

    // A page whose pictures or text the engine could not set (an SVG page's drawing) is
    // better set by the reader's own layout than left half blank.
    if (answer.pictures.size() < content.pictures.size())
        return std::nullopt;
    if (answer.words.empty() && holdsLetters(content.text))
        return std::nullopt;
    FixedPagePlacement placement;
    placement.size = viewport;
    placement.words.reserve(answer.words.size());
    for (const auto& word : answer.words)
        placement.words.push_back({ word.byteStart, word.byteEnd, rectOf(word.box), static_cast<double>(word.fontSize),
            word.bold, word.italic, colorOf(word.color), word.painted });
    placement.pictures.reserve(answer.pictures.size());
    for (const auto& picture : answer.pictures) {
        ui::Rect box = rectOf(picture.box);
        // A picture the book lacks (or that is refused) has no size of its own: where the
        // page gives it none, it takes the room of its alt text, as a browser shows it.
        const std::string& alt = picture.index < content.pictures.size() ? content.pictures[picture.index].alt : std::string();
        if ((box.size.width <= 0 || box.size.height <= 0) && !alt.empty()) {
            const GlyphAdvances& face = glyphAdvances(textFace(false, false), 16);
            if (box.size.width <= 0)
                box.size.width = std::min(face.widthOf(alt) + 8, std::max(0.0, viewport.width - box.minX()));
            if (box.size.height <= 0)
                box.size.height = ui::TextMetrics::lineHeight(face.font());
        }
        placement.pictures.push_back({ picture.index, box, picture.painted });
    }
    // Where a fill or a border lies, its corners and its turn.
    auto placeBox = [](auto& placed, const auto& read) {
        placed.rect = rectOf(read.box);
        placed.corners = cornersOf(read.corners);
        placed.painted = read.painted;
    };
    placement.fills.reserve(answer.fills.size());
    for (const auto& fill : answer.fills) {
        FixedPagePlacement::Fill placed;
        placeBox(placed, fill);
        placed.color = colorOf(fill.color);
        if (fill.picture) {
            placed.picture = *static_cast<const lectoro::EPUBPicture*>(fill.picture);
            placed.pictureRect = rectOf(fill.pictureBox);
        }
        placement.fills.push_back(std::move(placed));
    }
    // The engine's styles less its None, which draws no side.
    static_assert(static_cast<int>(pageengine::BorderStyle::Outset) - 1 == static_cast<int>(FixedPagePlacement::Border::Style::Outset));
    placement.borders.reserve(answer.borders.size());
    for (const auto& border : answer.borders) {
        FixedPagePlacement::Border placed;
        placeBox(placed, border);
        for (size_t side = 0; side < 4; ++side) {
            const auto& read = border.sides[side];
            auto color = colorOf(read.color);
            if (read.style == pageengine::BorderStyle::None || read.width <= 0 || !color)
                continue;
            placed.sides[side] = { read.width, static_cast<FixedPagePlacement::Border::Style>(static_cast<int>(read.style) - 1), *color };
        }
        placement.borders.push_back(placed);
    }
    if (needsTheReadersOwnLayout(content.text))
        placement.textBlocks = fixedTextBlocksOf(answer, content.text);
    return placement;
}

} // namespace companion
