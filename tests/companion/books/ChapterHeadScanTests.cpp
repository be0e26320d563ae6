// The book's opening asks of every chapter's first bytes whether they are a chapter: a quick
// look for any control byte, and the walk through every byte only where there is one. The two
// ways give one answer for any head.

#include "companion/books/XhtmlText.h"

#include "companion/MiniEpub.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
namespace chapterheadscan {

bool isControl(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
}

bool holdsControlBytewise(std::string_view text)
{
    for (char c : text) {
        if (isControl(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

// A chapter's first 4 KB, as the opening reads them.
std::string chapterHead()
{
    std::string paragraphs;
    while (paragraphs.size() < 4096)
        paragraphs += "<p>The tide came in\tover the flats,\r\n and the gulls \xC3\xA9 rose.</p>\n";
    return companiontest::xhtmlChapter(paragraphs).substr(0, 4096);
}

std::string utf16(std::string_view text, bool little, bool withMark)
{
    std::string bytes = withMark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : text)
        bytes += little ? std::string { c, '\0' } : std::string { '\0', c };
    return bytes;
}

void expectOneAnswer(const std::string& head)
{
    SCOPED_TRACE(::testing::PrintToString(head.substr(0, 48)));
    EXPECT_EQ(companion::isChapterMarkup(head), companion::detail::isChapterMarkupWalked(head));
}

// Every byte value in every lane of a vector step, of the last partial step and of the bytes
// after the last whole step: the quick look sees exactly the control bytes.
TEST(ChapterHeadScan, TheQuickLookSeesEachControlByteWhereverItStands)
{
    for (size_t size : { size_t(1), size_t(15), size_t(16), size_t(17), size_t(64), size_t(83), size_t(130), size_t(150) }) {
        for (size_t at = 0; at < size; ++at) {
            for (unsigned value = 0; value < 256; ++value) {
                std::string text(size, 'a');
                text[at] = static_cast<char>(value);
                ASSERT_EQ(companion::detail::textHoldsControlByte(text), isControl(static_cast<unsigned char>(value)))
                    << "byte " << value << " at " << at << " of " << size;
            }
        }
    }
    EXPECT_FALSE(companion::detail::textHoldsControlByte(""));
}

TEST(ChapterHeadScan, ItsAnswerIsTheWalksForHeadsOfEachKind)
{
    const std::string head = chapterHead();
    EXPECT_TRUE(companion::isChapterMarkup(head));
    std::vector<std::string> heads = { head, "", "<", "   <p>", "Words, no markup." };

    // Control bytes (and bytes either side of them that are none) at the vector steps' and the
    // walk's block edges, alone, two and three together, and as a run of NULs.
    const size_t places[] = { 0, 1, 15, 16, 63, 64, 127, 128, 129, 255, 256, 4000, 4095 };
    const char bytes[] = { '\0', '\x01', '\x08', '\x0B', '\x0E', '\x1F', '\x7F', '\x80', '\xFF' };
    for (size_t place : places) {
        for (char byte : bytes) {
            for (size_t together : { size_t(1), size_t(2), size_t(3) }) {
                std::string changed = head;
                for (size_t each = 0; each < together && place + each * 40 < changed.size(); ++each)
                    changed[place + each * 40] = byte;
                heads.push_back(changed);
            }
        }
        std::string nulRun = head;
        nulRun.replace(place, std::min<size_t>(12, head.size() - place), std::min<size_t>(12, head.size() - place), '\0');
        heads.push_back(nulRun);
    }
    // Text beyond ASCII throughout, UTF-16 with and without its byte order mark, and heads
    // shorter than a step with a control byte last.
    heads.push_back(companiontest::xhtmlChapter(std::string(1000, '\xE2') + "\x80\x94"));
    for (bool little : { true, false }) {
        for (bool withMark : { true, false })
            heads.push_back(utf16(companiontest::xhtmlChapter("<p>Words.</p>").substr(0, 2000), little, withMark));
    }
    for (size_t size = 1; size < 70; ++size)
        heads.push_back("<p>" + std::string(size, 'w') + '\x02');

    for (const auto& each : heads)
        expectOneAnswer(each);
}

// Heads of markup with control bytes here and there at random: what the table above may miss.
TEST(ChapterHeadScan, ItsAnswerIsTheWalksForRandomHeads)
{
    std::mt19937 random(20261216);
    const std::string markup = chapterHead();
    std::uniform_int_distribution<size_t> sizes(0, 600);
    std::uniform_int_distribution<int> controls(0, 4);
    std::uniform_int_distribution<int> anyByte(0, 31);
    for (int round = 0; round < 3000; ++round) {
        std::string head = markup.substr(0, sizes(random));
        const int count = controls(random);
        for (int each = 0; each < count && !head.empty(); ++each)
            head[std::uniform_int_distribution<size_t>(0, head.size() - 1)(random)] = static_cast<char>(anyByte(random));
        ASSERT_EQ(companion::detail::textHoldsControlByte(head), holdsControlBytewise(head));
        expectOneAnswer(head);
    }
}

} // namespace chapterheadscan
} // namespace
