/*
 * Folds text for case- and accent-insensitive search and finds a folded needle in it, giving each
 * match as a byte range of the original text. foldForSearch builds a folded copy: letters are
 * case-folded and decomposed with marks stripped, and each run of white space becomes one space.
 * Alongside it, spans map folded offsets back to source offsets, which sourceStart and sourceEnd
 * look up for findFolded. foldForSearchInPlace skips the copy for all-ASCII text. findPlain then
 * does case and white-space matching at search time, with offsets that map one to one.
 */
#include "companion/search/FoldedText.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace companion {

namespace {

// Takes the same ASCII controls as isAsciiSpace plus the Unicode space, line and paragraph
// separators, so a no-break space also joins a white-space run.
bool isSpace(utf8proc_int32_t codePoint)
{
    auto category = utf8proc_category(codePoint);
    return codePoint == '\t' || codePoint == '\n' || codePoint == '\r' || codePoint == '\f' || codePoint == 0x0B
        || category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

void appendUtf8(std::string& into, utf8proc_int32_t codePoint)
{
    utf8proc_uint8_t bytes[4];
    auto length = utf8proc_encode_char(codePoint, bytes);
    if (length <= 0) {
        // Not a code point: the replacement character.
        length = utf8proc_encode_char(0xFFFD, bytes);
    }
    into.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

// Appends the folded bytes of the source character [start, end), written at `foldedAt`.
void addSpan(FoldedText& text, size_t foldedAt, size_t start, size_t end)
{
    // A character whose folded bytes are as many as its source bytes is unsqueezed. It extends the
    // previous unsqueezed span when both sides continue it, so "ab" at source 0 becomes one span
    // {0, 0, 2}. Any other character gets its own squeezed span, mapped only as a whole.
    size_t foldedLength = text.folded.size() - foldedAt;
    size_t sourceLength = end - start;
    if (foldedLength == sourceLength && !text.spans.empty()) {
        auto& last = text.spans.back();
        // last.sourceLength also measures the folded extent here, since an unsqueezed span is
        // equally long on both sides.
        if (!last.squeezed && last.folded + last.sourceLength == foldedAt && last.source + last.sourceLength == start) {
            last.sourceLength += static_cast<uint32_t>(sourceLength);
            return;
        }
    }
    text.spans.push_back({ static_cast<uint32_t>(foldedAt), static_cast<uint32_t>(start), static_cast<uint32_t>(sourceLength),
        foldedLength != sourceLength });
}

bool isAsciiSpace(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x0B;
}

unsigned char foldAscii(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The end of a match of `needle` (folded, neither starting nor ending with a space) at
// `start` in the ASCII text `text`, where a space of the needle stands for a run of white
// space; npos when none.
size_t plainMatchEnd(std::string_view text, size_t start, std::string_view needle)
{
    size_t at = start;
    for (size_t index = 0; index < needle.size(); ++index) {
        if (at >= text.size())
            return std::string_view::npos;
        const auto wanted = static_cast<unsigned char>(needle[index]);
        const auto byte = static_cast<unsigned char>(text[at]);
        // Plain text keeps its raw white space, so one needle space eats a whole run: "a b"
        // matches "a \n b".
        if (wanted == ' ') {
            if (!isAsciiSpace(byte))
                return std::string_view::npos;
            while (at < text.size() && isAsciiSpace(static_cast<unsigned char>(text[at])))
                ++at;
            continue;
        }
        // Only the text side is folded; the needle is already lower case.
        if (foldAscii(byte) != wanted)
            return std::string_view::npos;
        ++at;
    }
    return at;
}

std::vector<TextMatch> findPlain(std::string_view text, std::string_view needle)
{
    std::vector<TextMatch> matches;
    // ASCII text folds to ASCII: a needle of other letters, or of capitals, is not in it.
    const auto first = static_cast<unsigned char>(needle.front());
    // The needle is never empty here, since findFolded returns early for an empty one.
    if (first >= 0x80 || first == ' ')
        return matches;
    // A letter's two cases are looked for with memchr each, the nearer one tried first.
    const unsigned char upper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - ('a' - 'A')) : first;
    auto next = [&](unsigned char byte, size_t from) {
        if (from >= text.size())
            return std::string_view::npos;
        const void* found = std::memchr(text.data() + from, byte, text.size() - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
    };
    size_t lower = next(first, 0);
    size_t capital = upper == first ? std::string_view::npos : next(upper, 0);
    // Each pass takes the nearer candidate. For "Aa" and needle "a": capital 0 matches [0,1]; then
    // lower 1 matches [1,2]; both cursors then run out.
    while (lower != std::string_view::npos || capital != std::string_view::npos) {
        const size_t start = std::min(lower, capital);
        // A failed start moves on by one byte, while a match resumes at its end, so matches never
        // overlap.
        size_t from = start + 1;
        if (size_t end = plainMatchEnd(text, start, needle); end != std::string_view::npos) {
            matches.push_back({ start, end });
            from = end;
        }
        if (lower != std::string_view::npos && lower < from)
            lower = next(first, from);
        if (capital != std::string_view::npos && capital < from)
            capital = next(upper, from);
    }
    return matches;
}

} // namespace

FoldedText foldForSearchInPlace(std::string_view text)
{
    // Spans hold 32-bit offsets, so text past that many bytes is not searchable.
    if (text.size() > std::numeric_limits<uint32_t>::max())
        text = text.substr(0, std::numeric_limits<uint32_t>::max());
    // All-ASCII text needs no folded copy. plain keeps the text as given and findPlain folds case
    // and white space while matching.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return foldForSearch(text);
    FoldedText result;
    result.plain = text;
    result.isPlain = true;
    return result;
}

size_t FoldedText::sourceStart(size_t foldedOffset) const
{
    if (isPlain)
        return std::min(foldedOffset, plain.size());
    auto span = std::upper_bound(spans.begin(), spans.end(), foldedOffset, [](size_t offset, const Span& candidate) {
        return offset < candidate.folded;
    });
    if (span == spans.begin())
        return 0;
    --span;
    // Inside an unsqueezed span the offset carries over: with span {folded 10, source 14}, folded
    // 12 maps to 16. A squeezed span maps to its character's start.
    return span->squeezed ? span->source : span->source + (foldedOffset - span->folded);
}

size_t FoldedText::sourceEnd(size_t foldedEnd) const
{
    if (isPlain)
        return std::min(foldedEnd, plain.size());
    // An empty end maps to 0, which also keeps foldedEnd - 1 from wrapping.
    if (foldedEnd == 0)
        return 0;
    // The span holding the last folded byte.
    auto span = std::upper_bound(spans.begin(), spans.end(), foldedEnd - 1, [](size_t offset, const Span& candidate) {
        return offset < candidate.folded;
    });
    if (span == spans.begin())
        return 0;
    --span;
    // A match ending inside a squeezed character ends after all of it. For example, a two-byte
    // letter folded to one byte at source 20 gives an end of 22.
    return span->squeezed ? span->source + span->sourceLength : span->source + (foldedEnd - span->folded);
}

FoldedText foldForSearch(std::string_view text)
{
    if (text.size() > std::numeric_limits<uint32_t>::max())
        text = text.substr(0, std::numeric_limits<uint32_t>::max());
    FoldedText result;
    // Folding most often keeps the length about the same, so the source size is a close guess.
    result.folded.reserve(text.size());
    constexpr auto options = static_cast<utf8proc_option_t>(
        UTF8PROC_CASEFOLD | UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK | UTF8PROC_IGNORE);
    size_t offset = 0;
    // Starting as if after a space drops leading white space.
    bool lastWasSpace = true;
    // A run of white space folds to one space.
    auto addSpace = [&](size_t start, size_t end) {
        if (!lastWasSpace) {
            size_t at = result.folded.size();
            result.folded.push_back(' ');
            // The one folded space maps to the first white-space character of the run; later ones
            // add neither bytes nor spans.
            addSpan(result, at, start, end);
        }
        lastWasSpace = true;
    };
    while (offset < text.size()) {
        size_t start = offset;
        unsigned char byte = static_cast<unsigned char>(text[offset]);
        if (byte < 0x80) {
            // ASCII, most of any book: folded without a table look-up.
            ++offset;
            if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x0B) {
                addSpace(start, offset);
                continue;
            }
            size_t at = result.folded.size();
            result.folded.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
            addSpan(result, at, start, offset);
            lastWasSpace = false;
            continue;
        }
        utf8proc_int32_t codePoint = 0;
        auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
            static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
        if (length <= 0) {
            // An invalid byte stands for itself as U+FFFD so offsets stay true.
            codePoint = 0xFFFD;
            // U+FFFD then folds to three bytes over this one source byte, which makes a squeezed
            // span.
            length = 1;
        }
        offset += static_cast<size_t>(length);
        if (isSpace(codePoint)) {
            addSpace(start, offset);
            continue;
        }
        utf8proc_int32_t buffer[32];
        int lastBoundClass = 0;
        auto count = utf8proc_decompose_char(codePoint, buffer, 32, options, &lastBoundClass);
        // On an error or an overlong result, the character is kept unfolded.
        if (count < 0 || count > 32) {
            buffer[0] = codePoint;
            count = 1;
        }
        // A character the options drop adds nothing and leaves lastWasSpace alone, so white space
        // on both sides of it still folds to one space.
        if (count == 0)
            continue;
        size_t at = result.folded.size();
        for (utf8proc_ssize_t index = 0; index < count; ++index)
            appendUtf8(result.folded, buffer[index]);
        addSpan(result, at, start, offset);
        lastWasSpace = false;
    }
    // No trailing space: the needle is folded the same way.
    if (!result.folded.empty() && result.folded.back() == ' ') {
        result.folded.pop_back();
        if (!result.spans.empty()) {
            auto& last = result.spans.back();
            // The space had its own span if that span starts at the popped byte. Otherwise it was
            // merged into an unsqueezed run, and that run loses its one byte.
            if (last.folded == result.folded.size())
                result.spans.pop_back();
            else if (!last.squeezed)
                --last.sourceLength;
        }
    }
    // This releases the reserved slack left when folding shortened or dropped characters.
    result.folded.shrink_to_fit();
    result.spans.shrink_to_fit();
    return result;
}

std::vector<TextMatch> findFolded(const FoldedText& haystack, std::string_view needle)
{
    std::vector<TextMatch> matches;
    if (needle.empty())
        return matches;
    if (haystack.isPlain)
        return findPlain(haystack.plain, needle);
    // Both sides are valid UTF-8, so a byte match starts and ends on character boundaries.
    std::string_view folded(haystack.folded);
    size_t from = 0;
    while (true) {
        // Searching resumes at the match end, so "aa" in "aaa" is found once.
        size_t found = folded.find(needle, from);
        if (found == std::string_view::npos)
            break;
        // The folded range is mapped back through the spans, so the match covers whole source
        // characters.
        matches.push_back({ haystack.sourceStart(found), haystack.sourceEnd(found + needle.size()) });
        from = found + needle.size();
    }
    return matches;
}

} // namespace companion
