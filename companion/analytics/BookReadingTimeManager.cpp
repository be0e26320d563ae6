#include "companion/analytics/BookReadingTimeManager.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "companion/books/BookLoader.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterPositions.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

BookReadingTimeManager::BookReadingTimeManager(const std::string& bookPath)
{
    auto loaded = loadSharedBook(bookPath);
    if (loaded.ok())
        m_book = loaded.value();
    m_epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(m_book) != nullptr;
}

void BookReadingTimeManager::makeRoomForPositions(size_t count, size_t bytes) const
{
    // A slot holds an index in 32 bits: a book's positions are counted far below that.
    assert(count < UINT32_MAX);
    m_text.reserve(bytes);
    m_identifiers.reserve(count);
    size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    m_slots.assign(slots, 0);
}

void BookReadingTimeManager::addPosition(std::string_view identifier, int64_t owner) const
{
    // Room was made for every identifier first: the text they are kept in never moves.
    assert(m_text.size() + identifier.size() <= m_text.capacity() && m_identifiers.size() < m_identifiers.capacity());
    const size_t index = m_identifiers.size();
    const size_t start = m_text.size();
    m_text.append(identifier);
    m_identifiers.emplace_back(m_text.data() + start, identifier.size());
    // The first holder of an identifier, and an owner's first position, stay.
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = std::hash<std::string_view> {}(identifier) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            m_slots[slot] = static_cast<uint32_t>(index + 1);
            break;
        }
        if (m_identifiers[m_slots[slot] - 1] == identifier)
            break;
    }
    m_firstByOwner.try_emplace(owner, index);
}

std::optional<size_t> BookReadingTimeManager::listedIndexOf(std::string_view identifier) const
{
    if (m_slots.empty())
        return std::nullopt;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = std::hash<std::string_view> {}(identifier) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        if (m_identifiers[m_slots[slot] - 1] == identifier)
            return m_slots[slot] - 1;
    }
    return std::nullopt;
}

bool BookReadingTimeManager::ensurePositions() const
{
    if (m_listed)
        return true;
    // A book's tens of thousands of identifiers are kept in one text and indexed in one
    // table: not a block of their own each, which the main thread would ask for (and give
    // back as the reader closes) one by one.
    if (auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(m_book)) {
        if (!epub->isBookContentLoaded) {
            if (auto measured = std::dynamic_pointer_cast<EpubBook>(epub))
                measured->measureInBackground();
            return false;
        }
        size_t count = 0;
        size_t bytes = 0;
        for (const auto& chapter : epub->bookCFIs) {
            count += chapter.chapterCFIArray.size();
            for (const auto& cfi : chapter.chapterCFIArray)
                bytes += cfi.size();
        }
        makeRoomForPositions(count, bytes);
        for (size_t chapter = 0; chapter < epub->bookCFIs.size(); ++chapter) {
            for (const auto& cfi : epub->bookCFIs[chapter].chapterCFIArray)
                addPosition(cfi, static_cast<int64_t>(chapter));
        }
    } else if (auto pageBook = std::dynamic_pointer_cast<lectoro::PXBookVO>(m_book)) {
        std::vector<std::pair<std::string, int64_t>> pages;
        size_t bytes = 0;
        for (const auto& page : pageBook->pageList) {
            if (page) {
                pages.emplace_back(std::to_string(page->pageID), page->pageID);
                bytes += pages.back().first.size();
            }
        }
        makeRoomForPositions(pages.size(), bytes);
        for (const auto& [identifier, owner] : pages)
            addPosition(identifier, owner);
    } else {
        return false;
    }
    m_listed = true;
    return true;
}

bool BookReadingTimeManager::isCFIDataAvailable() const
{
    return ensurePositions() && !m_identifiers.empty();
}

size_t BookReadingTimeManager::positionCount() const
{
    ensurePositions();
    return m_identifiers.size();
}

void BookReadingTimeManager::setDefaultAverageTimePerPage(double seconds)
{
    if (seconds > 0 && std::isfinite(seconds))
        m_defaultAverage = seconds;
}

std::optional<size_t> BookReadingTimeManager::indexOf(const std::string& identifier) const
{
    if (auto found = listedIndexOf(identifier))
        return found;
    // A file index or page id names the first position it owns.
    int64_t owner = 0;
    auto [end, error] = std::from_chars(identifier.data(), identifier.data() + identifier.size(), owner);
    if (!identifier.empty() && error == std::errc() && end == identifier.data() + identifier.size()) {
        if (auto found = m_firstByOwner.find(owner); found != m_firstByOwner.end())
            return found->second;
        return std::nullopt;
    }
    // The renderer names the character at the top of the page ("…!/4/14/1:164") where the
    // list names blocks ("…!/4/14"): the page is at the last position at or before it. The
    // list is in reading order, which is the positions' order.
    auto steps = positionSteps(identifier);
    if (!steps || !m_epub)
        return std::nullopt;
    auto after = std::upper_bound(m_identifiers.begin(), m_identifiers.end(), *steps,
        [](const std::vector<uint64_t>& page, std::string_view listed) {
            auto listedSteps = positionSteps(listed);
            return listedSteps && page < *listedSteps;
        });
    if (after == m_identifiers.begin()) {
        // Before the first listed position (a cover without blocks): the whole book is ahead.
        return m_identifiers.empty() ? std::nullopt : std::optional<size_t>(0);
    }
    return static_cast<size_t>(after - m_identifiers.begin()) - 1;
}

int64_t BookReadingTimeManager::getTimeLeftForpage(const std::string& identifier, double averageTimePerPage) const
{
    if (!ensurePositions())
        return 0;
    double average = averageTimePerPage > 0 && std::isfinite(averageTimePerPage) ? averageTimePerPage : m_defaultAverage;
    auto index = indexOf(identifier);
    if (!index)
        return 0;
    size_t left = m_identifiers.size() - *index - 1;
    return static_cast<int64_t>(std::llround(static_cast<double>(left) * average));
}

} // namespace companion
