/*
 * Measures how long each page and each reflowable position stays on screen. It keeps start times
 * in the context's two maps, reports the elapsed seconds as PageTracking events to the analytics
 * handler, and then restarts each entry at the current run-loop time. storeTracking passes the
 * handler's changes, or else its full JSON, to the database manager under the user and book ID.
 * The timer, backgrounding and saveReaderAnalytics all go through
 * createAndSaveReaderAnalyticsSessionWithCalledUsingTimer. Reading time left comes from a
 * ReadingTimeManager that is made on first need from the EPUB's path. All state is read from and
 * written to the shared ReaderContext.
 */
#include "LectoroSDKWithReader/reader/ReadingSession.h"

#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/ReadingTimeManager.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/NumberLocalizationHandler.h"
#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace lectoro {

namespace {

using EventType = MVLectoroAnalyticsHandler::MVAnalyticsEventType;

// Serves both as the manager's default average and as the per-page estimate passed when asking for
// the time left.
constexpr double defaultSecondsPerPage = 5.0;

// "%f" gives six decimals, so 2.5 becomes "2.500000"; snprintf cuts longer output to 63 characters
// instead of writing past the buffer.
std::string sixDecimals(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

std::string wholeSeconds(double seconds)
{
    // Cut toward zero to a 32-bit value; NaN and out-of-range values stay in range.
    if (!(seconds == seconds))
        return "0";
    // For example 12.9 gives "12", -3.7 gives "-3" and 5e9 gives "2147483647"; clamping before the
    // cast keeps the conversion defined.
    double clamped = std::clamp(std::trunc(seconds), double(std::numeric_limits<int32_t>::min()),
        double(std::numeric_limits<int32_t>::max()));
    return std::to_string(static_cast<int32_t>(clamped));
}

// A fixed UTC zone and the POSIX locale keep the text the same whatever the device's region,
// calendar or 12/24-hour setting.
std::string utcText(base::Date date)
{
    base::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(base::TimeZone::utc());
    formatter.setLocaleIdentifier("en_US_POSIX");
    return formatter.string(date);
}

// Null for a page book (PXBookVO) or when no book is loaded, so callers use it to tell EPUB from
// other books.
std::shared_ptr<EPUBBookVO> sessionEpubOf(const ReaderContext& context)
{
    return std::dynamic_pointer_cast<EPUBBookVO>(context.currentBook);
}

std::shared_ptr<EPUBChapterVO> chapterAt(const ReaderContext& context, int64_t index)
{
    auto epub = sessionEpubOf(context);
    // An index from stored data or a display number may name no chapter at all.
    if (!epub || index < 0 || static_cast<size_t>(index) >= epub->chapters.size())
        return nullptr;
    return epub->chapters[static_cast<size_t>(index)];
}

double now()
{
    return base::RunLoop::main().now();
}

} // namespace

ReadingSession::ReadingSession(ReaderContext& context)
    : m_context(context)
{
}

ReadingSession::~ReadingSession()
{
    // The timer's callback captures this, so it is stopped before the session goes away.
    stopAnalyticsScheduledTimer();
}

void ReadingSession::initiateReaderAnalyticsSession()
{
    // Clearing both start maps keeps times from an earlier visit out of the first report.
    m_context.pagesLoadStartTimeDictionary.clear();
    m_context.CFIsLoadStartTimeDictionary.clear();
}

void ReadingSession::startAnalyticsScheduledTimer()
{
    // Stopping first makes a second start replace the repeating timer rather than run two of them.
    stopAnalyticsScheduledTimer();
    m_timer = base::Timer::scheduled(
        sessionInterval, true, [this](base::Timer&) { analyticsScheduledTimerTriggered(); });
}

void ReadingSession::stopAnalyticsScheduledTimer()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

void ReadingSession::analyticsScheduledTimerTriggered()
{
    createAndSaveReaderAnalyticsSessionWithCalledUsingTimer(true);
}

std::string ReadingSession::bookIDText() const
{
    return std::to_string(m_context.bookID);
}

// With no analytics handler the event is dropped and nothing is recorded.
void ReadingSession::send(EventType type, const MVLectoroAnalyticsMetaData& record)
{
    if (m_context.analyticsHandler)
        m_context.analyticsHandler->trackEvent(type, record);
}

void ReadingSession::trackBookOpenEvent()
{
    std::optional<std::string> openTime;
    if (m_context.bookOpenTimeStamp)
        openTime = utcText(*m_context.bookOpenTimeStamp);
    std::optional<std::string> classID;
    if (m_context.bookClassInfo)
        classID = m_context.bookClassInfo->classId;
    // The open time is absent when no open timestamp was set; the book ID fills both the first and
    // the last field.
    send(EventType::BookOpen,
        MVLectoroAnalyticsMetaData::bookOpen(bookIDText(), openTime, classID, std::nullopt, bookIDText()));
}

void ReadingSession::trackBookCloseEvent(const std::optional<std::string>& lastPageFolio)
{
    send(EventType::BookClose,
        MVLectoroAnalyticsMetaData::bookClose(utcText(base::Clock::now()), lastPageFolio, bookIDText()));
}

std::string ReadingSession::reflowablePositionJSON() const
{
    // For a reading page at file index 3 with only a CFI known, this gives
    // {"chapterid":"3","positionIdentifier":…}, with no "page" or "pageCFI" key.
    base::Value::Dictionary position;
    std::optional<RendererPage> reading;
    if (m_context.renderer)
        reading = m_context.renderer->getReadingPage();
    if (reading)
        position.set("chapterid", std::to_string(reading->fileIndex));
    // Each value stands on its own: a missing range must not drop the position that
    // reopening jumps to.
    auto addIfKnown = [&](const char* key, const std::string& value) {
        if (!value.empty())
            position.set(key, value);
    };
    if (m_context.renderer) {
        addIfKnown("page", m_context.renderer->getLastVisitedRangeInfo());
        addIfKnown("positionIdentifier", m_context.renderer->getCurrentCFI());
        addIfKnown("pageCFI", m_context.renderer->getCurrentBookDataCFI());
    }
    return base::toJson(base::Value(std::move(position)));
}

std::optional<std::string> ReadingSession::currentFolio(bool preferLastCompletePosition)
{
    if (!m_context.renderer)
        return std::nullopt;
    // In a spread, the page the reader is on: the one a turn of the device kept.
    auto reading = m_context.renderer->getReadingPage();
    if (!reading)
        return std::nullopt;
    // Page books are checked first, then fixed-layout EPUBs, then reflowable ones; any other book
    // has no folio.
    if (std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook))
        return reading->displayNum;
    auto epub = sessionEpubOf(m_context);
    if (epub && epub->isFixedLayout())
        return std::to_string(reading->fileIndex);
    if (!epub)
        return std::nullopt;
    std::string position = reflowablePositionJSON();
    if (!preferLastCompletePosition)
        return position;
    // Complete means both the CFI and the range are known. A complete position is remembered, and
    // later partial ones give way to it, so a position read mid-layout does not replace a good
    // one; with nothing remembered the partial text is still returned.
    bool complete = !m_context.renderer->getCurrentCFI().empty()
        && !m_context.renderer->getLastVisitedRangeInfo().empty();
    if (complete) {
        m_context.validLastPageFolio = position;
        return position;
    }
    if (m_context.validLastPageFolio)
        return m_context.validLastPageFolio;
    return position;
}

void ReadingSession::createAndSaveReaderAnalyticsSessionWithCalledUsingTimer(bool calledUsingTimer)
{
    // With no renderer or no page on screen nothing is reported or stored, not even changes
    // already held by the handler.
    if (!m_context.renderer)
        return;
    auto active = m_context.renderer->getActivePages();
    if (active.empty())
        return;

    // On the timer or in the background, a close followed by a new open splits the visit at this
    // point, and the owner is told the latest complete folio.
    if (calledUsingTimer) {
        auto folio = currentFolio(true);
        if (auto* controller = m_context.controller) {
            if (auto delegate = controller->delegate(); delegate && folio)
                delegate->didLastVisitedFolioNumberForBookID(m_context.bookID, *folio);
        }
        trackBookCloseEvent(folio);
        trackBookOpenEvent();
    }

    // A two-page spread splits the time, so 10 s with two pages on screen is 5 s each.
    const double share = active.size() > 1 ? 2.0 : 1.0;
    auto& pageStarts = m_context.pagesLoadStartTimeDictionary;
    if (auto book = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook)) {
        for (const auto& page : active) {
            double current = now();
            auto start = pageStarts.find(page.displayNum);
            // A page the renderer gave no start time (no display number) counts from now.
            double seconds = start == pageStarts.end() ? 0 : (current - start->second) / share;
            auto chapter = book->getChapterForPageID(std::to_string(page.pageID));
            send(EventType::PageTracking,
                MVLectoroAnalyticsMetaData::pageTracking(std::nullopt, page.displayNum, sixDecimals(seconds),
                    chapter ? std::optional<std::string>(std::to_string(chapter->chapterID)) : std::nullopt,
                    chapter ? std::optional<std::string>(chapter->title) : std::nullopt, base::makeUuid()));
            // Restarting the entry makes the next pass count only the time since this report.
            pageStarts[page.displayNum] = current;
        }
    } else if (auto epub = sessionEpubOf(m_context)) {
        const auto& first = active.front();
        std::string firstIndex = std::to_string(first.fileIndex);
        if (epub->isReflowable()) {
            auto& cfiStarts = m_context.CFIsLoadStartTimeDictionary;
            // Each position's elapsed time is divided by the number of tracked positions; for
            // example, three positions started 9 s ago report 3 s each.
            double divisor = cfiStarts.size() >= 2 ? double(cfiStarts.size()) : 1.0;
            for (auto& [cfi, start] : cfiStarts) {
                double current = now();
                double seconds = (current - start) / divisor;
                send(EventType::PageTracking,
                    MVLectoroAnalyticsMetaData::pageTracking(
                        cfi, firstIndex, sixDecimals(seconds), firstIndex, first.idref, base::makeUuid()));
                start = current;
            }
        }
        // EPUB pages are keyed by file index as text; nothing is reported until some entry exists.
        // Page time is sent in whole seconds, while position time keeps six decimals.
        if (!pageStarts.empty()) {
            for (const auto& page : active) {
                double current = now();
                std::string index = std::to_string(page.fileIndex);
                auto start = pageStarts.find(index);
                double seconds = start == pageStarts.end() ? 0 : (current - start->second) / share;
                send(EventType::PageTracking,
                    MVLectoroAnalyticsMetaData::pageTracking(
                        std::nullopt, index, wholeSeconds(seconds), index, page.idref, base::makeUuid()));
                pageStarts[index] = current;
            }
        }
    }
    // Runs after the events so that this pass's reports are part of the save.
    storeTrackingJSON();
}

void ReadingSession::storeTrackingJSON()
{
    storeTracking(true);
}

void ReadingSession::storePageTimeAsItLeaves()
{
    storeTracking(false);
}

void ReadingSession::storePositionsBeforeTheirPage()
{
    // Only one posted save is pending at a time, however many positions leave.
    if (m_positionsSaveOwed)
        return;
    m_positionsSaveOwed = true;
    // The posted task is tied to m_alive, which is destroyed with this session.
    std::weak_ptr<const void> alive = m_alive;
    base::RunLoop::main().post(alive, [this] {
        // Any save that ran in the meantime cleared the flag, so this one then does nothing.
        if (m_positionsSaveOwed)
            storePageTimeAsItLeaves();
    });
}

void ReadingSession::storeTracking(bool synced)
{
    // Whatever this save stores includes the positions that left before it.
    m_positionsSaveOwed = false;
    // The owed flag is cleared even when nothing can be stored.
    if (!m_context.analyticsHandler || !m_context.dbManager)
        return;
    // With no user, the session is stored under user "0".
    std::string userID = m_context.user ? std::to_string(m_context.user->numericUserID()) : std::string("0");
    // Only what changed since the last save goes to the store, which adds it to the session
    // it stored then; when it cannot, the whole visit is stored again.
    if (auto changes = m_context.analyticsHandler->takeTrackingChanges(false)) {
        // An empty change set stores nothing and does not add to the count.
        if (changes->groups.empty())
            return;
        auto& store = *m_context.dbManager;
        auto stored = synced ? store.storeReaderAnalyticsChanges(userID, bookIDText(), *changes)
                             : store.storeReaderAnalyticsChangesWithoutSync(userID, bookIDText(), *changes);
        // value() false means the store could not add to the earlier session, so the whole visit
        // is taken and stored synced. A failed result is not retried, and a change set that was
        // already whole is not taken again.
        if (stored.ok() && !stored.value() && !changes->whole) {
            if (auto whole = m_context.analyticsHandler->takeTrackingChanges(true); whole && !whole->groups.empty())
                (void)m_context.dbManager->storeReaderAnalyticsChanges(userID, bookIDText(), *whole);
        }
        ++m_storedSessionCount;
        return;
    }
    // Used when the handler returns no change set: its full JSON is stored as a new session.
    std::string json = m_context.analyticsHandler->getTrackingJSON();
    if (json.empty())
        return;
    m_context.dbManager->createReaderAnalyticsSessionForUserID(userID, bookIDText(), json);
    ++m_storedSessionCount;
}

void ReadingSession::trackAnalyticsEvent()
{
    auto& starts = m_context.pagesLoadStartTimeDictionary;
    if (starts.empty())
        return;
    // The split here depends on how many entries exist, not on how many pages are on screen.
    const double share = starts.size() >= 2 ? 2.0 : 1.0;
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    for (auto& [key, start] : starts) {
        double current = now();
        double seconds = current - start;
        // An entry of 1 s or less is skipped and keeps its start, so a short glance adds to the
        // next report instead of being lost.
        if (seconds <= 1.0)
            continue;
        seconds /= share;
        std::optional<std::string> chapterID;
        std::optional<std::string> chapterName;
        if (book) {
            // For page books the chapter field is the page ID for the display number, or 0 without
            // a controller. For EPUBs the key is a file index that serves as the chapter ID, and
            // the chapter's idref is the name.
            int64_t pageID = m_context.controller
                ? m_context.controller->navigation().getPageIDForDisplayNumber(key)
                : 0;
            chapterID = std::to_string(pageID);
            if (auto chapter = book->getChapterForPageID(std::to_string(pageID)))
                chapterName = chapter->title;
        } else {
            chapterID = key;
            if (auto chapter = chapterAt(m_context, base::integerValue(key)))
                chapterName = chapter->idref;
        }
        send(EventType::PageTracking,
            MVLectoroAnalyticsMetaData::pageTracking(
                std::nullopt, key, wholeSeconds(seconds), chapterID, chapterName, base::makeUuid()));
        start = current;
    }
}

void ReadingSession::trackCFIAnalyticsEventWith(const std::string& chapterIndex)
{
    auto& starts = m_context.CFIsLoadStartTimeDictionary;
    if (starts.empty())
        return;
    std::optional<std::string> chapterName;
    if (auto chapter = chapterAt(m_context, base::integerValue(chapterIndex)))
        chapterName = chapter->idref;
    // Every entry counts in the divisor, even the ones skipped below; with four entries and one at
    // 12 s, that one reports 3 s.
    const double count = double(starts.size());
    for (auto& [cfi, start] : starts) {
        double current = now();
        double seconds = current - start;
        if (seconds <= 1.0)
            continue;
        send(EventType::PageTracking,
            MVLectoroAnalyticsMetaData::pageTracking(cfi, chapterIndex, sixDecimals(seconds / count),
                chapterIndex, chapterName, base::makeUuid()));
        start = current;
    }
}

// Each stored value is expected to be a JSON string holding a "PageTracking" list. Values that
// cannot be parsed, and entries with no cfID, are ignored.
std::optional<int64_t> ReadingSession::getAvgTimePerPageFromAnalyticsEvents() const
{
    if (!m_context.dbManager)
        return std::nullopt;
    int64_t userID = m_context.user ? m_context.user->numericUserID() : 0;
    auto sessions = m_context.dbManager->getReaderAnalyticsForUser(userID, bookIDText());
    const auto* stored = sessions.asDictionary();
    if (!stored)
        return std::nullopt;
    int64_t total = 0;
    std::set<std::string> positions;
    for (const auto& [key, value] : *stored) {
        auto text = value.asString();
        if (!text)
            continue;
        auto parsed = base::parseJson(*text);
        if (!parsed.ok())
            continue;
        const auto* entries = parsed.value()["PageTracking"].asList();
        if (!entries)
            continue;
        for (const auto& entry : *entries) {
            const auto& info = entry["EventInfo"];
            const auto& cfi = info["cfID"];
            if (cfi.isNull())
                continue;
            // A repeated cfID adds its time but counts once. For example, 30 s and 20 s on two
            // distinct positions average 25; 30, 20 and 10 with two of them sharing a cfID give
            // 60/2 = 30.
            total += info["TimeSpend"].integerValue();
            positions.insert(cfi.description());
        }
    }
    // No position was ever recorded: there is nothing to average.
    if (positions.empty())
        return std::nullopt;
    // A negative total counts as 0; integer division drops the remainder.
    return static_cast<int64_t>(static_cast<uint64_t>(std::max<int64_t>(total, 0)) / positions.size());
}

void ReadingSession::saveReaderAnalytics()
{
    std::vector<RendererPage> active;
    if (m_context.renderer)
        active = m_context.renderer->getActivePages();
    // The open event comes first; the close event, with the folio that may be partial, is sent
    // only when a page is on screen, and that folio becomes the context's lastPageFolio.
    trackBookOpenEvent();
    if (!active.empty()) {
        auto folio = currentFolio(false);
        m_context.lastPageFolio = folio;
        trackBookCloseEvent(folio);
    }
    // false here skips a second close/open pair, because the pair was just sent above.
    createAndSaveReaderAnalyticsSessionWithCalledUsingTimer(false);
    if (m_context.readingTimeManager) {
        if (auto average = getAvgTimePerPageFromAnalyticsEvents())
            m_context.avgTimePerPage = (m_context.avgTimePerPage + *average) / 2;
    }
}

int64_t ReadingSession::minutesLeftForSeconds(int64_t seconds)
{
    // 150 s gives 2 and 61–119 s give 1. Anything from 1 to 60 s also shows 1, so little time left
    // never reads as zero; zero or negative gives 0.
    if (seconds >= 61)
        return seconds / 60;
    if (seconds >= 1)
        return 1;
    return 0;
}

std::optional<int64_t> ReadingSession::minutesLeftAt(const std::string& identifier)
{
    auto epub = sessionEpubOf(m_context);
    // Only an EPUB gets a manager made here, so a page book with none gets no time left.
    if (!m_context.readingTimeManager && epub)
        m_context.readingTimeManager = companionFramework()->makeReadingTimeManager(epub->absolutePath);
    auto manager = m_context.readingTimeManager;
    if (!manager || !manager->isCFIDataAvailable())
        return std::nullopt;
    manager->setDefaultAverageTimePerPage(defaultSecondsPerPage);
    // The end of the book reads "0 min left": nothing is left to read.
    return minutesLeftForSeconds(manager->getTimeLeftForpage(identifier, defaultSecondsPerPage));
}

std::string ReadingSession::timeLeftText(int64_t minutes)
{
    // The number is localized apart from the "MIN_LEFT" text and the two are joined with a space.
    return NumberLocalizationHandler::localizeNumberWithNumber(base::Value(minutes)) + " "
        + LocalizationHelper::localizedStringWithKey("MIN_LEFT");
}

std::optional<std::string> ReadingSession::timeLeftTextForIdentifier(const std::string& identifier)
{
    auto minutes = minutesLeftAt(identifier);
    return minutes ? std::optional<std::string>(timeLeftText(*minutes)) : std::nullopt;
}

void ReadingSession::didChangePageIdentifier(const std::string& identifier)
{
    auto minutes = minutesLeftAt(identifier);
    // With no answer, the previous time-left text stays as it was.
    if (!minutes)
        return;
    m_context.timeLeftMinutes = *minutes;
    m_context.timeLeftText = timeLeftText(*minutes);
    if (m_context.controller)
        m_context.controller->reflowable().setTimeLeftData(m_context.timeLeftText);
}

void ReadingSession::appMovedToBackground()
{
    m_context.isappInBackground = true;
    stopAnalyticsScheduledTimer();
    // Runs after the timer stops and reports with the timer's flag, so the visit is split and
    // saved at the moment of leaving, and no timer tick follows while away.
    createAndSaveReaderAnalyticsSessionWithCalledUsingTimer(true);
    if ((m_context.activeMode == ReaderActiveModeReadAloud
            || m_context.activeMode == ReaderActiveModeLinkAction)
        && m_context.controller)
        m_context.controller->readAloud().pauseAudioSyncIfAny();
}

void ReadingSession::appMovedToForeground()
{
    m_context.isappInBackground = false;
    // Time spent in the background does not count towards any page.
    double current = now();
    for (auto& entry : m_context.pagesLoadStartTimeDictionary)
        entry.second = current;
    for (auto& entry : m_context.CFIsLoadStartTimeDictionary)
        entry.second = current;
    startAnalyticsScheduledTimer();
    // Read-aloud and link modes resume only as far as the play button's state; the audio paused on
    // leaving is not restarted here.
    if ((m_context.activeMode == ReaderActiveModeReadAloud
            || m_context.activeMode == ReaderActiveModeLinkAction)
        && m_context.controller)
        m_context.controller->readAloud().changePlayButtonState();
}

} // namespace lectoro
