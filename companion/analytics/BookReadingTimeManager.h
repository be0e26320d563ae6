#pragma once

// Reading time left over a book's positions: an EPUB book's CFIs in reading order (a
// chapter without listed positions counts as one), a page book's pages. The book is the one
// the renderer has open (loadSharedBook), not a second copy; an EPUB book's positions are
// known once the book is measured in the background, and until then no data is available.

#include "LectoroSDKWithReader/readersdk/ReadingTimeManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lectoro {
class EPUBBookVO;
}

namespace companion {

class BookReadingTimeManager final : public lectoro::ReadingTimeManager {
public:
    // A folder that does not load gives a manager without data. Main thread.
    explicit BookReadingTimeManager(const std::string& bookPath);
    // Its index looks at its own list of identifiers: a copy's would look at this one's.
    BookReadingTimeManager(const BookReadingTimeManager&) = delete;
    BookReadingTimeManager& operator=(const BookReadingTimeManager&) = delete;

    // For an EPUB book not measured yet, starts measuring it and answers false.
    bool isCFIDataAvailable() const override;
    void setDefaultAverageTimePerPage(double seconds) override;
    double defaultAverageTimePerPage() const override { return m_defaultAverage; }
    int64_t getTimeLeftForpage(const std::string& identifier, double averageTimePerPage) const override;

    size_t positionCount() const;

private:
    // Lists the positions once they are known.
    bool ensurePositions() const;
    // Room for `count` identifiers of `bytes` in all, then each added after the last.
    void makeRoomForPositions(size_t count, size_t bytes) const;
    void addPosition(std::string_view identifier, int64_t owner) const;
    // The position an identifier is listed at first, if it is.
    std::optional<size_t> listedIndexOf(std::string_view identifier) const;
    // The list position of the page an identifier names: its own entry, the first of a
    // file index or page id, or for a CFI the last entry at or before it.
    std::optional<size_t> indexOf(const std::string& identifier) const;

    std::shared_ptr<lectoro::LectoroBookVO> m_book;
    bool m_epub = false;
    mutable bool m_listed = false;
    // The identifiers in reading order, each where m_text holds it.
    mutable std::string m_text;
    mutable std::vector<std::string_view> m_identifiers;
    // The index by identifier: a table of twice as many slots or more, each empty (0) or
    // a position's index and 1, found from the identifier's hash by the slots after it.
    mutable std::vector<uint32_t> m_slots;
    // The first position of each chapter file index or page id.
    mutable std::unordered_map<int64_t, size_t> m_firstByOwner;
    double m_defaultAverage = 5.0;
};

} // namespace companion
