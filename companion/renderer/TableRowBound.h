#pragma once

// A bound on a table row's height from its text alone, for the cut's measuring of rows taller
// than a page (PageTableCut.cpp): a row it bounds under the page is not laid out.

#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/TextFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace companion::tablerows {

// Byte ranges of a chapter's records found by where they lie: whether any of them overlaps a
// range, in a binary search however they nest (each kept with the furthest end of those
// starting before it).
class RangesMet {
public:
    void add(size_t start, size_t end) { m_ranges.emplace_back(start, std::max(end, start + 1)); }
    void index()
    {
        std::sort(m_ranges.begin(), m_ranges.end());
        size_t reach = 0;
        for (auto& range : m_ranges)
            range.second = reach = std::max(reach, range.second);
    }
    bool meets(size_t start, size_t end) const
    {
        const auto after = std::lower_bound(m_ranges.begin(), m_ranges.end(), end,
            [](const std::pair<size_t, size_t>& range, size_t offset) { return range.first < offset; });
        return after != m_ranges.begin() && std::prev(after)->second > start;
    }

private:
    std::vector<std::pair<size_t, size_t>> m_ranges;
};

// The most a row of plain text can be tall as a layout sets it, known from its text alone: a
// long table's rows are mostly a few words a cell, and laying each out (shaping, clusters of
// about 140 bytes a character) only to learn that was most of a long table's cut. It speaks
// only for a row whose layout is that of its words: a row none of whose bytes is a picture, a
// heading, a marker inside its item, a floated or cleared block's, a first line set apart, in a
// block box in a cell (one ending just before it moves it down by its margin at most) or in
// letters drawn in another case; a table inside another's cell, or holding one, is laid out as
// ever. Boxes round a whole table (list items holding it) narrow its rows as they narrow lines,
// and move its first row down by their edges over it at most. Such a row's cells
// start at its top (the first row of its table half the paragraph spacing lower), each line as
// tall as the tallest face its words may be set in, each paragraph the spacing under the last.
class TextRowBound {
public:
    // Only the records meeting `measured` (byte ranges of the rows to be measured, in order,
    // apart) are looked at: a chapter's prose round a few tables is not indexed for them.
    TextRowBound(const lectoro::EPUBChapterContent& chapter, const PageTextStyle& style, const ui::Size& pageSize,
        std::span<const std::pair<size_t, size_t>> measured)
        : m_spacing(style.paragraphSpacing())
        , m_gap(tableCellGap(style.fontSize))
    {
        // Where the page sets a second column, or places its words itself, rows are measured.
        m_usable = style.secondColumnAt == std::string::npos && !style.placement && style.carriedIn.empty();
        const double columnWidth = style.columnWidth > 0 ? style.columnWidth : pageSize.width;
        m_fullWidth = std::max(1.0, columnWidth - style.insets.left - style.insets.right);
        // Whether [start, end) meets the rows measured or the two bytes before them.
        const auto near = [&](size_t start, size_t end) {
            const auto after = std::lower_bound(measured.begin(), measured.end(), end,
                [](const std::pair<size_t, size_t>& rows, size_t offset) { return rows.first < offset + 2; });
            return after != measured.begin() && std::prev(after)->second > start;
        };
        const auto unbounded = [&](size_t start, size_t end) {
            end = std::max(end, start + 1);
            if (near(start, end))
                m_unbounded.add(start, end);
        };
        for (const auto& heading : chapter.headings)
            unbounded(heading.start, heading.end);
        for (const auto& picture : chapter.pictures)
            unbounded(picture.offset, picture.offset + 1);
        // A marker outside its item hangs in the list's indent, beside the line, and takes no
        // room of the line's; one inside takes room at the line's start, and one of a size of
        // its own is left to the layout.
        for (const auto& marker : chapter.listMarkers) {
            if (marker.inside || marker.size != 0)
                unbounded(marker.start, marker.start + 1);
        }
        for (const auto& line : chapter.firstLines)
            unbounded(line.start, line.start + 1);
        for (const auto& floated : chapter.floats)
            unbounded(floated.start, floated.end);
        for (const auto& clear : chapter.clears)
            unbounded(clear.start, clear.start + 1);
        // Tables whose rows meet another table's (one in another's cell).
        std::vector<std::pair<size_t, size_t>> extents;
        for (size_t table = 0; table < chapter.tables.size(); ++table) {
            const auto& rows = chapter.tables[table].rows;
            if (!rows.empty())
                extents.emplace_back(rows.front().start, table);
        }
        std::sort(extents.begin(), extents.end());
        m_alone.assign(chapter.tables.size(), 1);
        size_t reach = 0, reachOf = SIZE_MAX;
        for (const auto& [start, table] : extents) {
            const size_t end = chapter.tables[table].rows.back().end;
            if (reachOf != SIZE_MAX && reach > start) {
                m_alone[table] = 0;
                m_alone[reachOf] = 0;
            }
            if (end >= reach) {
                reach = end;
                reachOf = table;
            }
        }
        // Tables by their first byte, with how many of those before each are set by a box in
        // them: one that is not alone, or a table of one cell (a box round its text may be its
        // cell's as well as round the table).
        std::vector<size_t> unboxable(extents.size() + 1, 0);
        for (size_t at = 0; at < extents.size(); ++at) {
            const auto& rows = chapter.tables[extents[at].second].rows;
            const bool oneCell = rows.size() == 1 && rows.front().cells.size() <= 1;
            unboxable[at + 1] = unboxable[at] + (oneCell || !m_alone[extents[at].second] ? 1 : 0);
        }
        m_width.assign(chapter.tables.size(), m_fullWidth);
        m_above.assign(chapter.tables.size(), 0.0);
        bool boxedTables = false;
        // A box ending at the line break just before a row lets its margin under it (past the
        // paragraph spacing) push the row's lines down: at most its length, in ems and as a
        // share of the width, as the boxes are fitted. A box round whole tables (a list item
        // holding one) narrows their rows as it does the page's lines, and its edge over the
        // first row moves that row's lines down by its margin, border and padding at most;
        // any other box is in a row's cell.
        for (const auto& box : chapter.boxes) {
            if (!near(box.start, box.end + 1))
                continue;
            const auto first = std::lower_bound(extents.begin(), extents.end(), std::pair { box.start, size_t { 0 } });
            const auto end = std::lower_bound(first, extents.end(), std::pair { box.end, size_t { 0 } });
            const bool round = first != end && chapter.tables[std::prev(end)->second].rows.back().end <= box.end
                && unboxable[static_cast<size_t>(end - extents.begin())]
                    == unboxable[static_cast<size_t>(first - extents.begin())]
                && box.width == 0 && box.widthShare == 0 && box.maxWidth == 0 && box.maxWidthShare == 0
                && box.widthEms == 0 && box.maxWidthEms == 0;
            if (!round) {
                m_unbounded.add(box.start, box.end + 1);
            } else {
                boxedTables = true;
                if (first->first - box.start <= 2) {
                    double edge = 0;
                    for (const double length : { box.margin[0], box.border[0], box.padding[0],
                             box.marginEms[0] * style.fontSize, box.borderEms[0] * style.fontSize,
                             box.paddingEms[0] * style.fontSize, box.marginShare[0] * m_fullWidth,
                             box.paddingShare[0] * m_fullWidth })
                        edge += std::max(0.0, length);
                    m_above[first->second] += edge;
                }
            }
            const double margin = std::max(0.0, box.margin[2]) + std::max(0.0, box.marginEms[2] * style.fontSize)
                + std::max(0.0, box.marginShare[2] * m_fullWidth);
            if (margin > m_spacing)
                m_marginsBelow.emplace_back(box.end, margin - m_spacing);
        }
        std::sort(m_marginsBelow.begin(), m_marginsBelow.end());
        // The width a boxed table's rows are laid out in: that of the lines of its first row's
        // first paragraph, in the boxes round it, as the page fits them.
        if (boxedTables) {
            const double pageHeight = std::max(style.lineHeight, pageSize.height - style.insets.top - style.insets.bottom);
            BlockBoxFitter fitter(m_fullWidth, pageHeight, style.fontSize);
            BlockBoxRoom room(chapter.boxes, m_spacing, &chapter.paragraphs, &fitter);
            for (const auto& [start, table] : extents) {
                if (near(start, start + 1))
                    m_width[table] = BlockBoxRoom::lineWidth(m_fullWidth, room.paragraphAt(start));
            }
        }
        // The faces any emphasis sets words in, each taken once: a row with emphasis is bounded
        // in the widest and tallest of them all.
        const GlyphAdvances& body = style.faceOf(0);
        for (unsigned byte = 0x20; byte < 0x7F; ++byte)
            m_plain[byte] = m_emphasised[byte] = body.advance(byte);
        m_plainLine = m_emphasisedLine = std::max(style.lineHeight, style.lineHeightOf(body));
        std::vector<std::tuple<bool, bool, double, lectoro::EPUBFontFamily>> looks;
        for (const auto& run : chapter.emphasis) {
            if (!near(run.start, std::max(run.end, run.start + 1)))
                continue;
            if (run.textCase != lectoro::EPUBTextCase::None || run.smallCaps) {
                unbounded(run.start, run.end);
                continue;
            }
            m_emphasis.add(run.start, run.end);
            const auto look = std::tuple(run.bold, run.italic, run.size, run.family);
            if (std::find(looks.begin(), looks.end(), look) != looks.end())
                continue;
            looks.push_back(look);
            const GlyphAdvances& face = style.faceOf(0, run.bold, run.italic, run.size, run.family);
            for (unsigned byte = 0x20; byte < 0x7F; ++byte)
                m_emphasised[byte] = std::max(m_emphasised[byte], face.advance(byte));
            m_emphasisedLine = std::max(m_emphasisedLine, style.lineHeightOf(face));
        }
        for (const auto& paragraph : chapter.paragraphs) {
            if ((paragraph.indent != 0 || paragraph.indentShare != 0) && near(paragraph.start, paragraph.start + 1))
                m_indented.add(paragraph.start, paragraph.start + 1);
        }
        m_unbounded.index();
        m_emphasis.index();
        m_indented.index();
    }

    bool boundsRowsOf(size_t table) const { return m_usable && table < m_alone.size() && m_alone[table]; }
    // The width the table's rows are laid out in.
    double widthOf(size_t table) const { return m_width[table]; }

    // The most the row, a group of its own, can be tall from its top to its lowest line, its
    // table's columns `columns` (as laid out in the page's full width); none where its text
    // does not tell.
    std::optional<double> heightOf(
        const lectoro::EPUBTableRow& row, size_t table, std::span<const TableColumn> columns, std::string_view text) const
    {
        const auto& cells = row.cells;
        if (cells.empty() || row.start >= row.end || row.end > text.size() || m_unbounded.meets(row.start, row.end))
            return std::nullopt;
        const bool emphasised = m_emphasis.meets(row.start, row.end);
        const auto& advances = emphasised ? m_emphasised : m_plain;
        const double lineHeight = emphasised ? m_emphasisedLine : m_plainLine;
        const bool indented = m_indented.meets(row.start, row.end);
        double tallest = 0;
        for (size_t cell = 0; cell < cells.size(); ++cell) {
            if (cells[cell].rows != 1 || (cell + 1 < cells.size() && cells[cell + 1].start < cells[cell].start))
                return std::nullopt;
            // A paragraph is set in the last cell starting at or before it.
            const size_t from = cell == 0 ? row.start : std::max(row.start, cells[cell].start);
            const size_t to = cell + 1 < cells.size() ? std::min(row.end, cells[cell + 1].start) : row.end;
            double cellWidth = 0;
            const size_t last = std::min<size_t>(size_t { cells[cell].column } + cells[cell].span, columns.size());
            for (size_t column = cells[cell].column; column < last; ++column)
                cellWidth += columns[column].width;
            const double width = std::max(cellWidth - m_gap, std::max(1.0, cellWidth / 2));
            const std::string_view own = text.substr(from, to > from ? to - from : 0);
            double lines = 0;
            size_t paragraphs = 0;
            for (size_t at = 0;;) {
                const size_t stop = std::min(own.find('\n', at), own.size());
                // The line break ending the cell starts no paragraph of it.
                if (!(at == own.size() && paragraphs > 0)) {
                    lines += linesOf(own.substr(at, stop - at), width, advances, indented);
                    ++paragraphs;
                }
                if (stop == own.size())
                    break;
                at = stop + 1;
            }
            tallest = std::max(tallest, lines * lineHeight + static_cast<double>(paragraphs - 1) * m_spacing);
        }
        return tallest + (row.first ? m_spacing / 2 + m_above[table] : 0) + marginOver(row.start);
    }

private:
    // The most a margin of a box ending just before `start` pushes the row down.
    double marginOver(size_t start) const
    {
        double most = 0;
        auto box = std::lower_bound(m_marginsBelow.begin(), m_marginsBelow.end(), std::pair { start < 2 ? 0 : start - 2, 0.0 });
        for (; box != m_marginsBelow.end() && box->first < start; ++box)
            most = std::max(most, box->second);
        return most;
    }

    // The most lines a paragraph of a cell takes, its lines `width` wide: of text of printable
    // ASCII (where the layout ends lines only at spaces), its words placed as the layout
    // places them, each character as wide as the widest face may set it. A word moves to a
    // new line when it does not fit after what is on the line (the spaces before it too),
    // and one wider than a line is broken between characters from the start of a line of its
    // own, or from where it starts a line when it does not fit after what opens the line.
    // A layout setting the same words no wider ends each line at the same word or a later
    // one, so it never takes more lines. A first line's indent is half the line at most.
    static double linesOf(std::string_view paragraph, double width, const std::array<double, 128>& advances, bool indented)
    {
        // Sums made in another order than the layout's are kept on the side of a new line.
        const double fits = width - 1e-6;
        double x = indented ? width / 2 : 0, lines = 1;
        bool lineHasWord = false;
        size_t wordStart = SIZE_MAX;
        double word = 0;
        auto placeWord = [&](size_t end) {
            if (wordStart == SIZE_MAX)
                return;
            if (lineHasWord && x + word > fits) {
                ++lines;
                x = 0;
                lineHasWord = false;
            }
            // A word that does not fit where it starts a line (after an indent or spaces) is
            // broken between characters there, as one wider than a line is.
            if (x + word <= fits) {
                x += word;
            } else {
                for (size_t at = wordStart; at < end; ++at) {
                    const double advance = advances[static_cast<unsigned char>(paragraph[at])];
                    if (lineHasWord && x + advance > fits) {
                        ++lines;
                        x = 0;
                    }
                    x += advance;
                    lineHasWord = true;
                }
            }
            lineHasWord = true;
            word = 0;
            wordStart = SIZE_MAX;
        };
        for (size_t at = 0; at < paragraph.size(); ++at) {
            const auto byte = static_cast<unsigned char>(paragraph[at]);
            if (byte < 0x20 || byte > 0x7E)
                return static_cast<double>(paragraph.size()) + 1;
            if (byte != ' ') {
                if (wordStart == SIZE_MAX)
                    wordStart = at;
                word += advances[byte];
                continue;
            }
            placeWord(at);
            // A space takes room after a word, or before the first line's first word.
            if (lineHasWord || lines == 1)
                x += advances[byte];
        }
        placeWord(paragraph.size());
        return lines;
    }

    double m_spacing = 0;
    double m_gap = 0;
    double m_fullWidth = 1;
    bool m_usable = false;
    RangesMet m_unbounded, m_emphasis, m_indented;
    std::array<double, 128> m_plain {}, m_emphasised {};
    double m_plainLine = 0, m_emphasisedLine = 0;
    std::vector<char> m_alone;
    // Each table's rows' width, and the most the edges of boxes starting with it move its
    // first row down.
    std::vector<double> m_width, m_above;
    // The boxes' ends, and the most their margin under them pushes the next paragraph down.
    std::vector<std::pair<size_t, double>> m_marginsBelow;
};

} // namespace companion::tablerows
