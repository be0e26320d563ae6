#pragma once

// A chapter cut whole into pages once however many ask for it: the cut finishing the chapter
// shown, the cut of the whole book for its page count, and the main thread wanting a page
// past those cut so far would otherwise each set (and shape) the same chapter at once. The
// first to ask cuts it; the others wait for that cut and share its pages.

#include "companion/renderer/ReflowPagination.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace companion {

class ChapterPagesOnce {
public:
    // The pages of `chapter` (any identity that outlives the call) for `layout`: cut by `cut`
    // here, or by the caller cutting them already, waited for. A cut that comes back not
    // complete was given up (its reader closed): its pages go to its own caller alone, and
    // one waiting for them cuts the chapter itself.
    std::shared_ptr<const ChapterPages> get(const void* chapter, const ReflowLayout& layout,
        const std::function<ChapterPages()>& cut)
    {
        for (;;) {
            std::promise<std::shared_ptr<const ChapterPages>> promise;
            std::shared_future<std::shared_ptr<const ChapterPages>> pages;
            uint64_t mine = 0;
            {
                std::lock_guard lock(m_mutex);
                auto& entry = m_entries[chapter];
                if (entry.pages.valid() && entry.layout == layout) {
                    pages = entry.pages;
                } else {
                    entry.layout = layout;
                    entry.pages = promise.get_future().share();
                    entry.cut = mine = ++m_cuts;
                }
            }
            if (pages.valid()) {
                if (auto shared = pages.get())
                    return shared;
                continue;
            }
            try {
                auto cutPages = std::make_shared<const ChapterPages>(cut());
                if (!cutPages->complete()) {
                    forget(chapter, mine);
                    promise.set_value(nullptr);
                    return cutPages;
                }
                promise.set_value(cutPages);
                return cutPages;
            } catch (...) {
                forget(chapter, mine);
                promise.set_exception(std::current_exception());
                throw;
            }
        }
    }

    // The reader is closed: the cuts still running for it are given up (asked by their
    // `abandoned`), whoever still holds the renderer.
    void giveUp() { m_givenUp = true; }
    bool givenUp() const { return m_givenUp; }

    // Lets go of every chapter's pages (a new layout, or the book closed).
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    // The chapter's entry when it is still the one of cut `cut`.
    void forget(const void* chapter, uint64_t cut)
    {
        std::lock_guard lock(m_mutex);
        if (auto entry = m_entries.find(chapter); entry != m_entries.end() && entry->second.cut == cut)
            m_entries.erase(entry);
    }

    struct Entry {
        ReflowLayout layout;
        std::shared_future<std::shared_ptr<const ChapterPages>> pages;
        uint64_t cut = 0;
    };
    std::mutex m_mutex;
    std::unordered_map<const void*, Entry> m_entries;
    uint64_t m_cuts = 0;
    std::atomic<bool> m_givenUp = false;
};

} // namespace companion
