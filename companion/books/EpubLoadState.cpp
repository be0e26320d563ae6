#include "companion/books/EpubLoadState.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/ChapterVerdicts.h"
#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/XhtmlLinks.h"
#include "companion/books/XhtmlRepair.h"
#include "companion/books/XhtmlWellFormed.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"

#include "platform/base/Dispatch.h"
#include "platform/base/FreshMemory.h"
#include "platform/media/MediaError.h"
#include "platform/media/StillImage.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <string_view>
#include <tuple>
#include <utility>

namespace companion {

using lectoro::EPUBChapterContent;

EpubLoadState::EpubLoadState(std::string folder, BookBudget budget, std::string verdictsFile)
    : folder(folder)
    , budget(budget)
    , m_files(std::move(folder))
    , m_verdictsFile(std::move(verdictsFile))
{
}

base::Result<size_t> EpubLoadState::fileSize(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    return sizeLocked(path);
}

base::Result<size_t> EpubLoadState::sizeLocked(const std::string& path)
{
    // A chapter looked at for what it is was opened then: its size is not asked again.
    if (auto seen = m_sniffed.find(path); seen != m_sniffed.end())
        return seen->second.size;
    return m_files.fileSize(path);
}

namespace {

// Every picture, sound and archive format says what it is within its first bytes.
constexpr size_t sniffedBytes = 4096;

} // namespace

void EpubLoadState::lookAtChapterFiles(const std::vector<std::string>& paths)
{
    std::lock_guard lock(m_mutex);
    m_sniffed.reserve(m_sniffed.size() + paths.size());
    auto keep = [&](const std::string& path, size_t size, bool verdict) {
        // A size seen before stays, as does a verdict told before.
        auto& sniffed = m_sniffed.try_emplace(path, Sniffed { size, std::nullopt }).first->second;
        if (!sniffed.markup)
            sniffed.markup = verdict;
    };
    std::optional<ChapterVerdicts> verdicts;
    if (!m_verdictsFile.empty())
        verdicts = ChapterVerdicts::read(m_verdictsFile, folder);
    // Where an earlier opening kept verdicts, each file is asked for its stamp alone (one
    // system call, not the four of reading its head); the rest are read.
    std::vector<std::string> unknown;
    const std::vector<std::string>* toRead = &paths;
    if (verdicts && !verdicts->empty()) {
        const auto stamps = m_files.stampsOf(paths);
        for (size_t index = 0; index < paths.size(); ++index) {
            const auto& stamp = stamps[index];
            auto verdict = stamp ? verdicts->verdictOf(paths[index], *stamp) : std::nullopt;
            if (verdict)
                keep(paths[index], static_cast<size_t>(stamp->size), *verdict);
            else
                unknown.push_back(paths[index]);
        }
        toRead = &unknown;
    }
    if (!toRead->empty()) {
        const int64_t lookedAt = ChapterVerdicts::nowNs();
        auto judged = m_files.judgeHeads(*toRead, sniffedBytes, [](std::string_view head) { return isChapterMarkup(head); });
        for (size_t index = 0; index < toRead->size(); ++index) {
            if (!judged[index])
                continue;
            keep((*toRead)[index], static_cast<size_t>(judged[index]->stamp.size), judged[index]->verdict);
            if (verdicts)
                verdicts->remember((*toRead)[index], judged[index]->stamp, judged[index]->verdict, lookedAt);
        }
    }
    // Files the book no longer names, or that are gone, are not carried from opening to opening.
    if (verdicts)
        verdicts->dropUnused();
    if (verdicts && verdicts->changed()) {
        // Written after the first page's way, on a worker: a next opening that finds the old
        // file (or none) only reads those heads again.
        base::globalQueue().async([file = m_verdictsFile, verdicts = std::make_shared<const ChapterVerdicts>(std::move(*verdicts))] {
            verdicts->write(file);
        });
    }
}

bool EpubLoadState::opensAsMarkup(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    if (auto known = m_sniffed.find(path); known != m_sniffed.end() && known->second.markup)
        return *known->second.markup;
    size_t size = 0;
    auto head = m_files.head(path, sniffedBytes, &size);
    if (!head.ok())
        return true;
    m_sniffed.try_emplace(path, Sniffed { size, std::nullopt });
    return isChapterMarkup(head.value());
}

std::optional<std::string> EpubLoadState::problemOfBytes(std::string_view bytes) const
{
    // Looked through as the reader reads it: in UTF-8, whatever encoding it is written in, as
    // far as its binary bytes begin.
    std::optional<std::string> decoded;
    const std::string_view document = readableChapterText(bytes, decoded).document;
    if (chapterReadingGivenUp())
        throw ChapterReadingGivenUp();
    // A chapter of more elements than it may hold is refused when it is read, which says so.
    bool pastElements = false;
    if (!xhtmlWellFormednessProblem(document, budget.maxElementsPerChapter, &pastElements) || pastElements)
        return std::nullopt;
    // Said in the XML parser's words, as the chapter's reading would say it; a fault the
    // reader mends quietly is none.
    return xhtmlReadingProblem(document);
}

void EpubLoadState::tellNotWellFormed(const std::string& path, const std::string& problem)
{
    {
        // The chapter's reading may have come first (the look runs beside the measuring).
        std::lock_guard lock(m_mutex);
        if (!m_toldNotWellFormed.insert(path).second)
            return;
    }
    const std::string line = path + " is not well-formed XML (" + problem + "); read as HTML";
    std::fprintf(stderr, "epub: %s\n", line.c_str());
    lectoro::LectoroDebugLog::logWithType(1, "EpubBookLoader", line);
}

std::optional<std::string> EpubLoadState::wellFormednessProblem(const std::string& path)
{
    // A walk of the folder afresh (readBookFileInto keeps nothing), so no lock is held while
    // the file is read and scanned: the page shown never waits behind the look. A file grown
    // past the limit since its size was asked is refused here, as its reading refuses it.
    if (chapterReadingGivenUp())
        throw ChapterReadingGivenUp();
    // Read into memory nothing is written to first (a string would be zeroed, then filled),
    // its pages made present in one call: a long chapter's look is mostly its reading, and a
    // host may wait for the look before it closes the book.
    std::unique_ptr<char[]> bytes;
    auto read = readBookFileInto(folder, path, budget.maxFileBytes, [&bytes](size_t size) -> char* {
        bytes.reset(new (std::nothrow) char[std::max<size_t>(size, 1)]);
        if (bytes) {
            base::adviseHugePages(bytes.get(), size);
            base::prefaultPages(bytes.get(), size);
        }
        return bytes.get();
    });
    if (!read.ok())
        return std::nullopt;
    ++counters.filesLookedThrough;
    return problemOfBytes(std::string_view(bytes.get(), read.value()));
}

EpubLoadState::Parsed EpubLoadState::parseChapter(const std::string& path)
{
    // A chapter is read and parsed outside the state's lock: the page shown must not wait
    // behind the whole-book measuring's reads of other chapters (on a disk that has to seek,
    // tens of milliseconds). One thread parses a file; any other asking meanwhile waits for it.
    std::promise<Parsed> promise;
    std::shared_future<Parsed> parsed;
    std::shared_ptr<ChapterInSteps> steps;
    bool mine = false;
    {
        std::lock_guard lock(m_mutex);
        auto [found, isNew] = m_parsed.try_emplace(path);
        if (isNew) {
            found->second = promise.get_future().share();
            mine = true;
            // The steps stay the chapter's until it is read whole: the parts its reading
            // passes, and those from the file's head, go on answering meanwhile.
            if (auto begun = m_inSteps.find(path); begun != m_inSteps.end()) {
                steps = begun->second;
                steps->passing = true;
            }
        }
        parsed = found->second;
    }
    if (!mine) {
        try {
            return parsed.get();
        } catch (const ChapterReadingGivenUp&) {
            // The thread reading it gave up (its reader closed), not this one: read on from
            // where it stopped.
            if (chapterReadingGivenUp())
                throw;
            return parseChapter(path);
        }
    }
    const auto stepsDone = [&] {
        if (!steps)
            return;
        std::lock_guard lock(m_mutex);
        if (auto begun = m_inSteps.find(path); begun != m_inSteps.end() && begun->second == steps)
            m_inSteps.erase(begun);
    };
    try {
        auto whole = steps ? finishSteps(path, steps) : parseUnlocked(path);
        stepsDone();
        promise.set_value(std::move(whole));
    } catch (...) {
        // Nothing kept: the next to ask tries again; those waiting now hear what went wrong.
        {
            std::lock_guard lock(m_mutex);
            m_parsed.erase(path);
            if (steps)
                steps->passing = false;
            m_stepPassed.notify_all();
        }
        promise.set_exception(std::current_exception());
        throw;
    }
    return parsed.get();
}

size_t EpubLoadState::unparsedChapterBytes()
{
    std::lock_guard lock(m_mutex);
    size_t bytes = 0;
    for (const auto& [path, sniffed] : m_sniffed) {
        if (sniffed.markup == true && !m_parsed.contains(path))
            bytes += sniffed.size;
    }
    return bytes;
}

base::Result<std::string> EpubLoadState::readFile(const std::string& path)
{
    // Read outside the lock (BookFiles::read may be called from any thread), so a file's
    // size is charged to the budget first: however many threads read at once, a
    // book's files are refused before they cost memory. The charge is settled with the
    // bytes read.
    size_t charged = 0;
    {
        std::lock_guard lock(m_mutex);
        auto size = sizeLocked(path);
        if (size.ok() && size.value() <= budget.maxFileBytes) {
            size_t total = counters.bytesRead + size.value();
            if (total > budget.maxBytesRead)
                return makeBookError(BookError::TooLarge,
                    budgetExceededDescription("The book", total, "bytes read", budget.maxBytesRead, "maxBytesRead"));
            charged = size.value();
            counters.bytesRead = total;
        }
    }
    auto content = m_files.read(path, budget.maxFileBytes);
    std::lock_guard lock(m_mutex);
    counters.bytesRead -= charged;
    if (!content.ok())
        return content.error();
    size_t total = counters.bytesRead + content.value().size();
    if (total > budget.maxBytesRead)
        return makeBookError(BookError::TooLarge,
            budgetExceededDescription("The book", total, "bytes read", budget.maxBytesRead, "maxBytesRead"));
    counters.bytesRead = total;
    ++counters.filesRead;
    return content;
}

XhtmlPictureFile EpubLoadState::pictureAt(const std::string& named)
{
    XhtmlPictureFile file;
    auto fallback = m_pictureFallbacks.find(named);
    const std::string& bookPath = fallback == m_pictureFallbacks.end() ? named : fallback->second;
    // Its header only, by the one path rule: the pixels are decoded when its page is
    // shown, off the main thread.
    auto picture = media::probeStillImageInFolder(folder, bookPath);
    if (!picture.ok()) {
        const auto& error = picture.error();
        const bool nowhere = (error.domain == media::avFoundationErrorDomain && error.code == media::errorUnsafePath)
            || (error.domain == media::urlErrorDomain && error.code == media::urlErrorFileDoesNotExist);
        if (nowhere)
            return file;
    }
    file.folder = folder;
    file.name = bookPath;
    if (picture.ok()) {
        file.width = picture.value().width;
        file.height = picture.value().height;
        file.shapeOnly = picture.value().shapeOnly;
    }
    return file;
}

XhtmlPictureFile EpubLoadState::pictureNamed(const std::string& directory, std::string_view href, std::string* keptAs)
{
    if (media::isDataUrl(href)) {
        XhtmlPictureFile file;
        // The URL itself is its name: a fixed page's engine finds it again by it.
        if (keptAs)
            *keptAs = std::string(href);
        auto picture = media::readStillImageDataUrl(href);
        if (!picture.ok())
            return file;
        file.width = picture.value().width;
        file.height = picture.value().height;
        file.shapeOnly = picture.value().shapeOnly;
        file.data = std::make_shared<const std::string>(std::move(picture.value().bytes));
        return file;
    }
    auto resolved = resolveBookUrl(directory, href);
    if (!resolved)
        return {};
    if (keptAs)
        *keptAs = *resolved;
    return pictureAt(*resolved);
}

XhtmlResources EpubLoadState::resourcesOf(const std::string& chapterPath, lectoro::EPUBFixedPageSource* kept)
{
    XhtmlResources resources;
    std::string directory = directoryOf(chapterPath);
    resources.styleSheet = [this, directory, kept](std::string_view href) -> std::optional<std::string> {
        auto resolved = resolveBookPath(directory, href);
        if (!resolved)
            return std::nullopt;
        auto css = readFile(*resolved);
        if (!css.ok())
            return std::nullopt;
        if (kept)
            kept->styleSheets[*resolved] = css.value();
        return std::optional<std::string>(std::move(css.value()));
    };
    resources.picture = [this, directory, kept](std::string_view href) {
        std::string keptAs;
        auto file = pictureNamed(directory, href, &keptAs);
        if (kept && !keptAs.empty())
            keepPicture(*kept, keptAs, file);
        return file;
    };
    resources.link = [chapterPath, packageDirectory = packageDirectory](std::string_view href) {
        return resolveChapterLink(chapterPath, packageDirectory, href);
    };
    return resources;
}

void EpubLoadState::keepPicture(lectoro::EPUBFixedPageSource& kept, const std::string& bookPath, const XhtmlPictureFile& file)
{
    if (file.name.empty() && !file.data)
        return;
    lectoro::EPUBPicture picture;
    picture.folder = file.folder;
    picture.name = file.name;
    picture.data = file.data;
    picture.pixelWidth = file.width;
    picture.pixelHeight = file.height;
    // A drawing with only a shape is as wide as its column unless the page sizes it, as in
    // a flowing chapter.
    if (file.shapeOnly)
        picture.widthPercent = 100;
    kept.pictures[bookPath] = std::move(picture);
}

namespace {

// The files a style sheet names with url(…): backgrounds, as written.
std::vector<std::string> urlsInStyle(std::string_view css)
{
    std::vector<std::string> urls;
    for (size_t at = css.find("url("); at != std::string_view::npos; at = css.find("url(", at + 4)) {
        size_t end = css.find(')', at + 4);
        if (end == std::string_view::npos)
            break;
        std::string_view inside = css.substr(at + 4, end - at - 4);
        while (!inside.empty() && (inside.front() == ' ' || inside.front() == '"' || inside.front() == '\''))
            inside.remove_prefix(1);
        while (!inside.empty() && (inside.back() == ' ' || inside.back() == '"' || inside.back() == '\''))
            inside.remove_suffix(1);
        if (!inside.empty() && inside.substr(0, 5) != "data:")
            urls.emplace_back(inside);
    }
    return urls;
}

} // namespace

void EpubLoadState::keepBackgrounds(lectoro::EPUBFixedPageSource& kept)
{
    // The page's own style (its <style> and style attributes) names files from the chapter's
    // folder, a linked sheet from its own.
    constexpr size_t maxBackgrounds = 64;
    std::vector<std::pair<std::string, std::string>> named;
    for (auto& url : urlsInStyle(kept.document))
        named.emplace_back(kept.directory, std::move(url));
    for (const auto& [path, css] : kept.styleSheets) {
        for (auto& url : urlsInStyle(css))
            named.emplace_back(directoryOf(path), std::move(url));
    }
    for (const auto& [directory, href] : named) {
        if (kept.pictures.size() >= maxBackgrounds)
            break;
        auto resolved = resolveBookUrl(directory, href);
        if (resolved && !kept.pictures.contains(*resolved))
            keepPicture(kept, *resolved, pictureAt(*resolved));
    }
}

std::shared_ptr<EPUBChapterContent> EpubLoadState::contentOf(XhtmlText&& extracted)
{
    auto parsed = std::make_shared<EPUBChapterContent>();
    parsed->text = std::move(extracted.text);
    parsed->anchors = std::move(extracted.anchors);
    parsed->topLevelBlocks = extracted.topLevelBlocks;
    parsed->blockStarts = std::move(extracted.blockStarts);
    parsed->headings = std::move(extracted.headings);
    parsed->emphasis = std::move(extracted.emphasis);
    parsed->paragraphs = std::move(extracted.paragraphs);
    parsed->pictures = std::move(extracted.pictures);
    parsed->colors = std::move(extracted.colors);
    parsed->boxes = std::move(extracted.boxes);
    parsed->listMarkers = std::move(extracted.listMarkers);
    parsed->tables = std::move(extracted.tables);
    parsed->firstLines = std::move(extracted.firstLines);
    parsed->decorationLooks = std::move(extracted.decorationLooks);
    parsed->floats = std::move(extracted.floats);
    parsed->clears = std::move(extracted.clears);
    parsed->links = std::move(extracted.links);
    parsed->pageBackground = extracted.pageBackground;
    parsed->viewportWidth = extracted.viewportWidth;
    parsed->viewportHeight = extracted.viewportHeight;
    parsed->bodyMargin = extracted.bodyMargin;
    parsed->notWellFormed = std::move(extracted.notWellFormed);
    parsed->stylesLeftOut = std::move(extracted.stylesLeftOut);
    return parsed;
}

base::Result<std::string> EpubLoadState::chapterDocument(const std::string& path)
{
    // Refused alone, so the book round it still opens; a file that grows past the limit
    // after this look is still refused by the read, with the book's own error.
    {
        std::lock_guard lock(m_mutex);
        auto size = sizeLocked(path);
        if (size.ok() && size.value() > budget.maxFileBytes)
            return makeChapterLimitError(budgetExceededDescription(
                "The chapter " + path, size.value(), "bytes", budget.maxFileBytes, "maxFileBytes"));
    }
    auto content = readFile(path);
    if (!content.ok())
        return content.error();
    // Read once as UTF-8 markup (its encoding decoded, a NUL as U+FFFD), for its text
    // and for a fixed page's layout alike: the page engine takes the document as a C string,
    // and a NUL left in it would end the page there.
    std::optional<std::string> decoded;
    const ReadableChapter readable = readableChapterText(content.value(), decoded);
    // Its first bytes opened as markup when the book was read; a file that is binary from its
    // start (changed since) is no text, and shows nothing.
    if (!readable.opensAsMarkup) {
        // It stays in the reading order (the spine was read before its bytes were), as the
        // empty page it shows; the log says why it is empty.
        const std::string line = path + " is no text past its first bytes; shown as an empty page";
        std::fprintf(stderr, "epub: %s\n", line.c_str());
        lectoro::LectoroDebugLog::logWithType(1, "EpubBookLoader", line);
        return makeBookError(BookError::Malformed, "The chapter " + path + " is not a text document");
    }
    tellBytesProblem(path, readable);
    if (decoded)
        content.value() = std::string(readable.document);
    return content;
}

void EpubLoadState::tellBytesProblem(const std::string& path, const ReadableChapter& readable)
{
    std::string problem;
    if (const auto& leftOut = readable.binaryLeftOut; !leftOut.empty()) {
        // The first few stretches by where they lie, the rest counted.
        constexpr size_t stretchesSaid = 3;
        problem = "binary bytes";
        for (size_t index = 0; index < std::min(leftOut.size(), stretchesSaid); ++index) {
            const bool last = index + 1 == leftOut.size();
            problem += index == 0 ? " " : last ? " and " : ", ";
            problem += "from byte " + std::to_string(leftOut[index].from) + " to " + std::to_string(leftOut[index].to);
        }
        if (leftOut.size() > stretchesSaid)
            problem += " and " + std::to_string(leftOut.size() - stretchesSaid) + " more stretches";
        problem += " (control bytes together, as a picture's) left out; the markup after them shown";
    }
    if (readable.textEnds)
        problem += std::string(problem.empty() ? "" : "; ") + "binary bytes from byte " + std::to_string(*readable.textEnds)
            + " (control bytes together, as a picture's); shown as far as there, its last "
            + std::to_string(readable.textBytes - *readable.textEnds) + " bytes left out";
    if (readable.nuls > 0) {
        std::string nuls = std::to_string(readable.nuls) + (readable.nuls == 1 ? " NUL byte" : " NUL bytes");
        nuls += readable.nulsShown < readable.nuls ? "; shown as U+FFFD, a long run as one" : "; shown as U+FFFD";
        problem += problem.empty()              ? "holds " + nuls
            : readable.binaryLeftOut.empty() ? "; before them " + nuls
                                             : "; what is shown holds " + nuls;
    }
    if (problem.empty())
        return;
    {
        // Once a chapter, whichever reading (its first part, the whole, the measuring) comes
        // first.
        std::lock_guard lock(m_mutex);
        if (!m_toldBytesProblem.insert(path).second)
            return;
    }
    const std::string line = path + ": " + problem;
    std::fprintf(stderr, "epub: %s\n", line.c_str());
    lectoro::LectoroDebugLog::logWithType(1, "EpubBookLoader", line);
    if (tellChapterProblem)
        tellChapterProblem(path, problem, readable.textEnds.has_value() || !readable.binaryLeftOut.empty());
}

EpubLoadState::Parsed EpubLoadState::parseUnlocked(const std::string& path)
{
    auto document = chapterDocument(path);
    if (!document.ok())
        return document.error();
    // A page that may be laid out at its own size keeps its markup and what it names.
    auto kept = std::make_shared<lectoro::EPUBFixedPageSource>();
    XhtmlResources resources = resourcesOf(path, kept.get());
    resources.maxBlocks = budget.maxBlocksPerChapter;
    resources.maxElements = budget.maxElementsPerChapter;
    return wholeContent(
        path, extractXhtmlText(document.value(), resources), document.value(), std::move(kept));
}

EpubLoadState::Parsed EpubLoadState::wholeContent(const std::string& path, XhtmlText extracted,
    std::string& document, std::shared_ptr<lectoro::EPUBFixedPageSource> kept)
{
    bool toldAtLoad = false;
    if (extracted.readAsHtml) {
        // Whichever of this reading and the look through the book's chapters comes first
        // tells it.
        std::lock_guard lock(m_mutex);
        toldAtLoad = !m_toldNotWellFormed.insert(path).second;
    }
    if (extracted.readAsHtml && (!toldAtLoad || extracted.attributesLeftOut > 0)) {
        // Said once a chapter: a chapter file is parsed once while its book is open, and
        // one the book's look said is not said again.
        std::string line = toldAtLoad ? path + " read as HTML"
                                      : path + " is not well-formed XML (" + extracted.notWellFormed + "); read as HTML";
        if (extracted.attributesLeftOut > 0)
            line += "; " + std::to_string(extracted.attributesLeftOut) + " attributes past an element's first "
                + std::to_string(maxHtmlAttributes) + " left out";
        std::fprintf(stderr, "epub: %s\n", line.c_str());
        lectoro::LectoroDebugLog::logWithType(1, "EpubBookLoader", line);
    }
    {
        std::lock_guard lock(m_mutex);
        ++counters.chaptersParsed;
    }
    if (const auto& over = extracted.overBudget)
        return makeChapterLimitError(
            budgetExceededDescription("The chapter " + path, over->amount, over->unit, over->limit, over->limitName));
    if (extracted.topLevelBlocks > budget.maxBlocksPerChapter)
        return makeChapterLimitError(
            budgetExceededDescription("The chapter " + path, extracted.topLevelBlocks, "blocks",
                budget.maxBlocksPerChapter, "maxBlocksPerChapter"));
    auto parsed = contentOf(std::move(extracted));
    std::tie(parsed->viewportWidth, parsed->viewportHeight)
        = fixedPageSize({ parsed->viewportWidth, parsed->viewportHeight });
    if (parsed->viewportWidth != 0) {
        kept->document = std::move(document);
        kept->directory = directoryOf(path);
        keepBackgrounds(*kept);
        parsed->fixedSource = std::move(kept);
    }
    return std::shared_ptr<const EPUBChapterContent>(std::move(parsed));
}

} // namespace companion
