// The contents panel as the reader opens it: from the toolbar, with the user's standards
// and resources, and the web links it hands back.

#include "reader/CompanionEndToEndSupport.h"
#include "reader/shell/ShellTestSupport.h"

#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"
#include "companion/Framework.h"
#include "companion/analytics/QueuedAnalyticsManager.h"
#include "platform/base/Json.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Presentation.h"
#include "reader/LauncherTestSupport.h"

namespace lectoro::shelltest {
namespace {

// Fixture over ShellTest. Each test builds its own reader around the test renderer m_renderer,
// loads a sample book into it and opens the contents panel through the reader's contents
// controller, as the toolbar would.
class ReaderContentsTest : public ShellTest {
protected:
    // The order of steps matters. The reader is made and its help marked as seen before the book
    // loads. One run-loop tick lets the load finish before the read-aloud chooser it may offer is
    // closed, and only then is the reader shown in the window. With the default empty pages, the
    // renderer is given no page on screen.
    void openBook(const std::shared_ptr<LectoroBookVO>& book, std::vector<RendererPage> pages = {})
    {
        makeReader();
        helpAlreadySeen();
        m_renderer->loadBook(book, std::move(pages));
        base::RunLoop::main().advanceBy(1);
        closeOfferedReadAloudChooser();
        uitest::showInWindow(m_reader);
    }

    // Asks the contents controller to show the TOC and ticks once for the presentation. It returns
    // whatever panel the controller then keeps, which is null if none was presented, so callers
    // assert on it first.
    std::shared_ptr<TOCViewController> openContents()
    {
        m_reader->contents().showTOC();
        base::RunLoop::main().advanceBy(1);
        // A page book's resources are gathered in the background.
        uitest::runUntilSettled();
        return m_reader->contents().tocViewController();
    }
};

// Table-driven over the idiom. The pad presents the panel over the current context without
// animation, and the phone presents it over the full screen with animation. Each pass opens a
// fresh reader and drops it at the end, so the idioms do not share a reader.
TEST_F(ReaderContentsTest, OpeningTheContentsPresentsThePanelAsTheDeviceWants)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        ui::ModalPresentationStyle style;
        bool animated;
    };
    for (auto c :
        { Case { ui::UserInterfaceIdiom::Pad, ui::ModalPresentationStyle::OverCurrentContext, false },
            Case { ui::UserInterfaceIdiom::Phone, ui::ModalPresentationStyle::OverFullScreen, true } }) {
        ui::Environment::current().setIdiom(c.idiom);
        openBook(sample("sample-pagebook"), { pageBookPage(103, "1") });
        // The framework may have no analytics. Counting the live events before opening lets the
        // check below require exactly one new event, and that it is the TOC icon's.
        size_t liveBefore = framework().analytics() ? framework().analytics()->liveEvents().size() : 0;
        auto panel = openContents();
        ASSERT_TRUE(panel);
        EXPECT_EQ(m_reader->activeMode(), ReaderActiveModeContents);
        const auto* presented = ui::Presenter::shared().lastPresented();
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->presentedClassName, "TOCViewController");
        EXPECT_EQ(presented->style, c.style);
        EXPECT_EQ(presented->animated, c.animated);
        EXPECT_EQ(panel->delegate() != nullptr, true);
        if (auto analytics = framework().analytics()) {
            auto live = analytics->liveEvents();
            ASSERT_EQ(live.size(), liveBefore + 1);
            EXPECT_EQ(live.back().name, "toc_icon_use_live");
        }
        // The close glyph hands back to the reader, which returns to its mode.
        panel->actionForCloseTOCWithSender();
        base::RunLoop::main().advanceBy(1);
        // After the close, the reader must be back in the mode it had behind the panel, with
        // nothing left presented.
        EXPECT_EQ(m_reader->activeMode(), m_reader->backgroundActiveMode());
        EXPECT_FALSE(m_reader->presentedViewController());
        // Releasing the reader here lets the next case's openBook make a new one.
        m_reader.reset();
    }
}

// The page book opens on page 101. Tapping the header of section 2 ("Rivers") must close the panel
// and call the renderer's navigateToPageNumber with the string "107" as its first argument.
TEST_F(ReaderContentsTest, APageBooksChapterLeadsToItsPageNotItsImage)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Phone);
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    auto panel = openContents();
    ASSERT_TRUE(panel);
    panel->view()->layoutIfNeeded();
    auto header = std::dynamic_pointer_cast<TOCContentCell>(panel->tableView()->headerViewForSection(2));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->dataLabel()->text(), "Rivers");
    // Clearing the recorded calls makes lastCall below see only what the tap caused.
    m_renderer->clearCalls();
    ASSERT_TRUE(uitest::tap(*header->sectionHeaderButton()));
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(m_reader->presentedViewController());
    auto moved = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->arguments.at(0).asString(), std::string("107"));
}

// The panel must not own the reader. Once the reader is dismissed, taken out of the window and
// released, the weak pointer has to expire and the panel's delegate reads null.
TEST_F(ReaderContentsTest, ThePanelHoldsTheReaderWeakly)
{
    openBook(sample("sample-pagebook"));
    auto panel = openContents();
    ASSERT_TRUE(panel && panel->delegate());
    std::weak_ptr<ReaderViewController> weakReader = m_reader;
    m_reader->dismissViewControllerAnimated(false);
    base::RunLoop::main().runUntilIdle();
    // The window holds the shown reader, so that reference is dropped before the test's own.
    uitest::showInWindow(nullptr);
    m_reader.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(weakReader.lock()) << "nothing the panel holds keeps the reader";
    EXPECT_FALSE(panel->delegate());
}

// A teacher gets TOR resources, and selecting them fills the model's external array. Reopening
// makes a new panel whose internal groups match the first panel's by chapter name, in order, while
// the external array starts empty again.
TEST_F(ReaderContentsTest, ReopeningCarriesOnlyTheInternalResourceGroups)
{
    // The role is set before openBook, so it is in place when the panel gathers its resources.
    m_user->role = "TEACHER";
    openBook(sample("sample-pagebook"), { pageBookPage(103, "1") });
    auto first = openContents();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isExternalResourceAvailable()) << "the teacher's TOR resources";
    auto internal = first->resourceArray();
    ASSERT_FALSE(internal.empty());
    // The selection goes through the contents controller, and the controller fills the first
    // panel's model.
    m_reader->contents().didSelectExternalResources();
    EXPECT_FALSE(first->model().externalResourceArray().empty());
    first->actionForCloseTOCWithSender();
    base::RunLoop::main().advanceBy(1);

    auto second = openContents();
    ASSERT_TRUE(second && second != first);
    ASSERT_EQ(second->resourceArray().size(), internal.size());
    for (size_t index = 0; index < internal.size(); ++index)
        EXPECT_EQ(second->resourceArray()[index].chapterName, internal[index].chapterName);
    EXPECT_TRUE(second->model().externalResourceArray().empty());
}

// A user without the teacher role gets a filled standards list but no TOR resources. Filtering to
// ELPS leaves one entry, titled "Listening". The book's resources are written to JSON before and
// after, so any change the filtering makes to the book's own data shows as a different string.
TEST_F(ReaderContentsTest, StandardsFollowTheUsersRoleAndTheBooksDataStaysUntouched)
{
    openBook(sample("sample-pagebook"));
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_reader->currentBook());
    ASSERT_TRUE(book);
    std::string resourcesBefore = base::toJson(book->resources);
    auto panel = openContents();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->model().standardResourceArray().empty());
    EXPECT_FALSE(panel->isExternalResourceAvailable()) << "TOR resources are the teacher's";
    m_reader->contents().didSelectELPSStandard();
    ASSERT_EQ(panel->model().standardResourceArray().size(), 1u);
    EXPECT_EQ(panel->model().standardResourceArray()[0]->title, "Listening");
    m_reader->contents().didSelectInternalResources();
    EXPECT_EQ(base::toJson(book->resources), resourcesBefore);
}

// urlForWebLink trims surrounding spaces and turns a relative link into a file URL under the
// book's folder. It gives nullopt for a link with a space inside, one climbing out of the folder
// (also when percent-encoded), an absolute path, and a blank.
TEST_F(ReaderContentsTest, WebLinksOpenOnlyWhatTheyCanReach)
{
    openBook(sample("sample-pagebook"));
    auto& contents = m_reader->contents();
    std::string folder = m_reader->currentBook()->path;
    struct Case {
        const char* link;
        std::optional<std::string> url;
    };
    for (const auto& c :
        std::vector<Case> { { " https://example.org/activity ", "https://example.org/activity" },
            { "activities/a.html", base::URL::fileURL(folder + "/activities/a.html").absoluteString() },
            { "https://example.org/a b", std::nullopt }, { "../../etc/passwd", std::nullopt },
            { "%2E%2E/secret", std::nullopt }, { "/etc/passwd", std::nullopt }, { "   ", std::nullopt } }) {
        auto url = contents.urlForWebLink(c.link);
        // Comparing absolute strings lets one check cover both a URL and none. The link is
        // streamed so a failing case names itself.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.link;
    }

    // A link with no URL raises an "Error" alert instead of a web player. Tapping OK and
    // completing the presentations clears it before the next link.
    contents.didLoadWebLinkForStandardsWithWebLink("https://example.org/a b");
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(contents.webPlayer());
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    uitest::tapAction("OK");
    uitest::completePresentations();

    // A reachable link opens a web player as a child of the reader, with its frame equal to the
    // reader's bounds. Its close button clears the controller's player and takes its view out of
    // the hierarchy.
    contents.didLoadWebLinkForStandardsWithWebLink("activities/a.html");
    auto player = contents.webPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->url().path(), folder + "/activities/a.html");
    EXPECT_EQ(player->parentViewController().get(), m_reader.get());
    EXPECT_EQ(player->view()->frame(), m_reader->view()->bounds());
    uitest::tap(*player->closeButton());
    EXPECT_FALSE(contents.webPlayer());
    EXPECT_FALSE(player->view()->superview());
}

// The example the toolbar gives: the reader over the real companion framework opens the
// contents of the sample EPUB, and choosing its third chapter takes the book there.
class ContentsEndToEnd : public testing::ReaderTest {
protected:
    // Set-up order: the base fixture first, then a companion framework over the test's storage
    // folder, then the launcher with the recording host as its delegate, shown in a window so it
    // can present.
    void SetUp() override
    {
        ReaderTest::SetUp();
        setCompanionFramework(
            companion::makeFramework(companion::FrameworkOptions { m_storage.string(), nullptr }));
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
    }
    void TearDown() override
    {
        // The launcher is released before the base fixture's own teardown runs.
        m_launcher.reset();
        ReaderTest::TearDown();
    }

    std::shared_ptr<testing::RecordingHost> m_host = std::make_shared<testing::RecordingHost>();
    std::shared_ptr<LectoroReaderViewController> m_launcher;
};

TEST_F(ContentsEndToEnd, PickingTheThirdChapterClosesThePanelAndGoesThere)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Phone);
    auto package = std::make_shared<LectoroBookPackage>(
        std::string(LECTORO_SAMPLES_DIR) + "/books/sample-reflowable-epub", "1001", "978-0");
    m_launcher->launchBook(package, makeUser("reader@example"),
        std::make_shared<LectoroServiceConfiguration>(
            "https://service", "client", std::string("https://micro")));
    // Two ticks let the launch complete before the launcher is asked for its reader.
    base::RunLoop::main().advanceBy(2);
    auto reader = m_launcher->reader();
    ASSERT_TRUE(reader);
    auto bar = reader->context().playerBottomActionBarView;
    ASSERT_TRUE(bar);
    auto item = bar->itemWithTag(PlayerItemTOC);
    ASSERT_TRUE(item);
    // The help, the read-aloud offer and hidden bars are each dealt with before the tap; showBars
    // must succeed for the TOC item to be tapped.
    testing::closeHelpIfShown(*reader);
    testing::closeOfferedReadAloud(*reader);
    ASSERT_TRUE(testing::showBars(*reader));
    ASSERT_TRUE(uitest::tap(*item));
    base::RunLoop::main().advanceBy(1);
    auto panel = reader->contents().tocViewController();
    ASSERT_TRUE(panel);
    ASSERT_EQ(reader->presentedViewController(), panel);
    panel->view()->layoutIfNeeded();
    auto& table = *panel->tableView();
    // Four sections. The header of section 2 is the book's third chapter, "Calm Water".
    ASSERT_EQ(table.numberOfSections(), 4);
    auto header = std::dynamic_pointer_cast<TOCContentCell>(table.headerViewForSection(2));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->dataLabel()->text(), "Calm Water");

    ASSERT_TRUE(uitest::tap(*header->sectionHeaderButton()));
    // Two ticks cover the panel's dismissal and the navigation. Afterwards the panel is gone, the
    // mode is none, and the first active page is the chapter-3 file.
    base::RunLoop::main().advanceBy(2);
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNone);
    auto pages = reader->rendererView()->getActivePages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().href, "text/chapter-3.xhtml");
}

} // namespace
} // namespace lectoro::shelltest
