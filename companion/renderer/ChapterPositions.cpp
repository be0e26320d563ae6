#include "companion/renderer/ChapterPositions.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/renderer/TextUnits.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace companion {

namespace {

std::string spineStepOf(const lectoro::EPUBChapterVO& chapter)
{
    return "epubcfi(/6/" + std::to_string(2 * (chapter.spineIndex() + 1));
}

std::optional<size_t> numberAt(std::string_view text, size_t& at)
{
    size_t value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    at = static_cast<size_t>(end - text.data());
    return value;
}

bool isUtf8ContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The chapter's positions, one per block directly under <body>: /6/<spine step>[idref]!/4/<2·n>,
// the first `blocks` of them; the chapter's start when it has no block.
std::vector<std::string> positionsOf(const lectoro::EPUBChapterVO& chapter, size_t blocks)
{
    std::string spineStep = spineStepOf(chapter);
    std::string named = chapter.idref.empty() ? spineStep : spineStep + "[" + chapter.idref + "]";
    if (blocks == 0)
        return { named + "!/4/2/1:0)" };
    std::string prefix = named + "!/4/";
    std::vector<std::string> positions;
    positions.reserve(blocks);
    // Each written into its own string at once: a book has tens of thousands.
    char step[24];
    for (size_t block = 1; block <= blocks; ++block) {
        const auto written = std::to_chars(step, step + sizeof step, 2 * block);
        std::string& position = positions.emplace_back();
        position.reserve(prefix.size() + static_cast<size_t>(written.ptr - step) + 1);
        position.append(prefix).append(step, written.ptr).push_back(')');
    }
    return positions;
}

} // namespace

std::vector<std::string> chapterPositions(const lectoro::EPUBChapterVO& chapter)
{
    return positionsOf(chapter, chapter.content()->topLevelBlocks);
}

std::vector<std::string> screenPositions(const lectoro::EPUBChapterVO& chapter)
{
    // A part holding more text than the screen's has every block starting in it: the first
    // screen of a chapter of one long table is reported before the table is read to its end.
    auto onScreenOf = [](const lectoro::EPUBChapterContent& content) {
        const auto& starts = content.blockStarts;
        return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), screenTextBytes) - starts.begin());
    };
    auto content = chapter.contentAsFarAs(screenTextBytes + 1);
    if (content->partial && (content->text.size() <= screenTextBytes || onScreenOf(*content) == 0))
        content = chapter.content();
    // A chapter whose first block starts past the screen's text still has its first block's.
    size_t blocks = std::min(content->topLevelBlocks, positionsPerScreen);
    if (!content->blockStarts.empty())
        blocks = std::min(blocks, std::max<size_t>(1, onScreenOf(*content)));
    return positionsOf(chapter, blocks);
}

std::string positionOfOffset(const lectoro::EPUBChapterVO& chapter, size_t byteOffset)
{
    // An offset inside the part read so far has the place the whole chapter gives it.
    auto content = chapter.contentSoFar();
    if (content->partial && byteOffset >= content->text.size())
        content = chapter.content();
    const std::string& text = content->text;
    byteOffset = std::min(byteOffset, text.size());
    const auto& starts = content->blockStarts;
    size_t block = 1;
    size_t blockStart = 0;
    auto after = std::upper_bound(starts.begin(), starts.end(), byteOffset);
    if (after != starts.begin()) {
        block = static_cast<size_t>(after - starts.begin());
        blockStart = starts[block - 1];
    }
    auto units = utf16UnitsBetween(content, text, blockStart, byteOffset);
    std::string step = spineStepOf(chapter);
    if (!chapter.idref.empty())
        step += "[" + chapter.idref + "]";
    return step + "!/4/" + std::to_string(2 * block) + "/1:" + std::to_string(units) + ")";
}

std::optional<size_t> offsetOfPosition(const lectoro::EPUBChapterVO& chapter, const std::string& position)
{
    std::string_view cfi(position);
    auto bang = cfi.find("!/4/");
    if (bang == std::string_view::npos)
        return std::nullopt;
    size_t at = bang + 4;
    auto step = numberAt(cfi, at);
    if (!step || *step < 2 || *step % 2 != 0)
        return std::nullopt;
    size_t units = 0;
    if (cfi.substr(at, 3) == "/1:") {
        at += 3;
        auto value = numberAt(cfi, at);
        if (!value)
            return std::nullopt;
        units = *value;
    }
    size_t block = *step / 2;
    // A block the part read so far holds whole (not its last, which may go on) is found there.
    auto content = chapter.contentSoFar();
    if (content->partial && block >= content->blockStarts.size())
        content = chapter.content();
    const std::string& text = content->text;
    size_t offset = 0;
    if (!content->blockStarts.empty()) {
        if (block > content->blockStarts.size())
            return std::nullopt;
        offset = content->blockStarts[block - 1];
    } else if (block > 1) {
        return std::nullopt;
    }
    // Step forward `units` UTF-16 units, a character outside the basic plane counting two.
    while (units > 0 && offset < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[offset]);
        ++offset;
        while (offset < text.size() && isUtf8ContinuationByte(text[offset]))
            ++offset;
        units -= lead >= 0xF0 && units >= 2 ? 2 : 1;
    }
    return std::min(offset, text.size());
}

std::optional<std::vector<uint64_t>> positionSteps(std::string_view position)
{
    constexpr std::string_view prefix = "epubcfi(";
    if (position.substr(0, prefix.size()) == prefix) {
        position.remove_prefix(prefix.size());
        if (position.empty() || position.back() != ')')
            return std::nullopt;
        position.remove_suffix(1);
    }
    std::vector<uint64_t> steps;
    bool inRange = false;
    size_t at = 0;
    while (at < position.size()) {
        const char c = position[at];
        if (c == '/' || c == ':') {
            ++at;
            uint64_t value = 0;
            auto [end, error] = std::from_chars(position.data() + at, position.data() + position.size(), value);
            if (error != std::errc())
                return std::nullopt;
            at = static_cast<size_t>(end - position.data());
            steps.push_back(value);
        } else if (c == '[') {
            // An assertion ends at the first "]" not escaped by "^".
            ++at;
            while (at < position.size() && position[at] != ']')
                at += position[at] == '^' ? 2 : 1;
            if (at >= position.size())
                return std::nullopt;
            ++at;
        } else if (c == '!') {
            ++at;
        } else if (c == ',' && !inRange) {
            inRange = true;
            ++at;
        } else if (c == ',' || c == '~' || c == '@') {
            break; // a range's end, a time or a point in an image: the start is what places it
        } else {
            return std::nullopt;
        }
    }
    if (steps.empty())
        return std::nullopt;
    return steps;
}

std::optional<PositionSpineStep> positionSpineStep(std::string_view position)
{
    auto step = position.find("/6/");
    if (step == std::string_view::npos)
        return std::nullopt;
    size_t at = step + 3;
    auto number = numberAt(position, at);
    if (!number || *number < 2)
        return std::nullopt;
    PositionSpineStep found { *number / 2 - 1, {} };
    if (at < position.size() && position[at] == '[') {
        auto close = position.find(']', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        found.idref = std::string(position.substr(at + 1, close - at - 1));
    }
    return found;
}

} // namespace companion
