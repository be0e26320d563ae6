// Page thumbnails are kept under the book's id, yet the book under an id can change: a new
// edition replaces the old one, or a host opens another book under an id it used before. The
// thumbnail browser shows each book's own pages, never the pictures kept of the pages of the
// book before, and a page nothing changed in keeps its thumbnail, not painted again.

#include "journeys/ThumbnailJourneySupport.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace lectoro::journeys {
namespace {

// The colours of a book's three pages, as the page files write them and as a person sees them.
struct PageColours {
    std::array<const char*, 3> written;
    std::array<ui::Color, 3> seen;
};

const PageColours firstBook { { "#c02020", "#20a040", "#2040c0" },
    { ui::Color::fromRGB255(0xc0, 0x20, 0x20), ui::Color::fromRGB255(0x20, 0xa0, 0x40),
        ui::Color::fromRGB255(0x20, 0x40, 0xc0) } };
const PageColours otherBook { { "#8030a0", "#e08020", "#606060" },
    { ui::Color::fromRGB255(0x80, 0x30, 0xa0), ui::Color::fromRGB255(0xe0, 0x80, 0x20),
        ui::Color::fromRGB255(0x60, 0x60, 0x60) } };

// The page file of a fixed page wholly of one colour.
std::string colourPage(const char* colour)
{
    return companiontest::xhtmlChapter(
        std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 80" style="position: absolute;)")
            + R"( left: 0; top: 0; width: 600px; height: 800px"><rect width="60" height="80" fill=")" + colour
            + R"("/></svg>)",
        R"(<meta name="viewport" content="width=600, height=800"/>)"
        R"(<style>body { margin: 0; width: 600px; height: 800px }</style>)");
}

// A fixed-layout book of three pages, each wholly of its colour; both books name their pages alike.
void writeColourBook(const std::filesystem::path& folder, const PageColours& colours)
{
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    for (size_t page = 0; page < colours.written.size(); ++page) {
        const std::string id = "page" + std::to_string(page + 1);
        book.items.emplace_back(id, "pages/" + id + ".xhtml", "application/xhtml+xml", colourPage(colours.written[page]));
        book.spine.push_back(id);
    }
    companiontest::writeMiniEpub(folder, book);
}

class ThumbnailEditionJourney : public ThumbnailJourney {
protected:
    // What the browser shows of a book: the colour in the middle of each thumbnail on screen,
    // and the kept file each one is read from, by page (from 1).
    struct Shown {
        std::map<int, ui::Color> middles;
        std::map<int, std::string> files;
    };

    // The book in `folder` opened under the id 1001, its thumbnails looked at, and the book
    // closed (a page picked, then back to the shelf) for the next opening.
    Shown openAndLook(const std::string& folder, const std::string& name)
    {
        Shown shown;
        auto reader = openFolder(folder);
        if (!reader) {
            ADD_FAILURE() << "the book opens";
            return shown;
        }
        auto thumbnails = openThumbnails(*reader);
        if (!thumbnails) {
            ADD_FAILURE() << "the thumbnails are presented";
            return shown;
        }
        picture("thumbnails-" + name);
        for (const auto& [page, colour] : thumbnailMiddles(*thumbnails))
            shown.middles.emplace(page, colour);
        // Each page is a chapter of its own.
        auto collection = thumbnails->collectionView();
        int passed = 0;
        for (int section = 0; collection && section < collection->numberOfSections(); ++section) {
            const int items = collection->numberOfItemsInSection(section);
            for (int item = 0; item < items; ++item) {
                auto cell = std::dynamic_pointer_cast<LectoroThumbnailCollectionViewCell>(
                    collection->cellForItemAtIndexPath({ section, item }));
                if (cell && cell->pageImageview()->image())
                    shown.files.emplace(passed + item + 1, cell->pageImageview()->image()->filePath());
            }
            passed += items;
        }
        EXPECT_TRUE(tapThumbnail(*thumbnails, 1));
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        reader.reset();
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        return shown;
    }

    // Each of the book's pages shows its own colour among the thumbnails.
    void expectPages(const Shown& shown, const PageColours& colours, const std::string& when)
    {
        ASSERT_EQ(shown.middles.size(), colours.seen.size()) << when << ": every page's thumbnail on screen";
        for (const auto& [page, colour] : shown.middles) {
            EXPECT_TRUE(alike(colour, colours.seen[static_cast<size_t>(page - 1)]))
                << when << ": the thumbnail of page " << page << " shows " << colour.toDebugString();
        }
    }

    static std::filesystem::file_time_type writtenAt(const std::string& file)
    {
        std::error_code error;
        return std::filesystem::last_write_time(file, error);
    }
};

TEST_F(ThumbnailEditionJourney, ANewEditionUnderTheSameIdShowsItsChangedPageAndKeepsTheOthers)
{
    companion::testing::TemporaryFolder folder;
    writeColourBook(folder.path(), firstBook);
    const Shown first = openAndLook(folder.string(), "first-edition");
    expectPages(first, firstBook, "the first edition");
    ASSERT_EQ(first.files.size(), 3u);
    std::map<int, std::filesystem::file_time_type> written;
    for (const auto& [page, file] : first.files)
        written[page] = writtenAt(file);

    // Opened again unchanged, every page's kept thumbnail is shown as it was.
    const Shown again = openAndLook(folder.string(), "opened-again");
    expectPages(again, firstBook, "opened again");
    for (const auto& [page, file] : first.files) {
        EXPECT_EQ(again.files.count(page) ? again.files.at(page) : "", file) << page;
        EXPECT_EQ(writtenAt(file), written[page]) << "the thumbnail of page " << page << " is not painted again";
    }

    // The new edition changes the first page's colour only, in a page file of the same name,
    // size and modification time (an unpacked archive keeps the times it holds).
    const auto pageFile = folder.path() / "OEBPS/pages/page1.xhtml";
    const auto pageTime = std::filesystem::last_write_time(pageFile);
    PageColours edition = firstBook;
    edition.written[0] = "#e0c020";
    edition.seen[0] = ui::Color::fromRGB255(0xe0, 0xc0, 0x20);
    companiontest::writeFile(pageFile, colourPage(edition.written[0]));
    std::filesystem::last_write_time(pageFile, pageTime);
    ASSERT_EQ(std::filesystem::file_size(pageFile), colourPage(firstBook.written[0]).size());

    const Shown second = openAndLook(folder.string(), "second-edition");
    expectPages(second, edition, "the second edition");
    EXPECT_EQ(second.files.count(1) ? second.files.at(1) : "", first.files.at(1)) << "made again in its place";
    for (int page : { 2, 3 })
        EXPECT_EQ(writtenAt(first.files.at(page)), written[page]) << "page " << page << " is unchanged";
}

TEST_F(ThumbnailEditionJourney, TwoBooksOpenedUnderOneIdShowEachItsOwnPages)
{
    companion::testing::TemporaryFolder one;
    companion::testing::TemporaryFolder other;
    writeColourBook(one.path(), firstBook);
    writeColourBook(other.path(), otherBook);

    expectPages(openAndLook(one.string(), "one"), firstBook, "the first book");
    expectPages(openAndLook(other.string(), "other"), otherBook, "the other book under the same id");
    expectPages(openAndLook(one.string(), "one-again"), firstBook, "the first book again");
}

} // namespace
} // namespace lectoro::journeys
