/*
 * Chooses and decorates the My Data rows without touching any view. The list functions run shared
 * records through keepIf, which drops null entries, keeps order and never changes a record. The
 * filtered variants read a MyDataFilterState that the panel fills through applyHighlightFilter and
 * applyNotesFilter, which store the chosen colours lower case so they match filterComparisonColor.
 * The rest turn one record, and optionally its book, into a row colour, date text, chapter title,
 * page number and tap target.
 */
#include "LectoroSDKWithReader/mydata/MyDataLists.h"

#include "LectoroSDKWithReader/foundation/NSStringExpanded.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXChapterVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cstdlib>

namespace lectoro {

namespace {

std::vector<std::string> lowercased(const std::vector<std::string>& colors)
{
    std::vector<std::string> result;
    result.reserve(colors.size());
    for (const auto& color : colors)
        result.push_back(base::lowercase(color));
    return result;
}

// The colour passed in must already be lower case; filterComparisonColor ensures it, and the
// received colour constant is lower case. Example: a chosen "#FFFF00" matches a record stored as
// "#ffff00".
bool containsColor(const std::vector<std::string>& colors, const std::string& color)
{
    // The chosen colours are compared in lower case whatever case they were kept in.
    return std::any_of(colors.begin(), colors.end(),
        [&](const std::string& chosen) { return base::lowercase(chosen) == color; });
}

// Null pointers are skipped before keep runs, so the predicates may dereference freely; records
// keep their input order.
template <class Keep> MyDataRecords keepIf(const MyDataRecords& records, Keep keep)
{
    MyDataRecords result;
    for (const auto& record : records) {
        if (record && keep(*record))
            result.push_back(record);
    }
    return result;
}

bool isLive(const SDKHighlightVO& record)
{
    return !record.isDeleted();
}

} // namespace

void MyDataFilterState::reset(const std::vector<std::string>& themeColors)
{
    *this = MyDataFilterState {};
    highlightFilterColorsArray = themeColors;
    notesFilterColorsArray = themeColors;
    contexualFilterColorsArray = themeColors;
}

void MyDataFilterState::applyHighlightFilter(const std::vector<std::string>& colors, bool all, bool shared)
{
    if (all) {
        highlightWithFilter = false;
        return;
    }
    highlightWithFilter = true;
    // Example: Apply with ["#FFFF00"] and shared false stores ["#ffff00"] and false, and turns the
    // highlight filter on.
    highlightFilterColorsArray = lowercased(colors);
    isSharedHighlightSelected = shared;
}

void MyDataFilterState::applyNotesFilter(const std::vector<std::string>& stickyColors,
    const std::vector<std::string>& contextualColors, bool all, bool stickyShared, bool contextualShared)
{
    if (all) {
        notesWithFilter = false;
        return;
    }
    notesWithFilter = true;
    contexualFilterColorsArray = lowercased(contextualColors);
    notesFilterColorsArray = lowercased(stickyColors);
    isSharedContextualNotes = contextualShared;
    isSharedNotesSelected = stickyShared;
}

bool isMyHighlight(const SDKHighlightVO& record)
{
    // isAnswered is required of every record here, so a received highlight appears only once
    // accepted.
    return isLive(record) && record.noteText.empty() && record.isAnswered;
}

MyDataRecords myHighlights(const MyDataRecords& records)
{
    return keepIf(records, isMyHighlight);
}

MyDataRecords filteredHighlights(const MyDataRecords& records, const MyDataFilterState& state)
{
    bool shared = state.isSharedHighlightSelected;
    return keepIf(records, [&](const SDKHighlightVO& r) {
        if (!isLive(r) || !r.noteText.empty() || !r.isAnswered)
            return false;
        // In this predicate isAnswered is already true, so sharedPasses reduces to shared &&
        // isReceived. Example: with the tick on, an accepted received highlight passes in any
        // colour. An own highlight, or any highlight with the tick off, passes only if its
        // lower-case colour is chosen.
        bool sharedPasses = r.isAnswered == shared && r.isReceived == shared;
        return sharedPasses
            || containsColor(state.highlightFilterColorsArray, filterComparisonColor(r, false));
    });
}

bool isMyNote(const SDKHighlightVO& record)
{
    // The user's own notes always qualify; a received note qualifies only once it has been
    // answered.
    return isLive(record) && !record.noteText.empty() && (!record.isReceived || record.isAnswered);
}

MyDataRecords myNotes(const MyDataRecords& records)
{
    return keepIf(records, isMyNote);
}

MyDataRecords filteredNotes(const MyDataRecords& records, const MyDataFilterState& state)
{
    return keepIf(records, [&](const SDKHighlightVO& r) {
        // Unlike isMyNote, every note here must have isAnswered set, the user's own notes
        // included.
        if (!isLive(r) || r.noteText.empty() || !r.isAnswered)
            return false;
        // Received notes compare as the received colour, so choosing that colour selects every
        // received note of that kind.
        std::string color = filterComparisonColor(r, true);
        // Empty quoted text marks a sticky note, judged by the sticky colours and tick; any other
        // note is contextual.
        if (r.text.empty()) {
            bool shared = state.isSharedNotesSelected;
            return (r.isAnswered == shared && r.isReceived == shared)
                || containsColor(state.notesFilterColorsArray, color);
        }
        bool shared = state.isSharedContextualNotes;
        return (r.isAnswered == shared && r.isReceived == shared)
            || containsColor(state.contexualFilterColorsArray, color);
    });
}

MyDataRecords pendingNotes(const MyDataRecords& records)
{
    // A record keeps no distinction between a missing and an empty note text; a received
    // plain highlight has neither and is never a note waiting for an answer.
    return keepIf(records, [](const SDKHighlightVO& r) {
        return isLive(r) && !r.noteText.empty() && r.isReceived && !r.isAnswered;
    });
}

std::string filterComparisonColor(const SDKHighlightVO& record, bool receivedAsSharedColor)
{
    if (receivedAsSharedColor && record.isReceived)
        return MyDataReceivedColor;
    return base::lowercase(record.backgroundColor);
}

std::string myDataRowColorHex(const SDKHighlightVO& record)
{
    // A received record is drawn in the received colour whatever its stored colour; other colours
    // are returned in their stored case.
    if (record.isReceived)
        return MyDataReceivedColor;
    const std::string& color = record.backgroundColor;
    if (color.empty() || color == "#" || color == "# ")
        return MyDataDefaultColor;
    return color;
}

std::string myDataDateText(const SDKHighlightVO& record, bool pageBook)
{
    std::string stored = record.getDisplayDate();
    // When the stored date does not parse as UTC, the stored string is localized as it stands.
    auto parsed = NSStringExpanded::utcDateFromString(stored);
    std::string date = NSStringExpanded::getLocalizedStringForDateString(
        parsed ? NSStringExpanded::formattedLocalStringFromDate(*parsed) : stored);
    if (!pageBook)
        return date;
    return base::format(
               "%@: %@ %@", LocalizationHelper::localizedStringWithKey("PAGE"), record.displayNum, " ")
        + date;
}

std::string myDataChapterName(const LectoroBookVO* book, const SDKHighlightVO& record)
{
    if (!record.chapterName.empty())
        return record.chapterName;
    if (const auto* pageBook = dynamic_cast<const PXBookVO*>(book)) {
        auto chapter = pageBook->getChapterForPageID(record.pageIdentifier);
        return chapter ? chapter->title : std::string {};
    }
    if (const auto* epub = dynamic_cast<const EPUBBookVO*>(book)) {
        // EPUB chapters are looked up by href first, then by pageIdentifier read as a whole
        // decimal index: "3" gives chapter 3, while "3a" or "" gives none. The empty check matters
        // because strtoll on "" leaves end at the start, where *end is already '\0'.
        auto chapter = record.href.empty() ? nullptr : epub->chapterForHref(record.href);
        if (!chapter) {
            char* end = nullptr;
            std::string index = record.pageIdentifier;
            long long fileIndex = std::strtoll(index.c_str(), &end, 10);
            if (!index.empty() && end && *end == '\0')
                chapter = epub->chapterAtIndex(fileIndex);
        }
        return chapter ? chapter->title : std::string {};
    }
    return {};
}

base::Value getPageNumberForDisplayNumber(const LectoroBookVO* book, const std::string& displayNumber)
{
    if (!dynamic_cast<const PXBookVO*>(book))
        return displayNumber;
    // The thumbnail data is walked as a list of chapters, each with a "Pages" list; non-list
    // entries are skipped. Each page's DisplayNumber is compared through its description text, and
    // pages without a PageNo never match.
    base::Value thumbnails = book->getThumbnailData();
    if (const auto* chapters = thumbnails.asList()) {
        for (const auto& chapter : *chapters) {
            const auto* pages = chapter["Pages"].asList();
            if (!pages)
                continue;
            for (const auto& page : *pages) {
                if (page["DisplayNumber"].description() == displayNumber && !page["PageNo"].isNull())
                    return page["PageNo"];
            }
        }
    }
    return displayNumber;
}

std::optional<std::string> myDataPageTarget(const SDKHighlightVO& record, const LectoroBookVO* book)
{
    if (!record.href.empty()) {
        // A flowing chapter runs over many screens; its href alone opens the first of them.
        // Fixed pages are whole at their href.
        auto epub = dynamic_cast<const EPUBBookVO*>(book);
        // Only an EPUB with meta.layout 0 counts as flowing; other layouts and page books use the
        // href as stored.
        const bool flowing = epub && epub->meta.layout == 0;
        // An href that already has a fragment is kept as it is. Example: href "ch3.xhtml" with
        // startIndex 120 and endIndex 140 gives "ch3.xhtml#textIndex120"; a sticky note falls back
        // to "#bookCFI" plus its positionIdentifier.
        if (flowing && record.href.view().find('#') == std::string_view::npos) {
            // Its words where it has them (the place the screen holding them is found from in
            // any layout), else the position kept with it.
            if (!record.isStickyNote && record.endIndex > record.startIndex && record.startIndex >= 0)
                return record.href.str() + "#textIndex" + std::to_string(record.startIndex);
            if (!record.positionIdentifier.empty())
                return record.href.str() + "#bookCFI" + record.positionIdentifier.str();
        }
        return record.href;
    }
    // Without an href and a usable folio there is no target, so the row tap only closes the panel.
    if (record.displayNum.empty() || record.displayNum == "null")
        return std::nullopt;
    return record.displayNum;
}

} // namespace lectoro
