// A page's (or a table's) text style taken from its chapter's: each record of the chapter that
// lies in the range, clipped and moved to the range's start (PageTextStyle::forRange).

#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/PageTextLayout.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

namespace companion {

namespace {

constexpr size_t none = SIZE_MAX;

template<typename Item, typename Range>
std::vector<std::pair<size_t, size_t>> rangesOf(std::span<const Item> items, Range range)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    ranges.reserve(items.size());
    for (const auto& item : items)
        ranges.push_back(range(item));
    return ranges;
}

// Everything of `look` but the ranged records, which each range fills with its own.
std::shared_ptr<const PageTextStyle> shellOf(const PageTextStyle& look)
{
    auto shell = std::make_shared<PageTextStyle>(look);
    shell->headings.clear();
    shell->emphasis.clear();
    shell->paragraphs.clear();
    shell->pictures.clear();
    shell->colors.clear();
    shell->boxes.clear();
    shell->listMarkers.clear();
    shell->tables.clear();
    shell->firstLines.clear();
    shell->floats.clear();
    shell->clears.clear();
    shell->carriedAway.clear();
    shell->carriedIn.clear();
    shell->repeatedHeaders.clear();
    return shell;
}

std::pair<size_t, size_t> at(size_t offset)
{
    return { offset, offset };
}

// The table's columns and look with its rows from byte `start` to `end` alone, moved to start
// there: a long table's other rows (up to hundreds of thousands, each with its cells) are not
// copied for every page.
lectoro::EPUBTable tableWithin(const lectoro::EPUBTable& table, size_t start, size_t end)
{
    lectoro::EPUBTable kept = tableWithoutRows(table);
    // Rows follow one another in the text.
    auto row = std::lower_bound(table.rows.begin(), table.rows.end(), start,
        [](const lectoro::EPUBTableRow& candidate, size_t offset) { return candidate.start < offset; });
    for (; row != table.rows.end() && row->start < end; ++row) {
        if (row->end > end)
            continue;
        auto& moved = kept.rows.emplace_back(*row);
        moved.start -= start;
        moved.end -= start;
        for (auto& cell : moved.cells) {
            cell.start -= start;
            cell.end -= start;
        }
    }
    return kept;
}

} // namespace

PageTextRanges::Nesting::Nesting(std::vector<std::pair<size_t, size_t>> ranges)
    : m_ranges(std::move(ranges))
    , m_parents(m_ranges.size(), none)
    , m_nested(true)
{
    std::vector<size_t> open;
    for (size_t index = 0; index < m_ranges.size() && m_nested; ++index) {
        const auto [start, end] = m_ranges[index];
        if (index > 0 && start < m_ranges[index - 1].first)
            m_nested = false;
        while (!open.empty() && m_ranges[open.back()].second <= start)
            open.pop_back();
        if (!open.empty()) {
            if (end > m_ranges[open.back()].second)
                m_nested = false;
            m_parents[index] = open.back();
        }
        open.push_back(index);
    }
    if (!m_nested)
        m_parents.clear();
}

void PageTextRanges::Nesting::candidates(size_t start, size_t end, std::vector<size_t>& into) const
{
    into.clear();
    if (!m_nested) {
        for (size_t index = 0; index < m_ranges.size(); ++index)
            into.push_back(index);
        return;
    }
    auto byStart = [](const std::pair<size_t, size_t>& range, size_t offset) { return range.first < offset; };
    const auto lower = static_cast<size_t>(std::lower_bound(m_ranges.begin(), m_ranges.end(), start, byStart) - m_ranges.begin());
    const auto upper = static_cast<size_t>(std::lower_bound(m_ranges.begin() + static_cast<std::ptrdiff_t>(lower),
                                               m_ranges.end(), std::max(start, end), byStart)
        - m_ranges.begin());
    // An item begun before `start` and going on past it holds the last one begun before it.
    if (lower > 0) {
        for (size_t index = lower - 1; index != none; index = m_parents[index]) {
            if (m_ranges[index].second > start)
                into.push_back(index);
        }
        std::reverse(into.begin(), into.end());
    }
    for (size_t index = lower; index < upper; ++index)
        into.push_back(index);
}

PageTextRanges::PageTextRanges(const PageTextStyle& whole)
    : PageTextRanges(whole, whole)
{
}

PageTextRanges::PageTextRanges(const PageTextStyle& whole, const PageTextStyle& look)
    : m_whole { whole.headings, whole.emphasis, whole.paragraphs, whole.pictures, whole.colors, whole.boxes,
        whole.listMarkers, whole.tables, whole.firstLines, whole.floats, whole.clears, whole.textOffset }
    , m_shell(shellOf(look))
{
    index();
}

PageTextRanges::PageTextRanges(const lectoro::EPUBChapterContent& chapter, size_t tables, const PageTextStyle& look)
    : m_whole { chapter.headings, chapter.emphasis, chapter.paragraphs, chapter.pictures, look.colors, chapter.boxes,
        chapter.listMarkers, std::span(chapter.tables).first(std::min(tables, chapter.tables.size())),
        chapter.firstLines, chapter.floats, chapter.clears, look.textOffset }
    , m_shell(shellOf(look))
{
    index();
}

void PageTextRanges::index()
{
    const Records& whole = m_whole;
    auto interval = [](const auto& item) { return std::pair<size_t, size_t> { item.start, item.end }; };
    m_headings = Nesting(rangesOf(whole.headings, interval));
    m_emphasis = Nesting(rangesOf(whole.emphasis, interval));
    m_colors = Nesting(rangesOf(whole.colors, interval));
    m_boxes = Nesting(rangesOf(whole.boxes, interval));
    m_floats = Nesting(rangesOf(whole.floats, interval));
    m_pictures = Nesting(rangesOf(whole.pictures, [](const auto& picture) { return at(picture.offset); }));
    m_markers = Nesting(rangesOf(whole.listMarkers, [](const auto& marker) { return at(marker.start); }));
    m_firstLines = Nesting(rangesOf(whole.firstLines, [](const auto& line) { return at(line.start); }));
    m_clears = Nesting(rangesOf(whole.clears, [](const auto& clear) { return at(clear.start); }));
    // A table without rows lies nowhere: an empty range where the one before starts.
    size_t previous = 0;
    m_tables = Nesting(rangesOf(whole.tables, [&previous](const lectoro::EPUBTable& table) {
        if (!table.rows.empty())
            previous = table.rows.front().start;
        return table.rows.empty() ? at(previous) : std::pair<size_t, size_t> { previous, table.rows.back().end };
    }));
    m_paragraphsSorted = std::is_sorted(whole.paragraphs.begin(), whole.paragraphs.end(),
        [](const auto& a, const auto& b) { return a.start < b.start; });
}

PageTextStyle PageTextRanges::forRange(size_t start, size_t end, std::string_view text) const
{
    return forRange(start, end, text, true);
}

PageTextStyle PageTextRanges::forRange(size_t start, size_t end, std::string_view text, bool withHeaders) const
{
    const Records& whole = m_whole;
    PageTextStyle style = *m_shell;
    style.textOffset = whole.textOffset + start;
    std::vector<size_t> found;
    // The records overlapping [start, end), clipped to it and moved to its start.
    auto clipped = [&](const Nesting& nesting, const auto& items, auto& into, auto&& keep) {
        nesting.candidates(start, end, found);
        for (size_t index : found) {
            const auto& item = items[index];
            const size_t from = std::max<size_t>(item.start, start), to = std::min<size_t>(item.end, end);
            if (from < to)
                keep(item, from - start, to - start, into);
        }
    };
    clipped(m_headings, whole.headings, style.headings,
        [](const auto& heading, size_t from, size_t to, auto& into) { into.push_back({ from, to, heading.level }); });
    clipped(m_emphasis, whole.emphasis, style.emphasis, [](const auto& run, size_t from, size_t to, auto& into) {
        into.push_back(run);
        into.back().start = from;
        into.back().end = to;
    });
    clipped(m_colors, whole.colors, style.colors,
        [](const auto& run, size_t from, size_t to, auto& into) { into.push_back({ from, to, run.rgba }); });
    m_boxes.candidates(start, end, found);
    for (size_t index : found) {
        const auto& box = whole.boxes[index];
        if (box.end <= start || box.start >= end)
            continue;
        auto cut = box;
        cut.openAbove = box.openAbove || box.start < start;
        cut.openBelow = box.openBelow || box.end > end;
        cut.start = std::max(box.start, start) - start;
        cut.end = std::min(box.end, end) - start;
        style.boxes.push_back(cut);
    }
    // Paragraphs in order: one begun on an earlier page and not ended before this one goes on
    // here (keeping its alignment, not its first line's indent or its page break).
    const auto& paragraphs = whole.paragraphs;
    auto paragraph = paragraphs.begin();
    if (m_paragraphsSorted) {
        paragraph = std::lower_bound(paragraphs.begin(), paragraphs.end(), start,
            [](const auto& candidate, size_t offset) { return candidate.start < offset; });
        if (paragraph != paragraphs.begin())
            --paragraph;
    }
    for (; paragraph != paragraphs.end() && paragraph->start < end; ++paragraph) {
        if (paragraph->start >= start) {
            style.paragraphs.push_back(*paragraph);
            style.paragraphs.back().start -= start;
            continue;
        }
        bool goesOn = text.empty() || text.find('\n', paragraph->start) >= start;
        style.paragraphs.clear();
        if (!goesOn)
            continue;
        // It reads the way its own first letter does (on an earlier page), not the way this
        // page's first letter would: a right-to-left paragraph whose page begins with a Latin
        // word still reads from the right margin. No such letter yet: the page's decides.
        auto direction = paragraph->direction;
        if (direction == lectoro::EPUBTextDirection::Auto && !text.empty()) {
            if (auto rightToLeft = firstLetterReadsRightToLeft(text, paragraph->start, start))
                direction = *rightToLeft ? lectoro::EPUBTextDirection::RightToLeft : lectoro::EPUBTextDirection::LeftToRight;
        }
        style.paragraphs.push_back({ 0, paragraph->alignment, 0, false, direction });
    }
    m_pictures.candidates(start, end, found);
    for (size_t index : found) {
        const auto& picture = whole.pictures[index];
        if (picture.offset >= start && picture.offset < end) {
            style.pictures.push_back(picture);
            style.pictures.back().offset -= start;
        }
    }
    // List items' markers at their items' starts, and the rows wholly in the range.
    m_markers.candidates(start, end, found);
    for (size_t index : found) {
        const auto& marker = whole.listMarkers[index];
        if (marker.start >= start && marker.start < end) {
            style.listMarkers.push_back(marker);
            style.listMarkers.back().start -= start;
        }
    }
    m_tables.candidates(start, end, found);
    for (size_t index : found) {
        const auto& table = whole.tables[index];
        if (table.rows.empty() || table.rows.back().end <= start || table.rows.front().start >= end)
            continue;
        lectoro::EPUBTable kept = tableWithin(table, start, end);
        if (!kept.rows.empty())
            style.tables.push_back(std::move(kept));
    }
    // A paragraph begun on an earlier page had its first line there.
    m_firstLines.candidates(start, end, found);
    for (size_t index : found) {
        const auto& line = whole.firstLines[index];
        if (line.start >= start && line.start < end) {
            style.firstLines.push_back(line);
            style.firstLines.back().start -= start;
        }
    }
    // A float cut by the range's edge (its letters on two pages) stays in the lines.
    m_floats.candidates(start, end, found);
    for (size_t index : found) {
        const auto& floated = whole.floats[index];
        if (floated.start >= start && floated.end <= end) {
            style.floats.push_back(floated);
            style.floats.back().start -= start;
            style.floats.back().end -= start;
        }
    }
    m_clears.candidates(start, end, found);
    for (size_t index : found) {
        const auto& clear = whole.clears[index];
        if (clear.start >= start && clear.start < end)
            style.clears.push_back({ clear.start - start, clear.sides });
    }
    if (text.empty() || !withHeaders)
        return style;
    // The header rows of the tables whose body lies in the range, drawn again over it.
    m_tables.candidates(start, end, found);
    for (size_t index : found) {
        const auto header = tableHeaderRange(whole.tables[index]);
        if (!header || header->end >= end || header->bodyEnd <= start || header->end > text.size())
            continue;
        PageTextStyle::RepeatedHeader kept;
        kept.bodyStart = std::max(header->end, start) - start;
        kept.bodyEnd = header->bodyEnd - start;
        kept.text = std::string(text.substr(header->start, header->end - header->start));
        kept.style = std::make_shared<PageTextStyle>(forRange(header->start, header->end, text, false));
        style.repeatedHeaders.push_back(std::move(kept));
    }
    return style;
}

} // namespace companion
