#pragma once

// The positions (CFIs) of an EPUB chapter, one per block directly under its <body>, or the
// chapter's start when it has none, so every chapter can be reached and timed. Parses the
// chapter when it is not parsed yet.
//
// A position inside a block names the block and the UTF-16 units from the block's start in
// the chapter's readable text: "epubcfi(/6/<2·(spine position + 1)>[idref]!/4/<2·block>/1:<units>)",
// the spine position counting every itemref of the package, those left out of the reading
// order too, so a position means the same to any reading system. A block's own position
// ("…!/4/<2·block>)") is its start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lectoro {
class EPUBChapterVO;
}

namespace companion {

std::vector<std::string> chapterPositions(const lectoro::EPUBChapterVO&);

// How many positions one screen shows (a screenful of paragraphs). A chapter is laid out as one screen (its first
// range), and the positions reported as on screen are timed by the reader on every session
// save, one event each: they must stay bounded however many blocks a chapter holds.
constexpr size_t positionsPerScreen = 8;
// The text a chapter's screen takes its blocks from: more than a screen shows, less than the
// chapter's first part holds (ChapterFirstPages.h), so the screen is known from that part.
constexpr size_t screenTextBytes = 16 * 1024;

// The positions on the chapter's screen: its first `positionsPerScreen` positions of those
// whose blocks start in its first `screenTextBytes` of text (its first block's at least).
// Answered from the chapter's first part where it holds that text.
std::vector<std::string> screenPositions(const lectoro::EPUBChapterVO&);
// The position of the character at `byteOffset` of the chapter's text.
std::string positionOfOffset(const lectoro::EPUBChapterVO&, size_t byteOffset);
// The byte offset in the chapter's text that a position of this chapter names (clamped to
// the text); absent for a position that is not of this form or names a block the chapter
// lacks. The spine step is not checked: the caller has chosen the chapter.
std::optional<size_t> offsetOfPosition(const lectoro::EPUBChapterVO&, const std::string& position);

// A position's steps as numbers, in order: every "/n" step and a closing ":n" character
// offset, without its id assertions ("[ch01]") or the "!" between the spine and the
// chapter (a range names its start). Positions compare as their steps do, numerically: a
// block's own position ("…/4/14") comes before every position inside it ("…/4/14/1:164"),
// and "…/4/10" after "…/4/8", whichever way their ids are written. Absent for a text
// that is not a position.
std::optional<std::vector<uint64_t>> positionSteps(std::string_view position);

// What a position says of its chapter: the spine step's place in the package's spine
// (step / 2 - 1) and the id assertion after it ("[ch01]"), when it has one.
struct PositionSpineStep {
    size_t spinePosition = 0;
    std::string idref;
};
std::optional<PositionSpineStep> positionSpineStep(std::string_view position);

} // namespace companion
