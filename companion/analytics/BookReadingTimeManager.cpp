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
#include <optional>

namespace companion {

BookReadingTimeManager::BookReadingTimeManager(const std::string& bookPath)
{
    auto loaded = loadSharedBook(bookPath);
    if (loaded.ok())
        m_book = loaded.value();
    m_epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(m_book) != nullptr;
}

void BookReadingTimeManager::addPosition(std::string identifier, int64_t owner) const
{
    // Room was made for every position first: the identifiers, which the index by identifier
    // looks at where they stand, never move.
    assert(m_identifiers.size() < m_identifiers.capacity());
    const size_t index = m_identifiers.size();
    m_identifiers.push_back(std::move(identifier));
    // The first holder of an identifier, and an owner's first position, stay (nothing is
    // made for a key already held).
    m_byIdentifier.try_emplace(m_identifiers.back(), index);
    m_firstByOwner.try_emplace(owner, index);
}

void BookReadingTimeManager::makeRoomForPositions(size_t count) const
{
    m_identifiers.reserve(count);
    m_byIdentifier.reserve(count);
}

bool BookReadingTimeManager::ensurePositions() const
{
    if (m_listed)
        return true;
    if (auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(m_book)) {
        if (!epub->isBookContentLoaded) {
            if (auto measured = std::dynamic_pointer_cast<EpubBook>(epub))
                measured->measureInBackground();
            return false;
        }
        size_t count = 0;
        for (const auto& chapter : epub->bookCFIs)
            count += chapter.chapterCFIArray.size();
        makeRoomForPositions(count);
        for (size_t chapter = 0; chapter < epub->bookCFIs.size(); ++chapter) {
            for (const auto& cfi : epub->bookCFIs[chapter].chapterCFIArray)
                addPosition(cfi, static_cast<int64_t>(chapter));
        }
    } else if (auto pageBook = std::dynamic_pointer_cast<lectoro::PXBookVO>(m_book)) {
        makeRoomForPositions(static_cast<size_t>(
            std::count_if(pageBook->pageList.begin(), pageBook->pageList.end(), [](const auto& page) { return page != nullptr; })));
        for (const auto& page : pageBook->pageList) {
            if (page)
                addPosition(std::to_string(page->pageID), page->pageID);
        }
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
    if (auto found = m_byIdentifier.find(identifier); found != m_byIdentifier.end())
        return found->second;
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
        [](const std::vector<uint64_t>& page, const std::string& listed) {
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
