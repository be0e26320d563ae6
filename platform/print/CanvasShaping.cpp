#include "platform/print/CanvasShaping.h"

#include "platform/base/Scripts.h"
#include "platform/base/SharedLibrary.h"
#include "platform/base/Strings.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/HarfBuzz.h"

#include <hb-ft.h>

#include <algorithm>
#include <optional>

namespace print::faces {

namespace {

using base::ReadingWay;

// HarfBuzz reads a face through FreeType's handle to it, the one Cairo holds for the face it
// sets the glyphs in, so the glyph numbers shaped are the ones drawn.
decltype(&::hb_ft_face_create_referenced) faceFromFreeType()
{
    static const auto create = []() -> decltype(&::hb_ft_face_create_referenced) {
        decltype(&::hb_ft_face_create_referenced) function = nullptr;
        std::string error;
        if (!base::openSharedLibrary("libharfbuzz.so.0", { { "hb_ft_face_create_referenced", &function } }, error))
            return nullptr;
        return function;
    }();
    return create;
}

struct Letter {
    size_t run;
    size_t offset; // in the run's text
    size_t length;
    ReadingWay way;
    int level = 0;
};

// Levels as the bidirectional algorithm gives them, for text without embeddings: even reads
// left to right, odd right to left; digits in right-to-left text stand a level up, so a
// number keeps its own order.
void assignLevels(std::vector<Letter>& letters, bool rightToLeft)
{
    auto strongBefore = [&](size_t index) -> std::optional<ReadingWay> {
        for (size_t i = index; i-- > 0;) {
            if (letters[i].way == ReadingWay::LeftToRight || letters[i].way == ReadingWay::RightToLeft)
                return letters[i].way;
        }
        return std::nullopt;
    };
    // For spaces and punctuation, a number counts as right-to-left (rule N1).
    auto wayForNeutrals = [](ReadingWay way) { return way == ReadingWay::Number ? ReadingWay::RightToLeft : way; };
    const ReadingWay paragraph = rightToLeft ? ReadingWay::RightToLeft : ReadingWay::LeftToRight;
    for (size_t i = 0; i < letters.size(); ++i) {
        ReadingWay way = letters[i].way;
        if (way == ReadingWay::Number) {
            bool afterRightToLeft = strongBefore(i).value_or(paragraph) == ReadingWay::RightToLeft;
            letters[i].level = rightToLeft || afterRightToLeft ? 2 : 0;
            continue;
        }
        if (way == ReadingWay::Neutral) {
            ReadingWay before = paragraph;
            for (size_t j = i; j-- > 0;) {
                if (letters[j].way != ReadingWay::Neutral) {
                    before = wayForNeutrals(letters[j].way);
                    break;
                }
            }
            ReadingWay after = paragraph;
            for (size_t j = i + 1; j < letters.size(); ++j) {
                if (letters[j].way != ReadingWay::Neutral) {
                    after = wayForNeutrals(letters[j].way);
                    break;
                }
            }
            way = before == after ? before : paragraph;
        }
        if (way == ReadingWay::RightToLeft)
            letters[i].level = 1;
        else
            letters[i].level = rightToLeft ? 2 : 0;
    }
}

// The piece shaped in the face its run selects; absent when the face is no FreeType face.
// `start` is where the text begins in the line, which the glyphs' clusters are counted from.
std::optional<ShapedPiece> shapePiece(cairo_t* cr, const FaceRun& run, const ui::Font& font, const std::string& text,
    size_t start, bool rightToLeft, const HarfBuzz& hb)
{
    auto create = faceFromFreeType();
    if (!create)
        return std::nullopt;
    selectRunFace(cr, run, font);
    cairo_scaled_font_t* scaled = cairo.cairo_get_scaled_font(cr);
    FT_Face freeType = cairo.cairo_ft_scaled_font_lock_face(scaled);
    if (!freeType)
        return std::nullopt;
    std::optional<ShapedPiece> piece;
    hb_face_t* face = create(freeType);
    unsigned int upem = hb.hb_face_get_upem(face);
    if (upem >= 16) {
        hb_font_t* shaping = hb.hb_font_create(face);
        hb.hb_font_set_scale(shaping, static_cast<int>(upem), static_cast<int>(upem));
        hb_buffer_t* buffer = hb.hb_buffer_create();
        hb.hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb.hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb.hb_buffer_guess_segment_properties(buffer);
        hb.hb_shape(shaping, buffer, nullptr, 0);
        if (hb.hb_buffer_allocation_successful(buffer)) {
            unsigned int count = 0;
            const hb_glyph_info_t* infos = hb.hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb.hb_buffer_get_glyph_positions(buffer, &count);
            const double scale = font.pointSize() / upem;
            piece.emplace();
            piece->face = run.face;
            piece->glyphs.reserve(count);
            piece->clusters.reserve(count);
            // HarfBuzz answers a right-to-left buffer in the order it is drawn, left to right.
            // A glyph's cluster is the byte its letters start at in the buffer; letters merged
            // into one glyph answer the first of them.
            for (unsigned int i = 0; i < count; ++i) {
                piece->glyphs.push_back({ infos[i].codepoint, piece->advance + positions[i].x_offset * scale,
                    -positions[i].y_offset * scale });
                piece->clusters.push_back(start + infos[i].cluster);
                piece->advance += positions[i].x_advance * scale;
            }
        }
        hb.hb_buffer_destroy(buffer);
        hb.hb_font_destroy(shaping);
    }
    hb.hb_face_destroy(face);
    cairo.cairo_ft_scaled_font_unlock_face(scaled);
    return piece;
}

// The runs' letters with their levels; the line reads from the side its first strong letter
// starts on.
std::vector<Letter> leveledLetters(const std::vector<FaceRun>& runs)
{
    std::vector<Letter> letters;
    std::optional<bool> rightToLeft;
    for (size_t run = 0; run < runs.size(); ++run) {
        const std::string& text = runs[run].text;
        for (size_t offset = 0; offset < text.size();) {
            size_t at = offset;
            char32_t letter = base::decodeUtf8(text, offset);
            if (offset == at)
                break;
            ReadingWay way = base::readingWayOf(letter);
            // A mark goes the way of its letter.
            if (base::isCombiningMark(letter) && !letters.empty())
                way = letters.back().way;
            if (!rightToLeft && (way == ReadingWay::LeftToRight || way == ReadingWay::RightToLeft))
                rightToLeft = way == ReadingWay::RightToLeft;
            letters.push_back({ run, at, offset - at, way });
        }
    }
    assignLevels(letters, rightToLeft.value_or(false));
    return letters;
}

} // namespace

bool lineNeedsShaping(const std::string& utf8)
{
    for (size_t offset = 0; offset < utf8.size();) {
        size_t at = offset;
        char32_t letter = base::decodeUtf8(utf8, offset);
        if (offset == at)
            break;
        if (letter >= 0x0590 && (base::needsShaping(letter) || base::readingWayOf(letter) == ReadingWay::RightToLeft))
            return true;
    }
    return false;
}

std::vector<ShapedPiece> shapedLine(cairo_t* cr, const std::vector<FaceRun>& runs, const ui::Font& font)
{
    const HarfBuzz* hb = harfBuzz();
    if (!hb)
        return {};
    std::vector<Letter> letters = leveledLetters(runs);

    // Pieces: the letters of one run at one level, in the text's order.
    struct Cut {
        size_t run, offset, length;
        int level;
    };
    std::vector<Cut> cuts;
    for (const auto& letter : letters) {
        if (!cuts.empty() && cuts.back().run == letter.run && cuts.back().level == letter.level)
            cuts.back().length += letter.length;
        else
            cuts.push_back({ letter.run, letter.offset, letter.length, letter.level });
    }
    // Where each run starts in the line, which its runs make up end to end.
    std::vector<size_t> runStarts;
    size_t lineLength = 0;
    for (const auto& run : runs) {
        runStarts.push_back(lineLength);
        lineLength += run.text.size();
    }
    std::vector<ShapedPiece> pieces;
    std::vector<int> levels;
    for (const auto& cut : cuts) {
        auto piece = shapePiece(cr, runs[cut.run], font, runs[cut.run].text.substr(cut.offset, cut.length),
            runStarts[cut.run] + cut.offset, cut.level % 2 == 1, *hb);
        if (!piece)
            return {};
        pieces.push_back(std::move(*piece));
        levels.push_back(cut.level);
    }
    selectFont(cr, font);
    std::vector<ShapedPiece> ordered;
    ordered.reserve(pieces.size());
    for (size_t index : visualOrder(levels))
        ordered.push_back(std::move(pieces[index]));
    return ordered;
}

std::vector<LetterLevel> lineLevels(const std::string& utf8)
{
    std::vector<LetterLevel> levels;
    for (const auto& letter : leveledLetters({ { utf8, nullptr } }))
        levels.push_back({ letter.offset, letter.length, letter.level });
    return levels;
}

std::vector<size_t> visualOrder(const std::vector<int>& levels)
{
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<int> standing = levels;
    // From the highest level down to the lowest odd one, every stretch at that level or above
    // is turned round (rule L2).
    int highest = standing.empty() ? 0 : *std::max_element(standing.begin(), standing.end());
    for (int level = highest; level >= 1; --level) {
        for (size_t i = 0; i < standing.size();) {
            if (standing[i] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < standing.size() && standing[end] >= level)
                ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
            std::reverse(standing.begin() + static_cast<std::ptrdiff_t>(i), standing.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

std::vector<ReadingCut> piecesInReadingOrder(const std::vector<std::string>& pieces)
{
    std::string line;
    std::vector<size_t> starts;
    for (const auto& piece : pieces) {
        starts.push_back(line.size());
        line += piece;
    }
    std::vector<ReadingCut> cuts;
    if (!lineNeedsShaping(line)) {
        for (size_t i = 0; i < pieces.size(); ++i)
            cuts.push_back({ i, 0, pieces[i], 0 });
        return cuts;
    }
    std::vector<int> levels;
    size_t at = 0;
    for (const auto& letter : lineLevels(line)) {
        while (at + 1 < pieces.size() && letter.offset >= starts[at + 1])
            ++at;
        std::string text = line.substr(letter.offset, letter.length);
        if (!cuts.empty() && cuts.back().piece == at && levels.back() == letter.level) {
            cuts.back().text += text;
            continue;
        }
        cuts.push_back({ at, letter.offset - starts[at], std::move(text), letter.level });
        levels.push_back(letter.level);
    }
    std::vector<ReadingCut> ordered;
    ordered.reserve(cuts.size());
    for (size_t index : visualOrder(levels))
        ordered.push_back(std::move(cuts[index]));
    return ordered;
}

double piecesAdvance(const std::vector<ShapedPiece>& pieces)
{
    double advance = 0;
    for (const auto& piece : pieces)
        advance += piece.advance;
    return advance;
}

} // namespace print::faces
