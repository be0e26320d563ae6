/*
 * Builds what the host reads of an EPUB book, a thumbnail list and a contents tree, and keeps
 * three kinds of state, each behind its own mutex. Each chapter's content is loaded lazily; before
 * the whole chapter is read it can be served as growing partial prefixes. The book's chapter
 * problems merge what was noted before a background look, what the look finds and what was noted
 * since; they are posted to listeners on the main queue as numbered snapshots. An href-to-chapter
 * index is rebuilt when the chapter list changes. Display numbers come from the page list, matched
 * to a chapter and, through anchors, to a byte offset in its text.
 */
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include "platform/base/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace lectoro {

namespace {

// Turns one contents entry and its subentries into a dictionary, recursing. pageID is the
// chapter's fileIndex when src names a chapter (any fragment is ignored), and a null Value
// otherwise.
base::Value nodeForEntry(const EPUBTOCEntryVO& entry, const EPUBBookVO& book)
{
    base::Value::List subnodes;
    for (const auto& sub : entry.subEntries)
        subnodes.push_back(nodeForEntry(sub, book));
    auto chapter = book.chapterForHref(entry.src);
    return base::Value::Dictionary {
        { "title", entry.tocLabel },
        { "src", entry.src },
        { "pageID", chapter ? base::Value(chapter->fileIndex) : base::Value() },
        { "subnodes", std::move(subnodes) },
    };
}

} // namespace

base::Value EPUBBookVO::getThumbnailData() const
{
    // Page-list entries by chapter, in list order, so the cost grows with the book, not with
    // chapters times entries.
    std::unordered_map<int64_t, std::vector<const EPUBPageListEntryVO*>> pagesByChapter;
    // A fixed-layout book lists exactly one page per chapter, so the page list is grouped only for
    // reflowable books.
    if (!isFixedLayout()) {
        for (const auto& entry : tocPageList)
            pagesByChapter[entry.fileIndex].push_back(&entry);
    }
    base::Value::List result;
    for (const auto& chapter : chapters) {
        base::Value::List pageEntries;
        if (isFixedLayout()) {
            // Takes the label in force at the chapter's start, which may be an earlier chapter's.
            // With none it uses the 1-based position: fileIndex 4 shows "5".
            std::string label = displayNumberForPosition(chapter->fileIndex, 0);
            pageEntries.emplace_back(base::Value::Dictionary {
                { "PageNo", chapter->fileIndex },
                { "DisplayNumber", label.empty() ? std::to_string(chapter->fileIndex + 1) : label },
                { "PageThumbnailPath", std::string() },
                { "SRC", chapter->href },
            });
        } else {
            // A reflowable chapter with no page-list entries is still listed, with an empty Pages
            // list.
            static const std::vector<const EPUBPageListEntryVO*> none;
            auto pages = pagesByChapter.find(chapter->fileIndex);
            for (const auto* entry : pages == pagesByChapter.end() ? none : pages->second) {
                pageEntries.emplace_back(base::Value::Dictionary {
                    { "PageNo", chapter->fileIndex },
                    { "DisplayNumber", entry->label },
                    { "PageThumbnailPath", std::string() },
                    { "SRC", entry->href },
                });
            }
        }
        result.emplace_back(base::Value::Dictionary {
            { "ChapterTitle", chapter->title },
            { "ChapterID", chapter->fileIndex },
            { "Pages", std::move(pageEntries) },
        });
    }
    return result;
}

bool EPUBBookVO::thumbnailDataListsPagesOf(size_t chapterIndex) const
{
    // chapterIndex is a position in chapters, not a fileIndex. Answers whether getThumbnailData()
    // gives that chapter at least one page.
    if (chapterIndex >= chapters.size())
        return false;
    if (isFixedLayout())
        return true;
    const int64_t fileIndex = chapters[chapterIndex]->fileIndex;
    return std::any_of(tocPageList.begin(), tocPageList.end(), [fileIndex](const auto& entry) { return entry.fileIndex == fileIndex; });
}

base::Value EPUBBookVO::getBookContentForTOC() const
{
    base::Value::List nodes;
    for (const auto& entry : toc)
        nodes.push_back(nodeForEntry(entry, *this));
    return nodes;
}

std::shared_ptr<const EPUBChapterContent> EPUBChapterVO::content() const
{
    std::lock_guard lock(m_contentMutex);
    // m_contentMutex is held across the loader call, so concurrent callers wait for a single load
    // rather than each running it.
    if (!m_content) {
        auto loaded = m_loader ? m_loader() : base::Result<std::shared_ptr<const EPUBChapterContent>>(nullptr);
        if (loaded.ok() && loaded.value()) {
            m_content = loaded.value();
        } else {
            if (!loaded.ok())
                m_contentError = loaded.error();
            // A failed or empty load still caches an empty content, so the loader never runs
            // twice; only a failed result leaves an error.
            m_content = std::make_shared<const EPUBChapterContent>();
        }
        // The parser holds the book's loading state; once answered it is not needed again.
        m_loader = nullptr;
        // Lock order is m_contentMutex then m_partMutex, as in setContentLoader() and
        // setContent(). Copying the whole into m_whole lets the part-side readers answer without
        // waiting on the content lock.
        std::lock_guard parts(m_partMutex);
        m_whole = m_content;
        m_wholeError = m_contentError;
        m_partLoader = nullptr;
    }
    return m_content;
}

std::shared_ptr<const EPUBChapterContent> EPUBChapterVO::contentAsFarAs(size_t textBytes) const
{
    PartLoader loader;
    {
        std::lock_guard lock(m_partMutex);
        if (m_whole)
            return m_whole;
        // Parts only grow, so the last one is the longest; it serves any request for no more text
        // than it holds.
        if (!m_parts.empty() && m_parts.back()->text.size() >= textBytes)
            return m_parts.back();
        // The loader is copied and called outside the lock, so a slow part read does not block
        // isContentLoaded(). Two callers may read parts at the same time.
        loader = m_partLoader;
    }
    if (!loader)
        return content();
    auto part = loader(textBytes);
    // The whole, or a chapter that cannot be read: content() answers it as it always does.
    if (!part.ok() || !part.value() || !part.value()->partial)
        return content();
    std::lock_guard lock(m_partMutex);
    if (m_whole)
        return m_whole;
    // A racing caller may have stored a longer part meanwhile. Only a longer part is appended, and
    // the last (longest) one is returned, which may be another caller's.
    if (m_parts.empty() || m_parts.back()->text.size() < part.value()->text.size())
        m_parts.push_back(part.value());
    return m_parts.back();
}

// Never reads a new part. With nothing cached it falls through to content(), which reads the whole
// chapter and can block.
std::shared_ptr<const EPUBChapterContent> EPUBChapterVO::contentSoFar() const
{
    {
        std::lock_guard lock(m_partMutex);
        if (m_whole)
            return m_whole;
        if (!m_parts.empty())
            return m_parts.back();
    }
    return content();
}

void EPUBChapterVO::setPartLoader(PartLoader loader)
{
    std::lock_guard lock(m_partMutex);
    m_partLoader = std::move(loader);
}

// Asked without the content's own lock, which a whole chapter being read holds throughout.
bool EPUBChapterVO::isContentLoaded() const
{
    std::lock_guard lock(m_partMutex);
    return m_whole != nullptr;
}

bool EPUBChapterVO::hasContentSoFar() const
{
    std::lock_guard lock(m_partMutex);
    return m_whole || !m_parts.empty();
}

std::optional<base::Error> EPUBChapterVO::contentError() const
{
    std::lock_guard lock(m_partMutex);
    return m_wholeError;
}

// Drops every cached result, error, part and part loader, so the next read uses the new loader; a
// part loader set before this call is lost.
void EPUBChapterVO::setContentLoader(ContentLoader loader)
{
    std::lock_guard lock(m_contentMutex);
    m_loader = std::move(loader);
    m_content = nullptr;
    m_contentError.reset();
    std::lock_guard parts(m_partMutex);
    m_whole = nullptr;
    m_wholeError.reset();
    m_parts.clear();
    m_partLoader = nullptr;
}

void EPUBChapterVO::setContent(EPUBChapterContent content)
{
    std::lock_guard lock(m_contentMutex);
    m_loader = nullptr;
    // Content given directly serves every reader at once: whole, parts cleared, no error.
    m_content = std::make_shared<const EPUBChapterContent>(std::move(content));
    m_contentError.reset();
    std::lock_guard parts(m_partMutex);
    m_whole = m_content;
    m_wholeError.reset();
    m_parts.clear();
    m_partLoader = nullptr;
}

namespace {

// noteChapterProblem()'s rule on a list whose hrefs `where` indexes.
void addChapterProblem(std::vector<EPUBChapterProblem>& problems,
    std::unordered_map<std::string, size_t>& where, EPUBChapterProblem problem, bool outweighs)
{
    // The first problem for an href is appended at the end; a later one keeps that position and
    // replaces the text only when it outweighs.
    auto [known, isNew] = where.try_emplace(problem.href, problems.size());
    if (isNew)
        problems.push_back(std::move(problem));
    else if (outweighs)
        problems[known->second].problem = std::move(problem.problem);
}

} // namespace

std::vector<EPUBChapterProblem> EPUBBookVO::chapterProblems() const
{
    {
        std::lock_guard lock(m_problemsMutex);
        // Until the look begins, the stored list is the whole answer.
        if (!m_lookBegun)
            return m_chapterProblems;
    }
    auto found = chapterLookFindings();
    std::lock_guard lock(m_problemsMutex);
    auto problems = m_chapterProblems;
    std::unordered_map<std::string, size_t> where;
    for (size_t index = 0; index < problems.size(); ++index)
        where.emplace(problems[index].href, index);
    // Merge order: stored problems, then the look's findings, which never replace a stored text,
    // then notes since the look, which replace it when they outweigh.
    for (auto& problem : found)
        addChapterProblem(problems, where, std::move(problem), false);
    for (const auto& [problem, outweighs] : m_notedSinceLook)
        addChapterProblem(problems, where, problem, outweighs);
    return problems;
}

EPUBBookVO::ProblemsSoFar EPUBBookVO::chapterProblemsSoFar() const
{
    {
        std::lock_guard lock(m_problemsMutex);
        if (!m_lookBegun)
            return { m_chapterProblems, true };
    }
    ProblemsSoFar soFar;
    // chapterLookFindingsSoFar() reports through soFar.complete whether the look had finished.
    auto found = chapterLookFindingsSoFar(soFar.complete);
    std::lock_guard lock(m_problemsMutex);
    soFar.problems = m_chapterProblems;
    std::unordered_map<std::string, size_t> where;
    for (size_t index = 0; index < soFar.problems.size(); ++index)
        where.emplace(soFar.problems[index].href, index);
    for (auto& problem : found)
        addChapterProblem(soFar.problems, where, std::move(problem), false);
    for (const auto& [problem, outweighs] : m_notedSinceLook)
        addChapterProblem(soFar.problems, where, problem, outweighs);
    return soFar;
}

void EPUBBookVO::whenChapterProblemsComplete(std::function<void()> done) const
{
    bool begun = false;
    {
        std::lock_guard lock(m_problemsMutex);
        begun = m_lookBegun;
    }
    // Heard on the main run loop, as a host hears everything else of the book.
    auto onMain = [done = std::move(done)]() mutable { base::mainQueue().async(std::move(done)); };
    // `done` is still posted to the main queue when no look has begun, so callers always hear it
    // asynchronously.
    if (begun)
        whenChapterLookThrough(std::move(onMain));
    else
        onMain();
}

struct EPUBBookVO::ProblemHearing {
    struct Listener {
        uint64_t number = 0;
        std::function<void(const EPUBChapterProblem&)> heard;
        std::atomic<bool> stopped { false };
        // What it heard of each chapter, by href: main thread only.
        std::unordered_map<std::string, std::string> told;
    };
    // Snapshots are taken one at a time and numbered, so the main run loop tells only from a
    // newer one than it told, however the threads' posts cross: the list never goes back.
    std::mutex taking;
    // Number of the latest snapshot taken, raised under `taking`.
    uint64_t taken = 0;
    // Set by the first listener, so at most one "when the look is through" request is made per
    // hearing.
    bool throughAsked = false;
    std::mutex listening;
    std::vector<std::shared_ptr<Listener>> listeners;
    uint64_t nextNumber = 1;
    // Main thread only.
    uint64_t toldUpTo = 0;

    void tell(const std::vector<EPUBChapterProblem>& problems, uint64_t number)
    {
        // Example: snapshots 3 and 4 are posted from two threads and 4 runs first; 3 is then
        // skipped.
        if (number <= toldUpTo)
            return;
        toldUpTo = number;
        std::vector<std::shared_ptr<Listener>> now;
        {
            std::lock_guard lock(listening);
            now = listeners;
        }
        // Each listener's calls are made with no lock held: one may stop itself, or register
        // another, as it hears.
        for (const auto& listener : now) {
            for (const auto& problem : problems) {
                // A listener hears a chapter the first time, and again only when its problem text
                // changes; the same text in a later snapshot is skipped.
                auto [told, isNew] = listener->told.try_emplace(problem.href, problem.problem);
                if (!isNew) {
                    if (told->second == problem.problem)
                        continue;
                    told->second = problem.problem;
                }
                // Checked before each call, so a listener stopped during its own call hears
                // nothing more of this snapshot.
                if (listener->stopped)
                    break;
                listener->heard(problem);
            }
        }
    }
};

uint64_t EPUBBookVO::onChapterProblem(std::function<void(const EPUBChapterProblem&)> heard) const
{
    std::shared_ptr<ProblemHearing> hearing;
    bool lookBegun = false;
    {
        std::lock_guard lock(m_problemsMutex);
        if (!m_hearing)
            m_hearing = std::make_shared<ProblemHearing>();
        hearing = m_hearing;
        lookBegun = m_lookBegun;
    }
    auto listener = std::make_shared<ProblemHearing::Listener>();
    listener->heard = std::move(heard);
    {
        std::lock_guard lock(hearing->listening);
        // Numbers start at 1 and only rise, so each listener has a distinct nonzero number.
        listener->number = hearing->nextNumber++;
        hearing->listeners.push_back(listener);
    }
    bool askThrough = false;
    {
        std::lock_guard lock(hearing->taking);
        askThrough = lookBegun && !hearing->throughAsked;
        hearing->throughAsked = true;
    }
    // The look's findings come with no note: they are told once it is through. That is said on
    // a thread holding the book (the look's worker, or one asking chapterProblems()).
    if (askThrough)
        whenChapterLookThrough([this] { tellChapterProblemListeners(); });
    // The listener was registered before this snapshot is taken, so it hears every current problem
    // with an empty `told` map.
    tellChapterProblemListeners();
    return listener->number;
}

void EPUBBookVO::stopHearingChapterProblems(uint64_t number) const
{
    std::shared_ptr<ProblemHearing> hearing;
    {
        std::lock_guard lock(m_problemsMutex);
        hearing = m_hearing;
    }
    if (!hearing)
        return;
    std::lock_guard lock(hearing->listening);
    auto& listeners = hearing->listeners;
    for (auto listener = listeners.begin(); listener != listeners.end(); ++listener) {
        if ((*listener)->number == number) {
            (*listener)->stopped = true;
            listeners.erase(listener);
            return;
        }
    }
}

void EPUBBookVO::tellChapterProblemListeners() const
{
    std::shared_ptr<ProblemHearing> hearing;
    {
        std::lock_guard lock(m_problemsMutex);
        hearing = m_hearing;
    }
    if (!hearing)
        return;
    std::vector<EPUBChapterProblem> problems;
    uint64_t number = 0;
    {
        // Taking the snapshot and numbering it under one lock makes the numbers follow the order
        // of the snapshots.
        std::lock_guard lock(hearing->taking);
        problems = chapterProblemsSoFar().problems;
        number = ++hearing->taken;
    }
    // The book is not held by what is posted: one let go meanwhile tells no one.
    base::mainQueue().async([held = std::weak_ptr<ProblemHearing>(hearing), problems = std::move(problems), number] {
        if (auto hearing = held.lock())
            hearing->tell(problems, number);
    });
}

void EPUBBookVO::beginChapterLook()
{
    std::lock_guard lock(m_problemsMutex);
    m_lookBegun = true;
}

void EPUBBookVO::noteChapterProblem(EPUBChapterProblem problem, bool outweighs)
{
    {
        std::lock_guard lock(m_problemsMutex);
        if (m_lookBegun) {
            // Kept in order, to be listed after what the look finds; one that could change
            // nothing (its chapter said already, and not outweighing) is let go.
            auto sameChapter = [&](const EPUBChapterProblem& known) { return known.href == problem.href; };
            // Example: before the look a chapter had "missing". A later non-outweighing
            // "unreadable" for it is dropped; an outweighing one is queued to replace it.
            if (!outweighs
                && (std::any_of(m_chapterProblems.begin(), m_chapterProblems.end(), sameChapter)
                    || std::any_of(m_notedSinceLook.begin(), m_notedSinceLook.end(),
                        [&](const auto& noted) { return sameChapter(noted.first); })))
                return;
            m_notedSinceLook.emplace_back(std::move(problem), outweighs);
        } else {
            auto known = std::find_if(m_chapterProblems.begin(), m_chapterProblems.end(),
                [&](const EPUBChapterProblem& known) { return known.href == problem.href; });
            // Before the look the list is edited in place; a note that changes nothing returns
            // without telling listeners.
            if (known == m_chapterProblems.end())
                m_chapterProblems.push_back(std::move(problem));
            else if (outweighs && known->problem != problem.problem)
                known->problem = std::move(problem.problem);
            else
                return;
        }
        // Listeners are told only once someone has registered through onChapterProblem().
        if (!m_hearing)
            return;
    }
    tellChapterProblemListeners();
}

std::shared_ptr<EPUBChapterVO> EPUBBookVO::chapterForHref(std::string_view href) const
{
    // Asked for every contents entry and page-list entry as a book opens: no string is made
    // for the question.
    const std::string_view path = href.substr(0, href.find('#'));
    std::lock_guard lock(m_hrefIndexMutex);
    const EPUBChapterVO* first = chapters.empty() ? nullptr : chapters.front().get();
    // Rebuilt only when the count or the first chapter object changes; other edits are caught by
    // the href check below.
    if (m_hrefIndexedCount != chapters.size() || m_hrefIndexedFirst != first) {
        m_hrefIndex.clear();
        m_hrefIndex.reserve(chapters.size());
        size_t keyBytes = 0;
        for (const auto& chapter : chapters)
            keyBytes += chapter ? chapter->href.size() : 0;
        // Filled only up to its reserve, so the keys already viewed never move.
        m_hrefIndexKeys.clear();
        // keyBytes is exactly what the loop appends: the hrefs of the non-null chapters.
        m_hrefIndexKeys.reserve(keyBytes);
        for (size_t index = 0; index < chapters.size(); ++index) {
            if (!chapters[index])
                continue;
            const size_t keyStart = m_hrefIndexKeys.size();
            m_hrefIndexKeys += chapters[index]->href;
            const std::string_view key(m_hrefIndexKeys.data() + keyStart, chapters[index]->href.size());
            m_hrefIndex.emplace(key, index); // the first chapter of an href wins
        }
        m_hrefIndexedCount = chapters.size();
        m_hrefIndexedFirst = first;
    }
    auto found = m_hrefIndex.find(path);
    if (found == m_hrefIndex.end())
        return nullptr;
    const auto& chapter = chapters[found->second];
    if (chapter && chapter->href == path)
        return chapter;
    // A chapter was edited in place since the index was made.
    for (const auto& candidate : chapters) {
        if (candidate && candidate->href == path)
            return candidate;
    }
    return nullptr;
}

std::shared_ptr<EPUBChapterVO> EPUBBookVO::chapterAtIndex(int64_t fileIndex) const
{
    // A negative or out-of-range index gives null.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= chapters.size())
        return nullptr;
    return chapters[static_cast<size_t>(fileIndex)];
}

std::string EPUBBookVO::displayNumberForPosition(int64_t fileIndex, size_t textOffset) const
{
    std::string label;
    // Relies on the page list being sorted by fileIndex: it stops at the first later chapter, and
    // the last entry at or before the position wins. Example: entries (2,"10"), (3,"11" at offset
    // 500), (3,"12" at 900); position (3,600) gives "11".
    for (const auto& entry : tocPageList) {
        if (entry.fileIndex > fileIndex)
            break;
        if (entry.fileIndex < fileIndex) {
            label = entry.label;
            continue;
        }
        auto chapter = chapterAtIndex(fileIndex);
        size_t anchorOffset = 0;
        auto hash = entry.href.find('#');
        if (chapter && hash != std::string::npos) {
            std::string id = entry.href.substr(hash + 1);
            // Loads the whole chapter to resolve the anchor. A fragment that is missing or not
            // found counts as offset 0.
            auto content = chapter->content();
            auto anchor = std::find_if(content->anchors.begin(), content->anchors.end(),
                [&](const auto& pair) { return pair.first == id; });
            if (anchor != content->anchors.end())
                anchorOffset = anchor->second;
        }
        if (anchorOffset <= textOffset)
            label = entry.label;
    }
    return label;
}

} // namespace lectoro
