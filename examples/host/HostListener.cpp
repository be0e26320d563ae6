/*
 * Implements the reader delegate by writing each callback as one "host: " line to the stream given
 * at construction, and by keeping tallies the host reads once the reader is gone. Closes are kept
 * in arrival order with their book and last folio. The per-user reading-data saves and the
 * analytics saves are counted whether they succeed or fail. A session expiry sets a flag, and
 * local store failures are counted. Media-book saves and loading failures are only printed. The
 * stream is held by reference, so it must outlive the listener.
 */
#include "HostListener.h"

#include <ostream>

namespace host {

void HostListener::print(const std::string& line)
{
    // std::endl flushes each line, so a callback shows as soon as it arrives.
    m_out << "host: " << line << std::endl;
}

void HostListener::didClosedReaderWithReader(lectoro::LectoroReaderViewController&, const std::string& bookID,
    std::shared_ptr<lectoro::LectoroUser>, const std::optional<std::string>& lastPageFolio)
{
    // Kept even when no folio came; the empty optional is printed as "(none)".
    m_closes.push_back({ bookID, lastPageFolio });
    print("didClosedReader book " + bookID + ", last page " + lastPageFolio.value_or("(none)"));
}

void HostListener::didUpdateFurthestPageDataWithReader(lectoro::LectoroReaderViewController&,
    const std::string& furthestPageData, int64_t bookID, std::shared_ptr<lectoro::LectoroUser>)
{
    print("didUpdateFurthestPageData book " + std::to_string(bookID) + ": " + furthestPageData);
}

void HostListener::didUpdatedReadPercentageTo(int64_t percentage, int64_t bookID)
{
    print(
        "didUpdatedReadPercentage book " + std::to_string(bookID) + ": " + std::to_string(percentage) + "%");
}

void HostListener::didUGCSaveCompletedSuccessfullyWithUserID(int64_t userID, int64_t bookID)
{
    // Success and failure both count, so this is the number of answers, not of successes.
    ++m_readingDataSaves;
    print("didUGCSaveCompleted user " + std::to_string(userID) + ", book " + std::to_string(bookID));
}

void HostListener::didUGCSaveFailedWithError(const base::Error& error, int64_t userID, int64_t bookID)
{
    ++m_readingDataSaves;
    print("didUGCSaveFailed user " + std::to_string(userID) + ", book " + std::to_string(bookID) + ": "
        + error.localizedDescription());
}

void HostListener::didSaveAnalyticsDataSuccessfully()
{
    ++m_sessionSaves;
    print("didSaveAnalyticsData");
}

void HostListener::didSaveAnalyticsDataFailedWithError(
    const base::Error& error, const std::string& userID, const std::string& bookID)
{
    // Counted on failure too, matching the success path above.
    ++m_sessionSaves;
    print("didSaveAnalyticsDataFailed user " + userID + ", book " + bookID + ": "
        + error.localizedDescription());
}

// The media-book save answers are not counted, so readingDataSaves reflects only the user-and-book
// variants.
void HostListener::didUGCSaveCompletedSuccessfully()
{
    print("didUGCSaveCompleted (media book)");
}

void HostListener::didUGCSaveFailedWithError(const base::Error& error)
{
    print("didUGCSaveFailed (media book): " + error.localizedDescription());
}

void HostListener::didSessionExpiredWithUser(std::shared_ptr<lectoro::LectoroUser>, const std::string&)
{
    // Never cleared, so one expiry stays reported for the listener's life.
    m_sessionExpired = true;
    print("didSessionExpired");
}

void HostListener::didHLSMediaLoadingFailWithError(
    const base::Error& error, const std::string& bookId, int64_t)
{
    print("didHLSMediaLoadingFail book " + bookId + ": " + error.localizedDescription());
}

void HostListener::didBookLoadingFailWithError(const base::Error& error, const std::string& bookId)
{
    print("didBookLoadingFail book " + bookId + ": " + error.localizedDescription());
}

void HostListener::didLocalStoreFailWithError(const base::Error& error)
{
    ++m_storeProblems;
    print("didLocalStoreFail: " + error.localizedDescription());
}

} // namespace host
