#include "companion/books/PageBookLoader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/PageBookMarkups.h"
#include "companion/books/XmlTree.h"
#include "companion/books/XmlTreeMemory.h"

#include "platform/base/FreshMemory.h"
#include "platform/base/Strings.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace companion {

using namespace lectoro;

namespace {

base::Error malformed(const std::string& what)
{
    return makeBookError(BookError::Malformed, "The page book descriptor is malformed: " + what);
}

// Attribute text, trimmed.
std::string text(const pugi::xml_node& node, const char* name, const char* fallback = "")
{
    auto attribute = node.attribute(name);
    return attribute ? base::trimWhitespace(attribute.value()) : std::string(fallback);
}

bool flag(const pugi::xml_node& node, const char* name, bool fallback = false)
{
    auto attribute = node.attribute(name);
    return attribute ? base::boolValue(attribute.value()) : fallback;
}

double number(const pugi::xml_node& node, const char* name, double fallback = 0)
{
    auto attribute = node.attribute(name);
    return attribute ? base::doubleValue(attribute.value()) : fallback;
}

// The page's text layer: its text (headings and paragraphs in order) and, when the book
// places it, where it lies on the page image. `<h1>`…`<h6>` mark headings, `<br/>` ends a
// paragraph. Numbers a hostile book gives are kept within the page.
void readTextLayer(const pugi::xml_node& node, lectoro::PXPageVO& page)
{
    std::vector<lectoro::EPUBHeading> headings;
    // The text before the first child element is kept on the element itself (see the parse):
    // for most pages that is all of it, written straight into the record.
    std::string& text = page.text;
    text = std::string(node.value());
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
            continue;
        }
        if (child.type() != pugi::node_element)
            continue;
        std::string_view name = child.name();
        if (name == "br") {
            text += '\n';
            continue;
        }
        size_t start = text.size();
        text += child.child_value();
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' && text.size() > start)
            headings.push_back({ start, text.size(), name[1] - '0' });
    }
    bool placed = false;
    for (auto attribute = node.first_attribute(); attribute && !placed; attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        placed = std::strcmp(name, "size") == 0 || std::strcmp(name, "left") == 0 || std::strcmp(name, "top") == 0;
    }
    if (!placed && headings.empty())
        return;
    auto within = [](double value, double low, double high) { return std::isfinite(value) ? std::clamp(value, low, high) : low; };
    lectoro::PXTextLayer layer;
    layer.fontSize = within(number(node, "size", 18), 4, 200);
    layer.lineHeight = within(number(node, "lineHeight", std::ceil(layer.fontSize * 1.25)), layer.fontSize, layer.fontSize * 4);
    const ui::Size& size = page.size;
    layer.margins.left = within(number(node, "left", 40), 0, size.width / 2 - 1);
    layer.margins.right = within(number(node, "right", 40), 0, size.width / 2 - 1);
    layer.margins.top = within(number(node, "top", 60), 0, size.height - 1);
    layer.margins.bottom = within(number(node, "bottom", 40), 0, size.height - 1);
    layer.headings = std::move(headings);
    page.textLayer = std::move(layer);
}

// A strictly decimal attribute; absent or anything else is an error the caller reports.
std::optional<int64_t> identifier(const pugi::xml_attribute& attribute)
{
    if (!attribute)
        return std::nullopt;
    auto decimal = [](std::string_view value) -> std::optional<int64_t> {
        if (value.empty() || value.size() > 18)
            return std::nullopt;
        int64_t number = 0;
        for (char c : value) {
            if (c < '0' || c > '9')
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        return number;
    };
    // Digits alone have nothing to trim (every page has an id: no copy for them).
    std::string_view raw = attribute.value();
    if (auto number = decimal(raw))
        return number;
    return decimal(base::trimWhitespace(raw));
}

std::optional<int64_t> identifier(const pugi::xml_node& node, const char* name)
{
    return identifier(node.attribute(name));
}

// The attributes of a <page>, found in one pass over them (a book has thousands of pages);
// the first of a name counts, as node.attribute(name) would find it.
struct PageAttributes {
    pugi::xml_attribute id, display, width, height, src, thumbnail;

    explicit PageAttributes(const pugi::xml_node& page)
    {
        for (auto attribute = page.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            if (auto* slot = slotFor(attribute.name()); slot && !*slot)
                *slot = attribute;
        }
    }

    // By the name's first letter: every page has several attributes.
    pugi::xml_attribute* slotFor(const char* name)
    {
        switch (name[0]) {
        case 'i':
            return std::strcmp(name, "id") == 0 ? &id : nullptr;
        case 's':
            return std::strcmp(name, "src") == 0 ? &src : nullptr;
        case 'w':
            return std::strcmp(name, "width") == 0 ? &width : nullptr;
        case 'h':
            return std::strcmp(name, "height") == 0 ? &height : nullptr;
        case 'd':
            return std::strcmp(name, "display") == 0 ? &display : nullptr;
        case 't':
            return std::strcmp(name, "thumbnail") == 0 ? &thumbnail : nullptr;
        default:
            return nullptr;
        }
    }

    static std::string trimmed(const pugi::xml_attribute& attribute)
    {
        return attribute ? base::trimWhitespace(attribute.value()) : std::string();
    }
    static double number(const pugi::xml_attribute& attribute, double fallback)
    {
        return attribute ? base::doubleValue(attribute.value()) : fallback;
    }
};

// Whether an element's name is `want`, compared here rather than in the library: a book's
// thousands of pages ask it several times each.
template <size_t size>
bool isNamed(const char* name, const char (&want)[size])
{
    for (size_t index = 0; index < size; ++index) {
        if (name[index] != want[index])
            return false;
    }
    return true;
}

bool isPage(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element && isNamed(node.name(), "page");
}

// Book-relative resolution of a path named in the descriptor; empty for none or for one that
// cannot lie in the book. The file itself is opened later through the one path rule.
std::string bookPath(const std::string& value)
{
    return value.empty() ? std::string() : resolveBookPath("", value).value_or(std::string());
}

base::Value contentsNode(const pugi::xml_node& node, size_t depth)
{
    base::Value::List subnodes;
    if (depth + 1 < maxContentsDepth) {
        for (auto child : node.children("node"))
            subnodes.push_back(contentsNode(child, depth + 1));
    }
    auto pageID = identifier(node, "pageID");
    return base::Value::Dictionary {
        { "title", text(node, "title") },
        { "src", text(node, "src") },
        { "pageID", pageID ? base::Value(*pageID) : base::Value() },
        { "subnodes", std::move(subnodes) },
    };
}

base::Result<std::shared_ptr<PXLinkVO>> readLink(const pugi::xml_node& node, const PXPageVO& page)
{
    auto linkID = identifier(node, "id");
    if (!linkID)
        return malformed("a link of page " + std::to_string(page.pageID) + " has no numeric id");
    auto link = std::make_shared<PXLinkVO>();
    link->linkID = *linkID;
    link->linkType = static_cast<int32_t>(base::intValue(text(node, "type")));
    link->pageID = std::to_string(page.pageID);
    link->xCoordinate = text(node, "x", "0");
    link->yCoordinate = text(node, "y", "0");
    link->transformedRect = ui::Rect(number(node, "x"), number(node, "y"), number(node, "width"), number(node, "height"));
    link->boxTansformedRect = node.attribute("boxX")
        ? ui::Rect(number(node, "boxX"), number(node, "boxY"), number(node, "boxWidth"), number(node, "boxHeight"))
        : link->transformedRect;
    link->pageRect = link->transformedRect;
    link->boxPageRect = link->boxTansformedRect;
    link->isMultiLinkMember = flag(node, "multiLinkMember");
    link->isInLine = flag(node, "inline");
    link->isVisible = flag(node, "visible", true);
    link->isExternal = flag(node, "external");
    link->isDisplayUnderTOR = flag(node, "displayUnderTOR");
    link->iconURL = text(node, "iconURL");
    link->properties = node.child("properties").text().get();
    link->toolTip = text(node, "tooltip");
    link->url = text(node, "url");
    link->type = text(node, "resourceType");
    link->folioNumber = text(node, "folioNumber", page.displayNum.c_str());
    link->isPlaybackground = flag(node, "playBackground");
    link->answer = text(node, "answer");
    link->isInstantFeedback = flag(node, "instantFeedback");
    link->isCaseSenstive = flag(node, "caseSensitive");
    link->isMathKeyboardEnabled = flag(node, "mathKeyboard");
    link->checkIs3dView = flag(node, "model3d");
    base::Value::List sync;
    for (auto word : node.child("audioSync").children("word")) {
        sync.emplace_back(base::Value::Dictionary {
            { "text", text(word, "text") },
            { "start", number(word, "start") },
            { "end", number(word, "end") },
        });
    }
    link->audioSync = std::move(sync);
    // A link naming a place outside the book is kept: opening it is refused by the one path
    // rule and says the resource is not found, and the rest of the book opens.
    return link;
}

} // namespace

namespace {

// The descriptor, its XML tree and then the page records are laid one after the other in a
// room of address space asked for in huge pages (XmlTreeMemory): a 2,000-page book's 530 KB
// descriptor, its tree and its 680 KB of records fit in one huge page, one fault where the
// heap's small pages took some 400, each costing a virtual machine several µs on its first
// use even when asked for at once. The room lives on as the records' memory, its huge page
// whole: for that book 1.3 MB more than the records alone, and at the open's peak 0.4 MB
// more than the descriptor, tree and records took before. Address room costs nothing until
// it is written.
size_t roomFor(size_t descriptorBytes)
{
    // The tree takes about three quarters of the descriptor's bytes; a room of less than two
    // huge pages would not be given huge pages at all.
    return std::max<size_t>(descriptorBytes * 3, size_t { 4 } << 20) + (size_t { 2 } << 20);
}

// Blocks from this thread's innermost room while it is open, else from the heap asked for
// at once; each copy keeps the room alive, so the records' own block does.
template <class T>
struct RoomAllocator {
    using value_type = T;

    explicit RoomAllocator(std::shared_ptr<XmlTreeMemory> room) noexcept
        : room(std::move(room))
    {
    }
    template <class U>
    RoomAllocator(const RoomAllocator<U>& other) noexcept
        : room(other.room)
    {
    }

    T* allocate(size_t count)
    {
        if (void* block = XmlTreeMemory::take(count * sizeof(T))) {
            base::prefaultPages(block, count * sizeof(T));
            return static_cast<T*>(block);
        }
        return base::PrefaultingAllocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count) noexcept
    {
        if (!XmlTreeMemory::holds(block))
            std::allocator<T>().deallocate(block, count);
    }
    template <class U>
    bool operator==(const RoomAllocator<U>& other) const noexcept
    {
        return room == other.room;
    }

    std::shared_ptr<XmlTreeMemory> room;
};

// A huge page is cleared whole when first written: below this a descriptor's tree and
// records cost fewer small pages than that.
constexpr size_t smallestDescriptorInARoom = 128 * 1024;

// A room for a descriptor of `bytes`, opened on this thread, and its first block for them
// (its pages and the tree's that follow asked for at once); null for a small descriptor or
// when it cannot be had, with no room open.
char* openRoom(std::shared_ptr<XmlTreeMemory>& room, size_t bytes)
{
    if (bytes < smallestDescriptorInARoom)
        return nullptr;
    room = std::make_shared<XmlTreeMemory>(roomFor(bytes));
    auto* block = static_cast<char*>(XmlTreeMemory::take(std::max<size_t>(bytes, 1)));
    if (block)
        base::prefaultPages(block, bytes + bytes / 4 * 3);
    else
        room.reset();
    return block;
}

// Parses the descriptor in its own buffer (which the parse changes): a 2,000-page book's
// descriptor is not copied once more. `room`, when there is one, holds the descriptor as
// its first block and is this thread's innermost.
base::Result<std::shared_ptr<PXBookVO>> parsePageBookInPlace(const std::string& bookFolder, char* descriptor,
    size_t descriptorSize, const std::shared_ptr<XmlTreeMemory>& room)
{
    // The pages' texts and index are thousands of small blocks: they are cut from memory
    // asked for at once, about one and a half times the descriptor's size (texts that are
    // most of its bytes, the index's entries), twice that when the tree is cut from it too.
    // More is not better: what is left unused goes back to the system at the end, and the
    // heap's end with it, which the screen then faults in again.
    base::FreshHeapReserve reserve(room ? descriptorSize / 2 * 3 : descriptorSize * 2);
    pugi::xml_document document;
    // An element's text that comes before any child element is kept as the element's value
    // instead of a node of its own: a page's text is most of the tree's nodes.
    auto parsed = document.load_buffer_inplace(descriptor, descriptorSize,
        pugi::parse_default | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    if (!parsed)
        return malformed(std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
    auto root = document.child("ebook");
    if (!root)
        return malformed("the root element is not <ebook>");

    auto book = std::make_shared<PXBookVO>();
    book->bookID = text(root, "id");
    book->title = text(root, "title");
    book->ISBN = text(root, "isbn");
    book->contentKey = text(root, "contentKey");
    book->path = bookFolder;
    book->absolutePath = std::filesystem::absolute(bookFolder).lexically_normal().string();
    book->isReadAloudEnabled = flag(root, "readAloud");
    book->bookOrientationType = static_cast<int>(base::intValue(text(root, "orientation", "2")));

    // The pages' records are made in one block, its memory asked for at once: for a book of
    // thousands of pages it is most of the fresh memory an open touches, and page by page each
    // 4 KB of it cost a fault of its own. Each page's pointer shares the block's ownership.
    size_t pageCount = 0;
    std::vector<size_t> chapterPageCounts;
    for (auto chapterNode : root.child("chapters").children("chapter")) {
        size_t count = 0;
        for (auto child = chapterNode.first_child(); child; child = child.next_sibling())
            count += isPage(child);
        chapterPageCounts.push_back(count);
        pageCount += count;
    }
    auto pageRecords = room ? std::allocate_shared<PXPageVO[]>(RoomAllocator<PXPageVO>(room), pageCount)
                            : std::allocate_shared<PXPageVO[]>(base::PrefaultingAllocator<PXPageVO>(), pageCount);
    book->pages.reserve(pageCount);
    book->pageList.reserve(pageCount);

    std::unordered_set<int64_t> chapterIDs;
    int32_t position = 0;
    size_t chapterIndex = 0;
    for (auto chapterNode : root.child("chapters").children("chapter")) {
        auto chapterID = identifier(chapterNode, "id");
        if (!chapterID || !chapterIDs.insert(*chapterID).second)
            return malformed("every chapter needs its own numeric id");
        auto chapter = std::make_shared<PXChapterVO>();
        chapter->chapterID = *chapterID;
        chapter->title = text(chapterNode, "title");
        chapter->pageIDs.reserve(chapterPageCounts[chapterIndex++]);
        for (auto pageNode = chapterNode.first_child(); pageNode; pageNode = pageNode.next_sibling()) {
            if (!isPage(pageNode))
                continue;
            ++position;
            PageAttributes attributes(pageNode);
            auto pageID = identifier(attributes.id);
            if (!pageID)
                return malformed("page " + std::to_string(position) + " has no numeric id");
            auto [slot, isNew] = book->pages.try_emplace(std::to_string(*pageID));
            if (!isNew)
                return malformed("page id " + std::to_string(*pageID) + " is used twice");
            PXPageVO* page = &pageRecords[static_cast<size_t>(position - 1)];
            slot->second = std::shared_ptr<PXPageVO>(pageRecords, page);
            page->pageID = *pageID;
            // The page id is also the page's number: what the renderer navigates to.
            if (*pageID > INT32_MAX)
                return malformed("page id " + std::to_string(*pageID) + " is too large");
            page->pageNum = static_cast<int32_t>(*pageID);
            page->displayNum = attributes.display ? base::trimWhitespace(attributes.display.value()) : std::to_string(page->pageNum);
            page->chapterID = chapter->chapterID;
            page->size = ui::Size(PageAttributes::number(attributes.width, 768), PageAttributes::number(attributes.height, 1024));
            // A picture naming a place outside the book is left out: the page shows its paper.
            page->src = bookPath(PageAttributes::trimmed(attributes.src));
            auto thumbnail = bookPath(PageAttributes::trimmed(attributes.thumbnail));
            page->thumbnailPath = thumbnail.empty() ? std::string() : absoluteBookPath(book->absolutePath, thumbnail);
            // The page's children in one pass: its first <text>, its links and protractors.
            bool textRead = false;
            for (auto child = pageNode.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element)
                    continue;
                const char* name = child.name();
                if (isNamed(name, "text")) {
                    if (!textRead)
                        readTextLayer(child, *page);
                    textRead = true;
                } else if (isNamed(name, "link")) {
                    auto link = readLink(child, *page);
                    if (!link.ok())
                        return link.error();
                    std::string key = std::to_string(link.value()->linkID);
                    if (book->links.count(key))
                        return malformed("link id " + key + " is used twice");
                    book->links.emplace(key, link.value());
                    page->links.emplace(key, link.value());
                    page->linkOrder.push_back(link.value());
                } else if (isNamed(name, "protractor")) {
                    page->protractors.push_back({ ui::Rect(number(child, "x"), number(child, "y"),
                                                      number(child, "width", 300), number(child, "height", 150)),
                        number(child, "rotation") });
                }
            }
            chapter->pageIDs.push_back(page->pageID);
            book->pageList.push_back(slot->second);
        }
        book->chapters.push_back(chapter);
    }
    if (book->pageList.empty())
        return malformed("the book has no pages");

    if (auto contents = root.child("contents")) {
        base::Value::List nodes;
        for (auto node : contents.children("node"))
            nodes.push_back(contentsNode(node, 0));
        book->contents = std::move(nodes);
    } else {
        // Without explicit contents, each chapter is an entry at its first page.
        base::Value::List nodes;
        for (const auto& chapter : book->chapters) {
            if (chapter->pageIDs.empty())
                continue;
            auto first = book->pageForPagenumber(chapter->pageIDs.front());
            nodes.emplace_back(base::Value::Dictionary {
                { "title", chapter->title },
                { "src", first->src },
                { "pageID", first->pageID },
                { "subnodes", base::Value::List {} },
            });
        }
        book->contents = std::move(nodes);
    }

    base::Value::Dictionary glossary;
    for (auto entry : root.child("glossary").children("entry")) {
        std::string key = text(entry, "key");
        if (key.empty())
            return malformed("a glossary entry has no key");
        std::string term = text(entry, "term", key.c_str());
        glossary.set(key, base::Value::Dictionary {
            { "term", term },
            { "alphabet", term.empty() ? std::string() : base::uppercase(base::utf16Substring(term, 0, 1)) },
            { "description", base::trimWhitespace(entry.child("description").text().get()) },
            { "synonym", base::trimWhitespace(entry.child("synonym").text().get()) },
        });
    }
    book->glossary = std::move(glossary);

    base::Value::List resources;
    for (auto resource : root.child("resources").children("resource")) {
        auto pageID = identifier(resource, "pageID");
        auto page = pageID ? book->pageForPagenumber(*pageID) : nullptr;
        if (!page)
            return malformed("resource \"" + text(resource, "title") + "\" names no page of the book");
        resources.emplace_back(base::Value::Dictionary {
            { "title", text(resource, "title") },
            { "pageID", std::to_string(page->pageID) },
            { "linkID", text(resource, "linkID") },
            { "folioNumber", text(resource, "folioNumber", page->displayNum.c_str()) },
            { "type", text(resource, "type") },
            { "url", text(resource, "url") },
            { "role", text(resource, "role") },
            { "standard", text(resource, "standard") },
        });
    }
    book->resources = std::move(resources);
    auto markups = readPageBookMarkups(root, *book);
    if (!markups.ok())
        return markups.error();
    // The records keep the room. The descriptor's and the tree's part of its huge page is
    // not given back: that would split the page, and a virtual machine then faults each of
    // the records' small pages in again as the renderer first reads them.
    if (room)
        room->detach();
    return book;
}

} // namespace

base::Result<std::shared_ptr<PXBookVO>> parsePageBook(const std::string& bookFolder, std::string_view descriptor)
{
    std::shared_ptr<XmlTreeMemory> room;
    if (char* block = openRoom(room, descriptor.size())) {
        std::memcpy(block, descriptor.data(), descriptor.size());
        return parsePageBookInPlace(bookFolder, block, descriptor.size(), room);
    }
    std::string copy(descriptor);
    return parsePageBookInPlace(bookFolder, copy.data(), copy.size(), nullptr);
}

base::Result<std::shared_ptr<PXBookVO>> loadPageBook(const std::string& bookFolder, const BookBudget& budget)
{
    if (auto refusal = bookFolderRefusal(bookFolder))
        return *refusal;
    std::shared_ptr<XmlTreeMemory> room;
    std::string ownBuffer;
    char* block = nullptr;
    auto read = readBookFileInto(bookFolder, pageBookDescriptorPath, std::min(budget.maxFileBytes, budget.maxBytesRead),
        [&](size_t size) {
            if ((block = openRoom(room, size)))
                return block;
            // Without a room, a buffer of its own, its pages asked for at once.
            ownBuffer.reserve(size);
            base::prefaultPages(ownBuffer.data(), ownBuffer.capacity());
            ownBuffer.resize(size);
            return block = ownBuffer.data();
        });
    if (!read.ok())
        return read.error();
    return parsePageBookInPlace(bookFolder, block, read.value(), room);
}

} // namespace companion
