#pragma once

// The UTF-16 units of a chapter's text before one of its bytes (a page's first unit, a
// position's offset in its block), counted on from the byte the same thread asked of the same
// text last where that is nearer than the start: turning page by page through a chapter of
// one long paragraph counts each page's bytes, not every byte before it again.

#include "platform/base/Strings.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace companion {

// The units of text[from, byte). `owner` keeps `text` (the chapter or its content): an answer
// is counted on only from one about the same owner and the same bytes. Any thread.
inline size_t utf16UnitsBetween(
    const std::shared_ptr<const void>& owner, std::string_view text, size_t from, size_t byte)
{
    struct Counted {
        std::weak_ptr<const void> owner;
        const char* data = nullptr;
        size_t size = 0;
        size_t from = 0;
        size_t byte = 0;
        size_t units = 0;
    };
    thread_local Counted last;
    byte = std::min(byte, text.size());
    from = std::min(from, byte);
    // Sums of counts split between characters are the count of the whole.
    auto startsCharacter = [&](size_t at) {
        return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    };
    if (!owner || !startsCharacter(byte) || !startsCharacter(from))
        return base::utf16Length(text.substr(from, byte - from));
    // The owner's weak reference keeps its control block, so no other owner is taken for it.
    const bool same = !last.owner.expired() && !last.owner.owner_before(owner)
        && !owner.owner_before(last.owner) && last.data == text.data() && last.size == text.size()
        && last.from == from;
    size_t units;
    if (same && byte >= last.byte && byte - last.byte < byte - from)
        units = last.units + base::utf16Length(text.substr(last.byte, byte - last.byte));
    else if (same && byte < last.byte && last.byte - byte < byte - from)
        units = last.units - base::utf16Length(text.substr(byte, last.byte - byte));
    else
        units = base::utf16Length(text.substr(from, byte - from));
    last = { owner, text.data(), text.size(), from, byte, units };
    return units;
}

} // namespace companion
