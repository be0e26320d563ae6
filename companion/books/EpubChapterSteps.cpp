// A chapter read in steps: as far as its first pages need, then on from there when its whole
// is wanted (EpubLoadState::parseChapterAsFarAs, ::parseChapter).

#include "companion/books/EpubLoadState.h"

#include "companion/books/BookPaths.h"
#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/XhtmlRepair.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <utility>

namespace companion {

using lectoro::EPUBChapterContent;

namespace {

// What a step's content is made of: the records as the whole has them, less what the whole
// reading alone settles (its limits, its account in the log and the counters).
std::shared_ptr<const EPUBChapterContent> partOf(XhtmlText&& extracted)
{
    auto part = EpubLoadState::contentOf(std::move(extracted));
    const EPUBChapterContent unsettled;
    part->viewportWidth = unsettled.viewportWidth;
    part->viewportHeight = unsettled.viewportHeight;
    part->stylesLeftOut.clear();
    part->partial = true;
    return part;
}

// A chapter shorter than this has its first part read from the whole file: reading it all
// costs about what looking it over for a head costs.
constexpr size_t headReadingBytes = 512 * 1024;
// What the walk may have looked at past the node it stopped before (the next siblings, the
// words to the end of a line) lies this far inside the head's markup.
constexpr size_t pauseMargin = 16 * 1024;
// The tag the head is cut before starts this far from its end, so that it ends inside it.
constexpr size_t tagMargin = 8 * 1024;

// Whether markup near a chapter's start tells something only the whole file can: a reversed
// list numbers its items from how many it holds, an inline drawing borrows definitions from the
// chapter's other drawings, and a page's own viewport makes it a fixed page. Looked for inside
// tags only (in the words, "reversed" is prose), in one pass.
bool headReadsOnlyWhole(std::string_view head)
{
    static constexpr std::string_view told[] = { "reversed", "<svg", "viewport" };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t open = head.find('<'); open != std::string_view::npos; open = head.find('<', open + 1)) {
        const size_t close = std::min(head.find('>', open), head.size());
        const std::string_view tag = head.substr(open, close - open);
        for (std::string_view word : told) {
            auto found = std::search(tag.begin(), tag.end(), word.begin(), word.end(),
                [&](char a, char b) { return lower(a) == b; });
            if (found != tag.end())
                return true;
        }
        if (close == head.size())
            return false;
        open = close;
    }
    return false;
}

// How much of a chapter's end is looked at for what follows its body.
constexpr size_t tailBytes = 4 * 1024;

// Whether the file ends with its body and nothing after it but the root's end (white space and
// comments aside): a style sheet or markup after the body is read by the whole file's reading.
bool endsWithBody(std::string_view tail)
{
    size_t body = tail.rfind("</body");
    if (body == std::string_view::npos)
        return false;
    std::string_view after = tail.substr(body + 6);
    size_t close = after.find('>');
    if (close == std::string_view::npos)
        return false;
    after.remove_prefix(close + 1);
    bool rootClosed = false;
    while (!after.empty()) {
        const char first = after.front();
        if (first == ' ' || first == '\n' || first == '\r' || first == '\t') {
            after.remove_prefix(1);
        } else if (after.starts_with("<!--")) {
            size_t end = after.find("-->", 4);
            if (end == std::string_view::npos)
                return false;
            after.remove_prefix(end + 3);
        } else if (!rootClosed && after.starts_with("</")) {
            size_t end = after.find('>');
            if (end == std::string_view::npos)
                return false;
            after.remove_prefix(end + 1);
            rootClosed = true;
        } else {
            return false;
        }
    }
    return rootClosed;
}

// Elements open where the head is cut as HTML's habits leave them (a void element never
// closed, paragraphs opened in paragraphs, nesting no chapter's blocks reach) say the file
// is not XML: the whole file's reading decides how it reads.
bool openAsHtmlWrites(const std::vector<std::string_view>& open)
{
    constexpr size_t deepestOpen = 24;
    if (open.size() > deepestOpen)
        return true;
    size_t paragraphs = 0;
    for (std::string_view name : open) {
        paragraphs += name == "p" || name == "P" ? 1 : 0;
        if (isVoidElement(name) || paragraphs > 1)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<const EPUBChapterContent> EpubLoadState::partFromHead(
    const std::string& path, size_t textBytes, ChapterInSteps& steps)
{
    if (steps.headRefused)
        return nullptr;
    size_t fileBytes = 0;
    {
        std::lock_guard lock(m_mutex);
        auto size = sizeLocked(path);
        // A chapter whose reading the book's budget would refuse shows no part of it either.
        if (!size.ok() || size.value() < headReadingBytes || size.value() > budget.maxFileBytes
            || counters.bytesRead + size.value() > budget.maxBytesRead) {
            steps.headRefused = true;
            return nullptr;
        }
        fileBytes = size.value();
    }
    // A page named by the package's viewport is a fixed page: laid out whole.
    if (packageViewport.first != 0 && packageViewport.second != 0) {
        steps.headRefused = true;
        return nullptr;
    }
    // Markup is seldom more than a few times its text: a head of four times the text asked
    // holds it, and twice that where the walk stopped too near the head's end.
    for (size_t headBytes = 4 * textBytes + 64 * 1024; 2 * headBytes <= fileBytes; headBytes *= 2) {
        // The whole file is looked over once, for what a longer head would not change.
        auto read = readBookFileHead(folder, path, headBytes, tailBytes, '<', !steps.headLooked, budget.maxFileBytes);
        if (!read.ok() || read->size < headReadingBytes) {
            steps.headRefused = true;
            return nullptr;
        }
        // Elements and blocks are each at most the file's '<': a chapter the whole reading
        // could refuse for their number shows no part of it.
        if (!steps.headLooked
            && (read->counted > std::min(budget.maxBlocksPerChapter, budget.maxElementsPerChapter)
                || !endsWithBody(read->tail))) {
            steps.headRefused = true;
            return nullptr;
        }
        steps.headLooked = true;
        std::optional<std::string> decoded;
        const std::string_view head = xhtmlDocumentText(read->head, decoded);
        if (decoded || !isMarkupText(head) || headReadsOnlyWhole(head) || head.size() <= tagMargin) {
            steps.headRefused = true;
            return nullptr;
        }
        const XmlTagReading tags = readXmlTags(head, budget.maxElementsPerChapter, head.size() - tagMargin);
        if (!tags.stoppedAt || openAsHtmlWrites(tags.openAtStop)) {
            // Tags that do not pair as XML, or a tag longer than the margin: the whole file's
            // reading decides what they are.
            steps.headRefused = true;
            return nullptr;
        }
        // The markup before the cut, and the elements open there closed: XML as written.
        std::string document(head.substr(0, *tags.stoppedAt));
        size_t closers = 0;
        for (auto open = tags.openAtStop.rbegin(); open != tags.openAtStop.rend(); ++open) {
            document.append("</").append(*open).append(">");
            closers += open->size() + 3;
        }
        XhtmlResources resources = resourcesOf(path);
        resources.maxBlocks = budget.maxBlocksPerChapter;
        resources.maxElements = budget.maxElementsPerChapter;
        XhtmlChapterReading reading(document, resources);
        XhtmlText part = reading.readAsFarAs(textBytes);
        if (!reading.readAsWritten() || reading.stylesReadLaterSiblings()) {
            steps.headRefused = true;
            return nullptr;
        }
        // Stopped well inside the head: the part is what the whole file's reading gives there.
        // Else the head was too short for the text asked.
        if (auto past = reading.bytesFromPause(); !reading.done() && past && *past >= closers + pauseMargin)
            return partOf(std::move(part));
    }
    return nullptr;
}

EpubLoadState::Parsed EpubLoadState::parseChapterAsFarAs(const std::string& path, size_t textBytes)
{
    std::shared_ptr<ChapterInSteps> steps;
    bool wholeUnderWay = false;
    {
        std::unique_lock lock(m_mutex);
        // Read whole: that answer. Being read whole by another thread: that answer too, but for
        // a part its reading passes on its way, or one read from the file's head, which a
        // longer head answers without waiting for it.
        if (auto parsed = m_parsed.find(path); parsed != m_parsed.end()) {
            auto begun = m_inSteps.find(path);
            wholeUnderWay = begun != m_inSteps.end()
                && parsed->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
            if (wholeUnderWay) {
                steps = begun->second;
                const auto answers = [&] { return steps->passed && steps->passed->text.size() >= textBytes; };
                m_stepPassed.wait(lock, [&] { return !steps->passing || answers(); });
                if (answers())
                    return steps->passed;
            }
        } else if (auto& begun = m_inSteps[path]) {
            steps = begun;
        } else {
            steps = begun = std::make_shared<ChapterInSteps>();
        }
    }
    if (!steps)
        return parseChapter(path);
    {
        std::unique_lock stepLock(steps->mutex);
        if (steps->soFar && steps->soFar->text.size() >= textBytes)
            return steps->soFar;
        if (wholeUnderWay) {
            if (auto part = steps->fromHead ? partFromHead(path, textBytes, *steps) : nullptr) {
                steps->soFar = std::move(part);
                return steps->soFar;
            }
            stepLock.unlock();
            return parseChapter(path);
        }
        if (!steps->unreadable && !steps->whole && !steps->reading) {
            if (auto part = partFromHead(path, textBytes, *steps)) {
                steps->soFar = std::move(part);
                steps->fromHead = true;
                return steps->soFar;
            }
            steps->fromHead = false;
            auto document = chapterDocument(path);
            if (document.ok()) {
                steps->document = std::move(document.value());
                steps->kept = std::make_shared<lectoro::EPUBFixedPageSource>();
                XhtmlResources resources = resourcesOf(path, steps->kept.get());
                resources.maxBlocks = budget.maxBlocksPerChapter;
                resources.maxElements = budget.maxElementsPerChapter;
                steps->reading = std::make_unique<XhtmlChapterReading>(steps->document, resources);
                // The reading holds a copy of its own; the file's bytes are kept on only for a
                // page laid out at its own size (wholeContent), not beside a long reflowable
                // chapter's tree and records all the while it is read.
                if (fixedPageSize(steps->reading->viewport()).first == 0)
                    std::string().swap(steps->document);
            } else {
                steps->unreadable = true;
            }
        }
        if (steps->reading && !steps->whole) {
            XhtmlText read = steps->reading->readAsFarAs(textBytes);
            if (!steps->reading->done()) {
                steps->soFar = partOf(std::move(read));
                return steps->soFar;
            }
            steps->whole = std::move(read);
            steps->reading.reset();
        }
    }
    // The whole is read (or the file cannot be): parseChapter makes its content, from these
    // steps unless another thread took them first.
    return parseChapter(path);
}

EpubLoadState::Parsed EpubLoadState::finishSteps(
    const std::string& path, const std::shared_ptr<ChapterInSteps>& steps)
{
    std::unique_lock stepLock(steps->mutex);
    const auto pass = [&](std::shared_ptr<const EPUBChapterContent> part, bool more) {
        std::lock_guard lock(m_mutex);
        if (part)
            steps->passed = std::move(part);
        steps->passing = more;
        m_stepPassed.notify_all();
    };
    // Read from the whole file afresh: parts from its head go on being read meanwhile.
    if (steps->unreadable || (!steps->whole && !steps->reading)) {
        pass(nullptr, false);
        stepLock.unlock();
        return parseUnlocked(path);
    }
    // On in steps as far as first pages are cut from a part, each step answering the parts
    // asked meanwhile (doubling, so the steps cost about what the reading does), then whole.
    pass(steps->soFar, true);
    size_t reach = steps->soFar ? steps->soFar->text.size() : 0;
    while (!steps->whole && reach < stepsBeforeWhole) {
        if (chapterReadingGivenUp())
            throw ChapterReadingGivenUp();
        XhtmlText read = steps->reading->readAsFarAs(std::clamp<size_t>(2 * reach, 64 * 1024, stepsBeforeWhole));
        if (steps->reading->done()) {
            steps->whole = std::move(read);
            break;
        }
        steps->soFar = partOf(std::move(read));
        reach = steps->soFar->text.size();
        pass(steps->soFar, true);
    }
    pass(nullptr, false);
    // The rest a megabyte of text at a time, answering nothing, so work given up (a closed
    // reader's) stops within a step; what was read stays the steps' for the next to ask.
    if (!steps->whole) {
        for (size_t ahead = std::max(reach, stepsBeforeWhole) + stepsAfterWhole;
             !steps->reading->readOn(ahead); ahead += stepsAfterWhole) {
            if (chapterReadingGivenUp())
                throw ChapterReadingGivenUp();
        }
    }
    XhtmlText whole = steps->whole ? std::move(*steps->whole) : steps->reading->finish();
    steps->whole.reset();
    steps->reading.reset();
    steps->soFar.reset();
    return wholeContent(path, std::move(whole), steps->document, std::move(steps->kept));
}

} // namespace companion
