#include "companion/books/EpubBookLoader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/EpubReader.h"
#include "companion/books/XhtmlDocument.h"
#include "companion/books/XmlTree.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "platform/base/Scripts.h"
#include "platform/base/Strings.h"
#include "platform/media/Asset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

namespace companion {

namespace epub_detail {

bool EpubReader::showsAsChapter(const ManifestItem& item)
{
    // Outside the book or on the web: never read; its fallback may be shown instead.
    if (!item.local() || !isContentDocument(item.mediaType, item.path))
        return false;
    auto [known, isNew] = m_markupFiles.try_emplace(item.path, true);
    if (isNew)
        known->second = m_state->opensAsMarkup(item.path);
    return known->second;
}

void EpubReader::lookAtSpineFiles(const pugi::xml_node& spine, size_t maxSpineItems)
{
    // The files the spine names that claim to be documents, each once: their first bytes
    // are read together, several at a time, for showsAsChapter() below.
    std::vector<std::string> paths;
    std::unordered_set<std::string_view> listed;
    for (auto itemref : children(spine, "itemref")) {
        if (paths.size() == maxSpineItems)
            break;
        auto found = m_manifestIndex.find(itemref.attribute("idref").value());
        if (found == m_manifestIndex.end())
            continue;
        const ManifestItem& item = m_manifest[found->second];
        if (item.local() && isContentDocument(item.mediaType, item.path) && !m_markupFiles.count(item.path)
            && listed.insert(item.path).second)
            paths.push_back(item.path);
    }
    if (paths.size() < 2)
        return;
    m_state->lookAtChapterFiles(paths);
}

std::optional<std::string> EpubReader::contentDocumentFor(const std::string& id)
{
    // Nearly every spine item is a chapter with no fallback: no chain to walk.
    if (auto found = m_manifestIndex.find(id); found == m_manifestIndex.end())
        return std::nullopt;
    else if (const ManifestItem& item = m_manifest[found->second]; item.fallback.empty())
        return showsAsChapter(item) ? std::optional<std::string>(id) : std::nullopt;
    std::unordered_set<std::string> seen;
    std::string current = id;
    // A scripted document is shown when nothing along its chain stands in for it: the reader
    // runs no book's scripts, so the fallback its package gives is what it would show.
    std::optional<std::string> scripted;
    while (seen.insert(current).second) {
        auto found = m_manifestIndex.find(current);
        if (found == m_manifestIndex.end())
            return scripted;
        const ManifestItem& item = m_manifest[found->second];
        if (showsAsChapter(item)) {
            if (item.fallback.empty() || !hasToken(item.properties, "scripted"))
                return current;
            if (!scripted)
                scripted = current;
        }
        if (item.fallback.empty())
            return scripted;
        current = item.fallback;
    }
    // A chain that comes back to an item it passed leads nowhere.
    return scripted;
}

namespace {

// The picture types every reading system draws.
bool isCorePictureType(std::string_view mediaType)
{
    return mediaType == "image/jpeg" || mediaType == "image/png" || mediaType == "image/gif" || mediaType == "image/webp"
        || mediaType == "image/svg+xml";
}

} // namespace

std::unordered_map<std::string, std::string> EpubReader::pictureFallbacks() const
{
    std::unordered_map<std::string, std::string> fallbacks;
    for (const ManifestItem& item : m_manifest) {
        if (!item.local() || item.fallback.empty() || isCorePictureType(item.mediaType) || isContentDocument(item.mediaType, item.path))
            continue;
        std::unordered_set<std::string_view> seen { item.id };
        for (auto next = m_manifestIndex.find(item.fallback); next != m_manifestIndex.end();) {
            const ManifestItem& candidate = m_manifest[next->second];
            if (!seen.insert(candidate.id).second)
                break;
            if (candidate.local() && isCorePictureType(candidate.mediaType)) {
                fallbacks.emplace(item.path, candidate.path);
                break;
            }
            next = m_manifestIndex.find(candidate.fallback);
        }
    }
    return fallbacks;
}

void EpubReader::noteSkippedSpineItem(const std::string& id)
{
    auto found = m_manifestIndex.find(id);
    if (found == m_manifestIndex.end()) {
        // A slip of the book's maker: the rest of the spine still reads.
        noteSkipped("the spine names " + base::validUtf8BySequence(id) + ", which the manifest lacks; left out of the reading order",
            false);
        return;
    }
    const ManifestItem& item = m_manifest[found->second];
    if (item.local())
        m_skippedPaths.insert(item.path);
    std::string line;
    if (item.outside) {
        line = "the spine item " + item.id + " (" + item.path + ") leads outside the book folder; left out of the reading order";
    } else if (item.remote) {
        line = "the spine item " + item.id + " (" + item.path + ") is on the web, not in the book; left out of the reading order";
    } else {
        const bool claimsText = isContentDocument(item.mediaType, item.path);
        const std::string href = relativeTo(m_packageDirectory, item.path);
        line = href + " (" + (item.mediaType.empty() ? "no media type" : item.mediaType)
            + (claimsText ? ", but its bytes are no markup" : "")
            + ") is no document a reader shows and has no fallback that is; left out of the reading order";
        // A chapter by its name and type that is left out for what its bytes hold is a chapter
        // the host should hear of, as it hears of one refused when it is read.
        if (claimsText)
            m_book->noteChapterProblem({ href,
                "its bytes are no markup (another kind of file, or control bytes such as NUL throughout); "
                "left out of "
                "the reading order" });
    }
    noteSkipped(std::move(line), !item.local());
}

void EpubReader::noteSkipped(std::string line, bool unsafe)
{
    tellLoadLine(line, true);
    m_unsafeSkips += unsafe ? 1 : 0;
    m_book->noteSkippedSpineItem(std::move(line));
}

void EpubReader::tellLoadLine(std::string line, bool onStandardError)
{
    if (onStandardError)
        std::fprintf(stderr, "epub: %s\n", line.c_str());
    // Where the host reads the reader's own account of what it left out.
    lectoro::LectoroDebugLog::logWithType(1, "EpubBookLoader", line);
}

base::Error EpubReader::nothingToShow() const
{
    const auto& skipped = m_book->skippedSpineItems();
    if (skipped.empty())
        return malformed("the spine is empty");
    // Every item was left out: the first reason tells the reader why; a book made only of
    // items leading out of its folder is the hostile one.
    if (m_unsafeSkips == skipped.size())
        return makeBookError(BookError::UnsafePath, "Every spine item of the book lies outside the book folder: " + skipped.front());
    return malformed("no spine item is a document a reader can show (" + skipped.front() + ")");
}

base::Result<std::string> EpubReader::packagePath()
{
    auto container = m_state->readFile(epubContainerPath);
    if (!container.ok())
        return container.error();
    pugi::xml_document document;
    auto parsed = parseXml(document, container.value(), "META-INF/container.xml");
    if (!parsed.ok())
        return parsed.error();
    std::vector<pugi::xml_node> rootfiles;
    collectDescendants(document, "rootfile", rootfiles);
    for (const auto& rootfile : rootfiles) {
        std::string mediaType = rootfile.attribute("media-type").value();
        if (!mediaType.empty() && mediaType != "application/oebps-package+xml")
            continue;
        std::string fullPath = rootfile.attribute("full-path").value();
        auto resolved = resolveBookPath("", fullPath);
        if (!resolved)
            return makeBookError(BookError::UnsafePath, "The package path " + fullPath + " leaves the book folder");
        return *resolved;
    }
    return malformed("META-INF/container.xml names no package document");
}

namespace {

// An href's path and fragment, both views of it.
std::pair<std::string_view, std::string_view> hrefPathAndFragment(std::string_view href)
{
    const size_t hash = href.find('#');
    if (hash == std::string_view::npos)
        return { href, {} };
    return { href.substr(0, hash), href.substr(hash + 1) };
}

} // namespace

std::optional<std::string> EpubReader::packageRelative(const std::string& baseDirectory, const std::string& href) const
{
    const auto [path, fragment] = hrefPathAndFragment(href);
    auto resolved = resolveBookPath(baseDirectory, path);
    if (!resolved)
        return std::nullopt;
    std::string relative = relativeTo(m_packageDirectory, *resolved);
    if (!fragment.empty())
        relative.append(1, '#').append(fragment);
    return relative;
}

std::optional<std::string> EpubReader::navigationTarget(const std::string& baseDirectory, const std::string& href) const
{
    if (!m_shownInstead.empty()) {
        // A fragment of a picture or a data file means nothing in the document shown for it.
        if (auto resolved = resolveBookPath(baseDirectory, hrefPathAndFragment(href).first)) {
            if (auto shown = m_shownInstead.find(*resolved); shown != m_shownInstead.end())
                return relativeTo(m_packageDirectory, shown->second);
        }
    }
    return packageRelative(baseDirectory, href);
}

int64_t EpubReader::fileIndexOf(const std::string& packageRelativeHref) const
{
    auto chapter = m_book->chapterForHref(packageRelativeHref);
    return chapter ? chapter->fileIndex : -1;
}

namespace {

// What a read makes per byte of its package document: a manifest item and its spine entry
// (about a hundred bytes) become a chapter's records, paths and contents entry.
constexpr size_t epubReserveScale = 20;

} // namespace

base::Result<void> EpubReader::readPackage(const std::string& packagePath)
{
    auto content = m_state->readFile(packagePath);
    if (!content.ok())
        return content.error();
    m_reserve.emplace(content.value().size() * epubReserveScale);
    pugi::xml_document document;
    auto parsed = parseXml(document, content.value(), "the package document");
    if (!parsed.ok())
        return parsed.error();
    auto package = document.document_element();
    if (xmlLocalName(package.name()) != "package")
        return malformed("the package document has no <package>");
    m_packageDirectory = directoryOf(packagePath);
    m_state->packageDirectory = m_packageDirectory;
    m_book->rootPath = absoluteBookPath(m_book->absolutePath, m_packageDirectory);

    // Metadata.
    auto metadata = child(package, "metadata");
    std::string uniqueID = package.attribute("unique-identifier").value();
    std::string coverID;
    for (auto entry : metadata.children()) {
        if (entry.type() != pugi::node_element)
            continue;
        auto name = xmlLocalName(entry.name());
        if (name == "title" && m_book->meta.title.empty())
            m_book->meta.title = nodeText(entry);
        else if (name == "identifier" && (m_book->meta.identifier.empty() || uniqueID == entry.attribute("id").value()))
            m_book->meta.identifier = nodeText(entry);
        else if (name == "language" && m_book->meta.language.empty())
            m_book->meta.language = nodeText(entry);
        else if (name == "creator" && m_book->meta.creator.empty())
            m_book->meta.creator = nodeText(entry);
        else if (name == "publisher" && m_book->meta.publisher.empty())
            m_book->meta.publisher = nodeText(entry);
        else if (name == "meta") {
            std::string property = entry.attribute("property").value();
            if (property == "rendition:layout")
                m_book->meta.layout = nodeText(entry) == "pre-paginated" ? 1 : 0;
            else if (property == "rendition:spread")
                m_book->meta.spread = nodeText(entry);
            else if (property == "rendition:orientation")
                m_book->meta.orientation = nodeText(entry);
            else if (property == "rendition:viewport" && m_state->packageViewport.first == 0)
                m_state->packageViewport = viewportOfMeta(nodeText(entry));
            if (std::string(entry.attribute("name").value()) == "cover")
                coverID = entry.attribute("content").value();
        }
    }

    // Manifest: every local path must stay in the book folder.
    const auto manifestItems = children(child(package, "manifest"), "item");
    m_manifest.reserve(manifestItems.size());
    m_manifestIndex.reserve(manifestItems.size());
    for (auto item : manifestItems) {
        ManifestItem entry;
        entry.id = item.attribute("id").value();
        std::string href = item.attribute("href").value();
        entry.mediaType = item.attribute("media-type").value();
        entry.properties = item.attribute("properties").value();
        entry.mediaOverlay = item.attribute("media-overlay").value();
        entry.fallback = item.attribute("fallback").value();
        if (entry.id.empty() || href.empty())
            return malformed("a manifest item lacks its id or href");
        if (base::hasPrefix(href, "http://") || base::hasPrefix(href, "https://")) {
            entry.remote = true;
            entry.path = href;
        } else {
            // One item leading out of the book (a picture, say) is left out alone; a chapter
            // that does is refused with the spine below.
            auto resolved = resolveBookPath(m_packageDirectory, href);
            entry.outside = !resolved;
            entry.path = resolved.value_or(href);
        }
        if (hasToken(entry.properties, "cover-image"))
            coverID = entry.id;
        m_manifestIndex[entry.id] = m_manifest.size();
        m_manifest.push_back(std::move(entry));
    }
    auto fallbacks = pictureFallbacks();
    if (auto cover = m_manifestIndex.find(coverID); cover != m_manifestIndex.end() && m_manifest[cover->second].local()) {
        // A cover of a type no reader draws shows as its fallback does.
        const std::string& path = m_manifest[cover->second].path;
        const auto shown = fallbacks.find(path);
        m_book->coverImageName = relativeTo(m_packageDirectory, shown == fallbacks.end() ? path : shown->second);
    }
    m_state->setPictureFallbacks(std::move(fallbacks));

    auto spine = child(package, "spine");
    m_ncxID = spine.attribute("toc").value();
    // A spine that names no direction turns the way its language is written.
    const std::string_view progression = spine.attribute("page-progression-direction").value();
    m_book->setRightToLeft(progression == "rtl"
        || ((progression.empty() || progression == "default") && base::isRightToLeftLanguage(m_book->meta.language)));
    const size_t maxSpineItems = m_state->budget.maxSpineItems;
    lookAtSpineFiles(spine, maxSpineItems);
    // Every itemref counts in a position's spine step, the ones left out too.
    size_t spinePosition = 0;
    for (auto itemref : children(spine, "itemref")) {
        const size_t position = spinePosition++;
        if (m_spine.size() == maxSpineItems) {
            size_t count = children(spine, "itemref").size();
            return makeBookError(BookError::TooLarge,
                budgetExceededDescription("The spine", count, "items", maxSpineItems, "maxSpineItems"));
        }
        std::string idref = itemref.attribute("idref").value();
        if (!m_manifestIndex.count(idref)) {
            noteSkippedSpineItem(idref);
            continue;
        }
        bool linear = std::string_view(itemref.attribute("linear").value()) != "no";
        // Most itemrefs name no properties: none of the look-ups below can then match.
        const std::string_view properties = itemref.attribute("properties").value();
        SpineItem entry { {}, linear, lectoro::EPUBPageSpread::Auto, std::nullopt, position, {}, {} };
        if (!properties.empty()) {
            if (hasToken(properties, "page-spread-left") || hasToken(properties, "rendition:page-spread-left"))
                entry.spread = lectoro::EPUBPageSpread::Left;
            else if (hasToken(properties, "page-spread-right") || hasToken(properties, "rendition:page-spread-right"))
                entry.spread = lectoro::EPUBPageSpread::Right;
            else if (hasToken(properties, "rendition:page-spread-center") || hasToken(properties, "page-spread-center"))
                entry.spread = lectoro::EPUBPageSpread::Center;
            if (hasToken(properties, "rendition:layout-pre-paginated"))
                entry.layout = 1;
            else if (hasToken(properties, "rendition:layout-reflowable"))
                entry.layout = 0;
            for (std::string_view value : { "none", "landscape", "portrait", "both", "auto" }) {
                if (hasToken(properties, "rendition:spread-" + std::string(value)))
                    entry.spreads = value;
            }
            for (std::string_view value : { "landscape", "portrait", "auto" }) {
                if (hasToken(properties, "rendition:orientation-" + std::string(value)))
                    entry.orientation = value;
            }
        }
        if (auto shown = contentDocumentFor(idref)) {
            if (*shown != idref)
                m_shownInstead.emplace(m_manifest[m_manifestIndex[idref]].path, m_manifest[m_manifestIndex[*shown]].path);
            entry.id = *shown;
            m_spine.push_back(std::move(entry));
        } else
            noteSkippedSpineItem(idref);
    }
    if (m_spine.empty())
        return nothingToShow();

    for (auto reference : children(child(package, "guide"), "reference")) {
        auto href = navigationTarget(m_packageDirectory, reference.attribute("href").value());
        if (href)
            m_packageGuide.push_back({ *href, reference.attribute("type").value(), reference.attribute("title").value() });
    }
    return {};
}

base::Result<void> EpubReader::readChapters()
{
    // Every chapter file is checked now (present, inside the book, within the budget) and
    // parsed later, when first asked for; a file named many times counts once. One that is
    // missing or leads out of the book is left out with a line in the log; a book past its
    // budget is refused.
    // Views of the manifest's paths, which stay put while the book is read.
    std::unordered_set<std::string_view> distinct;
    distinct.reserve(m_spine.size());
    size_t total = m_state->counters.bytesRead;
    const auto& budget = m_state->budget;
    // Each chapter file is looked through once for markup that is no XML, so that the book
    // can say which chapters will be read as HTML, as far as this many bytes: past them a
    // book of thousands of chapters would keep its host waiting, and the rest are said as
    // the measuring in the background parses them. The look runs after the book is handed
    // back (EpubBook::lookThroughInBackground): before the first page it cost every file's
    // reading and scan, a chapter of megabytes whole for its first screen.
    constexpr size_t wellFormednessBytes = 16u * 1024u * 1024u;
    size_t lookedThrough = 0;
    std::vector<std::string> lookedThroughPaths;
    std::vector<std::string> lookedThroughChapters;
    // Bytes a chapter's reading does not show as written (NULs, binary bytes after its
    // markup) are said on the book whichever reading meets them first; a chapter shown only
    // in part is said so over its being read as HTML.
    m_state->tellChapterProblem = [book = std::weak_ptr<EpubBook>(m_book), directory = m_packageDirectory](
                                      const std::string& path, const std::string& problem, bool partLeftOut) {
        if (auto owner = book.lock())
            owner->noteChapterProblem({ relativeTo(directory, path), problem }, partLeftOut);
    };
    for (const auto& spineItem : m_spine) {
        const auto& item = m_manifest[m_manifestIndex[spineItem.id]];
        bool lookThrough = false;
        if (distinct.insert(item.path).second) {
            auto size = m_state->fileSize(item.path);
            if (!size.ok() && size.error().domain == bookErrorDomain && size.error().code == static_cast<int64_t>(BookError::UnsafePath)) {
                // A link on its way out of the book: the item alone is left out.
                distinct.erase(item.path);
                m_skippedPaths.insert(item.path);
                noteSkipped("the spine item " + item.id + " (" + item.path + ") is linked outside the book folder; left out of the reading order", true);
                continue;
            }
            if (!size.ok() && size.error().domain == bookErrorDomain && size.error().code == static_cast<int64_t>(BookError::Malformed)) {
                // A file the book forgot (or a folder where it names one): the rest still reads,
                // as it does past an item that is no document.
                distinct.erase(item.path);
                m_skippedPaths.insert(item.path);
                noteSkipped("the spine item " + item.id + " (" + item.path + ") cannot be read: "
                        + size.error().localizedDescription() + "; left out of the reading order",
                    false);
                continue;
            }
            if (!size.ok())
                return size.error();
            // A chapter file past its own limit is never read: it stays in the reading order as
            // the empty page its refusal shows (said when it is parsed), as one past its blocks
            // does, and costs the book's budget nothing.
            const bool overItsLimit = size.value() > budget.maxFileBytes;
            if (!overItsLimit)
                total += size.value();
            if (total > budget.maxBytesRead)
                return makeBookError(BookError::TooLarge,
                    budgetExceededDescription(
                        "The book", total, "bytes to read", budget.maxBytesRead, "maxBytesRead"));
            lookThrough = !overItsLimit && lookedThrough + size.value() <= wellFormednessBytes
                && (item.mediaType == "application/xhtml+xml" || item.mediaType == "text/html");
            if (lookThrough)
                lookedThrough += size.value();
        }
        auto chapter = std::make_shared<EPUBChapterVO>();
        chapter->fileIndex = static_cast<int64_t>(m_book->chapters.size());
        chapter->spinePosition = spineItem.position;
        chapter->idref = item.id;
        chapter->href = relativeTo(m_packageDirectory, item.path);
        chapter->absolutePath = absoluteBookPath(m_book->absolutePath, item.path);
        chapter->mediaType = item.mediaType;
        chapter->linear = spineItem.linear;
        chapter->pageSpread = spineItem.spread;
        chapter->layout = spineItem.layout.value_or(m_book->meta.layout);
        chapter->spread = spineItem.spreads.empty() ? m_book->meta.spread : spineItem.spreads;
        chapter->orientation = spineItem.orientation.empty() ? m_book->meta.orientation : spineItem.orientation;
        if (!item.mediaOverlay.empty()) {
            // A chapter is narrated only when its whole overlay can be played.
            auto narration = narrationOf(item);
            if (narration.ok()) {
                chapter->audioSyncArray = narration.value();
                chapter->isAudioSyncSupported = true;
            } else {
                m_book->noteOverlayProblem(chapter->href + ": " + narration.error().localizedDescription());
                tellLoadLine("the chapter " + chapter->href + " is not narrated: " + narration.error().localizedDescription(),
                    false);
            }
        }
        if (lookThrough) {
            lookedThroughPaths.push_back(item.path);
            lookedThroughChapters.push_back(chapter->href);
        }
        // A chapter shown otherwise than written is said on the book, where its host finds it.
        chapter->setContentLoader([state = m_state, path = item.path, href = chapter->href,
                                      book = std::weak_ptr<EpubBook>(m_book)] {
            auto parsed = state->parseChapter(path);
            if (parsed.ok() && parsed.value() && !parsed.value()->notWellFormed.empty()) {
                if (auto owner = book.lock())
                    owner->noteChapterProblem({ href, "not well-formed XML (" + parsed.value()->notWellFormed + "); read as HTML" });
            }
            if (parsed.ok() && parsed.value() && !parsed.value()->stylesLeftOut.empty()) {
                if (auto owner = book.lock())
                    owner->noteChapterProblem({ href, parsed.value()->stylesLeftOut });
            }
            // A chapter refused when it is read (past a limit, no text past its first bytes)
            // shows as an empty page: why is said.
            if (!parsed.ok()) {
                if (auto owner = book.lock())
                    owner->noteChapterProblem({ href, parsed.error().localizedDescription() }, true);
            }
            return parsed;
        });
        // A flowing chapter's first pages are cut from its first part, the rest read after.
        if (!chapter->isFixedLayout())
            chapter->setPartLoader([state = m_state, path = item.path](size_t textBytes) {
                return state->parseChapterAsFarAs(path, textBytes);
            });
        m_book->isAudioSyncSupported = m_book->isAudioSyncSupported || chapter->isAudioSyncSupported;
        m_book->chapters.push_back(std::move(chapter));
    }
    // What the look finds is listed here, after the items left out and before what the first
    // chapter's reading finds, as when the look was made before the first page.
    m_book->beginLookThrough(std::move(lookedThroughPaths), std::move(lookedThroughChapters));
    if (m_book->chapters.empty())
        return nothingToShow();
    // The reader reads a book one way: flowing (positions, the reader's font settings) as
    // soon as one chapter flows, the fixed ones each a page of its own within it.
    const bool allFixed = std::all_of(m_book->chapters.begin(), m_book->chapters.end(),
        [](const auto& chapter) { return chapter->isFixedLayout(); });
    m_book->meta.layout = allFixed ? 1 : 0;
    // The first chapter is what a reader shows first: parsed now, so a book past a limit of
    // its own, or which has nothing else to show, fails to open. An opening that cannot be
    // shown (a missing file, bytes that turn out to be no text past their first ones, a
    // chapter past its own blocks or elements) shows as an empty page, as such a chapter does
    // anywhere else in the book: the chapters after it are still there to read.
    // Its first part tells as much: a chapter read in part is one the reading shows (its
    // limits are known before a part is answered), and the rest waits for its pages. About
    // what a first page asks for, so a chapter of ordinary length is read whole here.
    constexpr size_t openingPartBytes = 32 * 1024;
    const auto& first = m_book->chapters.front();
    first->contentAsFarAs(openingPartBytes);
    if (auto error = first->contentError(); error
        && ((error->code != static_cast<int64_t>(BookError::Malformed) && !isChapterLimitError(*error))
            || m_book->chapters.size() == 1))
        return *error;
    return {};
}

base::Result<base::Value> EpubReader::narrationOf(const ManifestItem& chapter)
{
    auto overlay = m_manifestIndex.find(chapter.mediaOverlay);
    if (overlay == m_manifestIndex.end() || !m_manifest[overlay->second].local())
        return malformed("the media overlay " + chapter.mediaOverlay + " of " + chapter.id + " is not in the book");
    const std::string& overlayPath = m_manifest[overlay->second].path;
    const std::string key = overlayPath + "\n" + chapter.path;
    if (auto known = m_narrations.find(key); known != m_narrations.end())
        return known->second;
    MediaOverlayFiles files;
    files.read = [state = m_state](const std::string& path) { return state->readFile(path); };
    files.size = [state = m_state](const std::string& path) { return state->fileSize(path); };
    files.recording = [this](const std::string& path) { return recordingLength(path); };
    files.fragmentIds = [state = m_state](const std::string& path) -> std::optional<std::unordered_set<std::string>> {
        auto markup = state->readFile(path);
        if (!markup.ok())
            return std::nullopt;
        return fragmentIdsOf(markup.value());
    };
    // Read and parsed once for the book, however many chapters it narrates.
    auto document = m_overlays.find(overlayPath);
    if (document == m_overlays.end())
        document = m_overlays.emplace(overlayPath, MediaOverlayDocument::read(overlayPath, files, m_state->budget)).first;
    auto narration = document->second.ok() ? document->second.value()->narrationFor(chapter.path, files)
                                            : base::Result<base::Value>(document->second.error());
    m_narrations.emplace(key, narration);
    return narration;
}

base::Result<double> EpubReader::recordingLength(const std::string& path)
{
    if (auto known = m_recordings.find(path); known != m_recordings.end())
        return known->second;
    // Probed as the player will open it: within the book's folder, a file with a sound track.
    media::AssetLoadOptions options;
    options.root = m_folder;
    auto asset = media::Asset::load(m_folder + "/" + path, options);
    base::Result<double> length = [&]() -> base::Result<double> {
        if (!asset.ok())
            return asset.error();
        if (asset->tracksWithMediaType(media::MediaType::Audio).empty())
            return makeBookError(BookError::Malformed, "it has no sound");
        return asset->duration;
    }();
    m_recordings.emplace(path, length);
    return length;
}

base::Result<std::shared_ptr<EpubBook>> EpubReader::read()
{
    m_book->path = m_folder;
    m_book->absolutePath = std::filesystem::absolute(m_folder).lexically_normal().string();
    auto package = packagePath();
    if (!package.ok())
        return package.error();
    if (auto result = readPackage(package.value()); !result.ok())
        return result.error();
    if (auto result = readChapters(); !result.ok())
        return result.error();
    if (auto result = readNavigation(); !result.ok())
        return result.error();
    m_book->title = m_book->meta.title;
    m_book->bookID = m_book->meta.identifier;
    m_book->isLectoroEpubThumbnailSupported = m_book->isFixedLayout();
    m_book->lookThroughInBackground();
    return m_book;
}

} // namespace epub_detail

base::Result<std::shared_ptr<EpubBook>> loadEpubBook(const std::string& bookFolder, const BookBudget& budget,
    const std::string& factsFolder)
{
    if (auto refusal = bookFolderRefusal(bookFolder))
        return *refusal;
    return epub_detail::EpubReader(bookFolder, budget, factsFolder).read();
}

} // namespace companion
