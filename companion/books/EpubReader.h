#pragma once

// The parts of the EPUB loader (EpubBookLoader.cpp: container, package, spine and chapters;
// EpubNavigation.cpp: contents, page list, landmarks and resources) share the reader of one
// book and a few XML helpers. Not for use outside companion/books.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/ChapterVerdicts.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/EpubLoadState.h"
#include "companion/books/MediaOverlay.h"

#include "platform/base/Error.h"
#include "platform/base/FreshMemory.h"
#include "platform/base/Value.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace companion::epub_detail {

using lectoro::EPUBChapterVO;
using lectoro::EPUBGuideVO;

struct ManifestItem {
    std::string id;
    // Relative to the book folder.
    std::string path;
    std::string mediaType;
    std::string properties;
    std::string mediaOverlay;
    // The item a reading system that cannot show this one shows instead.
    std::string fallback;
    bool remote = false;
    // Its href leads out of the book: kept so the book opens, never read.
    bool outside = false;
    // Neither on the web nor outside: a file of the book.
    bool local() const { return !remote && !outside; }
};

// What a reading system lays out as a chapter, by its media type: XHTML and SVG content
// documents. Anything else the spine names (a picture, JSON, XML) is never read as text; nor
// is a file that claims one of these types and is no markup (EpubLoadState::opensAsMarkup).
bool isContentDocument(std::string_view mediaType, std::string_view path);

base::Error malformed(const std::string& what);

pugi::xml_node child(const pugi::xml_node& node, std::string_view name);

std::vector<pugi::xml_node> children(const pugi::xml_node& node, std::string_view name);

void collectDescendants(const pugi::xml_node& node, std::string_view name, std::vector<pugi::xml_node>& into);

std::string nodeText(const pugi::xml_node& node);

// A contents label: its text, or where it has none (a picture as the label) its pictures'
// alternative texts.
std::string labelText(const pugi::xml_node& label);

bool hasToken(std::string_view list, std::string_view token);

base::Result<pugi::xml_document*> parseXml(pugi::xml_document& document, const std::string& content, const std::string& what);

// For the navigation documents, which a book can do without: unreadable is the same as absent.
bool loadOptionalXml(pugi::xml_document& document, EpubLoadState& state, const std::string& path);

class EpubReader {
public:
    EpubReader(std::string folder, const BookBudget& budget, const std::string& factsFolder = {})
        : m_folder(std::move(folder))
        , m_state(std::make_shared<EpubLoadState>(
              m_folder, budget, factsFolder.empty() ? std::string() : ChapterVerdicts::fileFor(factsFolder, m_folder)))
        , m_book(std::make_shared<EpubBook>(m_state))
    {
    }

    base::Result<std::shared_ptr<EpubBook>> read();

private:
    base::Result<std::string> packagePath();
    base::Result<void> readPackage(const std::string& packagePath);
    base::Result<void> readChapters();
    base::Result<void> readNavigation();
    void readNavDocument(const ManifestItem&);
    void readNcx(const ManifestItem&);
    void readResource(const std::string& navDirectory, const pugi::xml_node& anchor);
    // The narration of a chapter whose manifest item names a media overlay.
    base::Result<base::Value> narrationOf(const ManifestItem& chapter);
    // A clip file's length as a recording, probed once for the book.
    base::Result<double> recordingLength(const std::string& path);
    std::optional<std::string> packageRelative(const std::string& baseDirectory, const std::string& href) const;
    // Where a contents, page-list or landmark entry leads: packageRelative(), except that an
    // entry naming a spine item shown through its fallback leads to the fallback's document.
    std::optional<std::string> navigationTarget(const std::string& baseDirectory, const std::string& href) const;
    int64_t fileIndexOf(const std::string& packageRelativeHref) const;
    // Whether a link names a spine item left out of the reading order, which no chapter is.
    bool leadsToSkippedItem(const std::string& baseDirectory, const std::string& href) const;
    // The manifest id of the content document shown for a spine item: the item itself, or
    // the first content document along its fallback chain; absent when there is none.
    std::optional<std::string> contentDocumentFor(const std::string& id);
    // Each manifest picture of a type no reader draws that has a fallback chain reaching one
    // of a type drawn, by its path: that one's path (the chains walked once, cycles left).
    std::unordered_map<std::string, std::string> pictureFallbacks() const;
    void lookAtSpineFiles(const pugi::xml_node& spine, size_t maxSpineItems);
    void noteSkippedSpineItem(const std::string& id);
    // Logs and keeps one line about a spine item left out; `unsafe` when it leads out of the
    // book (or is on the web).
    void noteSkipped(std::string line, bool unsafe);
    // A line of the load's log, told at once.
    void tellLoadLine(std::string line, bool onStandardError);
    // The refusal of a book none of whose spine items can be shown.
    base::Error nothingToShow() const;
    // A content document by its media type whose bytes are markup; each file looked at once.
    bool showsAsChapter(const ManifestItem&);

    // The small records and texts of the read (manifest, chapters, contents) are cut from
    // memory asked for at once, sized by the package document once it is read; it ends last.
    std::optional<base::FreshHeapReserve> m_reserve;
    std::string m_folder;
    std::shared_ptr<EpubLoadState> m_state;
    std::shared_ptr<EpubBook> m_book;
    // Contents, page-list and landmark entries read, against the budget.
    size_t m_navigationEntries = 0;
    std::string m_packageDirectory;
    std::vector<ManifestItem> m_manifest;
    std::unordered_map<std::string, size_t> m_manifestIndex;
    struct SpineItem {
        std::string id;
        bool linear = true;
        lectoro::EPUBPageSpread spread = lectoro::EPUBPageSpread::Auto;
        // Its own rendition:layout, when it names one (0 reflowable, 1 pre-paginated).
        std::optional<int> layout;
        // Its place among all the spine's itemrefs, those left out too.
        size_t position = 0;
        // Its own rendition:spread and rendition:orientation values; empty for the package's.
        std::string spreads;
        std::string orientation;
    };
    std::vector<SpineItem> m_spine;
    // Spine items shown through a fallback: the item's path to the shown document's, both
    // relative to the book folder.
    std::unordered_map<std::string, std::string> m_shownInstead;
    // Content documents looked at so far, by path (a view of the manifest item's): whether
    // their bytes are markup.
    std::unordered_map<std::string_view, bool> m_markupFiles;
    // Spine items left out because they lead out of the book.
    size_t m_unsafeSkips = 0;
    // The files of the book (their paths from its folder) of spine items left out.
    std::unordered_set<std::string> m_skippedPaths;
    std::string m_ncxID;
    std::vector<EPUBGuideVO> m_packageGuide;
    // Overlays read so far, by overlay and chapter path: a chapter the spine names twice is
    // narrated by one reading.
    std::unordered_map<std::string, base::Result<base::Value>> m_narrations;
    std::unordered_map<std::string, base::Result<std::shared_ptr<const MediaOverlayDocument>>> m_overlays;
    std::unordered_map<std::string, base::Result<double>> m_recordings;
};

} // namespace companion::epub_detail
