#pragma once

// A chapter cut whole into pages once however many ask for it: the cut finishing the chapter
// shown, the cut of the whole book for its page count, and the main thread wanting a page
// past those cut so far would otherwise each set (and shape) the same chapter at once. The
// first to ask cuts it; the others wait for that cut and share its pages.

#include "companion/renderer/ReflowPagination.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace companion {

class ChapterPagesOnce {
public:
    // The pages of `chapter` (any identity that outlives the call) for `layout`: cut by `cut`
    // here, or by the caller cutting them already, waited for.
    std::shared_ptr<const ChapterPages> get(const void* chapter, const ReflowLayout& layout,
        const std::function<ChapterPages()>& cut)
    {
        std::promise<std::shared_ptr<const ChapterPages>> promise;
        std::shared_future<std::shared_ptr<const ChapterPages>> pages;
        {
            std::lock_guard lock(m_mutex);
            auto& entry = m_entries[chapter];
            if (entry.pages.valid() && entry.layout == layout) {
                pages = entry.pages;
            } else {
                entry.layout = layout;
                entry.pages = promise.get_future().share();
            }
        }
        if (pages.valid())
            return pages.get();
        try {
            auto cutPages = std::make_shared<const ChapterPages>(cut());
            promise.set_value(cutPages);
            return cutPages;
        } catch (...) {
            promise.set_exception(std::current_exception());
            forget(chapter);
            throw;
        }
    }

    // Lets go of every chapter's pages (a new layout, or the book closed).
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    void forget(const void* chapter)
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(chapter);
    }

    struct Entry {
        ReflowLayout layout;
        std::shared_future<std::shared_ptr<const ChapterPages>> pages;
    };
    std::mutex m_mutex;
    std::unordered_map<const void*, Entry> m_entries;
};

} // namespace companion
