#pragma once

// A chapter's first pages before the chapter is read whole: cut from its first part
// (EPUBChapterVO::contentAsFarAs), read as far as they need, so entering a long chapter costs
// its first screens and not its length. They are the pages the whole chapter's cut starts
// with: the part's records are the whole's up to its end (EPUBChapterContent::partial), and
// only pages ending well before that end are kept.

#include "companion/renderer/ReflowPagination.h"

#include <cstddef>
#include <optional>

namespace lectoro {
class EPUBChapterVO;
}

namespace companion {

// The first part asked for, past the pages wanted.
inline constexpr size_t firstPartBytes = 32 * 1024;
// Past this a part costs about what the whole does: the whole is read instead.
inline constexpr size_t mostPartBytes = 1024 * 1024;

// The chapter's pages as far as `wanted` asks (paginateTextAsFarAs), cut from as much of its
// first part as they need, `firstBytes` past them at first: the whole chapter's where it is
// read whole (or is no longer); nothing where the pages lie past mostPartBytes.
std::optional<ChapterPages> firstPagesOfPart(const lectoro::EPUBChapterVO&, const ReflowLayout&,
    const PagesWanted& wanted, size_t firstBytes = firstPartBytes);

} // namespace companion
