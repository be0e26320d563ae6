// The players that draw a page or a document over the sample page book, on a phone and a
// tablet, upright and turned: a web activity's and a SCORM package's page is loaded and
// painted in the web player; a document link's document is painted in the document viewer (a
// PDF page by page), or, when it cannot be drawn, named with a message saying so. Each
// goes with its Close, after which the page takes a tap again. No layout pass while these
// screens show reports a conflict.

#include "journeys/HeldDevices.h"
#include "journeys/InteractiveScreenJourneySupport.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/interactive/MultiLinkController.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroScormWebPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "platform/base/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/web/WebView.h"

#include <filesystem>
#include <fstream>

namespace lectoro::journeys {
namespace {

using interactive::paintedText;

// The page of the delta, and where its quiz's group stands: the quiz is a document link to a PDF.
constexpr int64_t deltaPage = 108;
constexpr int64_t quizGroupX = 80;

class WebPlayerJourney : public interactive::InteractiveScreenJourney {
protected:
    // The quiz is alone in its multi-link group: a finger on the group's icon, then on the
    // quiz's row of the list it opens.
    ::testing::AssertionResult openQuiz(ReaderViewController& reader)
    {
        std::shared_ptr<MarkupView> icon;
        for (const auto& view : rendererOf(reader)->overlayForPage(deltaPage).markupViews) {
            auto found = std::dynamic_pointer_cast<MarkupView>(view);
            if (found && found->linkID == 0 && found->superview() && found->xCordinate.intValue() == quizGroupX)
                icon = found;
        }
        if (!icon)
            return ::testing::AssertionFailure() << "no quiz group on page " << deltaPage;
        auto tapped = testing::tapMarkup(*icon);
        settle();
        if (!tapped)
            return tapped;
        auto list = reader.interactiveContent().multiLinkController();
        if (!list)
            return ::testing::AssertionFailure() << "the group opened no list";
        if (list->tableView()->numberOfRowsInSection(0) != 1)
            return ::testing::AssertionFailure() << "the quiz's group lists " << list->tableView()->numberOfRowsInSection(0);
        tapped = uitest::tapRow(*list->tableView(), ui::IndexPath(0, 0));
        settle();
        base::RunLoop::main().advanceBy(1);
        settle();
        return tapped;
    }

    // A finger on the markup, and what it sets going run out.
    ::testing::AssertionResult openMarkup(ReaderViewController& reader, int64_t page, int64_t linkID)
    {
        auto tapped = tapMarkupOf(reader, page, linkID);
        base::RunLoop::main().advanceBy(1);
        settle();
        return tapped;
    }

    // The activity's page is loaded from the book's folder and painted in the web player,
    // whose Close then hands the page back.
    void expectActivityPageThenClose(ReaderViewController& reader, const std::string& folder,
        const std::string& title, const std::string& pictureName)
    {
        auto player = reader.interactiveContent().webContent().currentWebPlayer();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->view()->window());
        auto web = player->webView();
        ASSERT_TRUE(web);
        EXPECT_FALSE(web->isLoading());
        ASSERT_TRUE(web->url());
        EXPECT_NE(web->url()->path().find(folder + "/index.html"), std::string::npos) << web->url()->path();
        EXPECT_TRUE(web->document());
        // The activity's page is on the player's screen: its title stands at its top.
        EXPECT_NE(paintedText(player->view()).find(title), std::string::npos) << paintedText(player->view());
        picture(pictureName);
        ASSERT_TRUE(player->closeButton());
        ASSERT_TRUE(uitest::tap(*player->closeButton()));
    }

    // The document viewer over the page: its name and Close in reach along the top.
    std::shared_ptr<LectoroDocumentPlayer> documentViewerShown(ReaderViewController& reader, const std::string& name)
    {
        std::shared_ptr<LectoroDocumentPlayer> viewer;
        for (const auto& child : reader.childViewControllers()) {
            if (auto found = std::dynamic_pointer_cast<LectoroDocumentPlayer>(child))
                viewer = found;
        }
        if (!viewer || !viewer->view()->window()) {
            ADD_FAILURE() << "no document viewer over the page";
            return nullptr;
        }
        EXPECT_EQ(reader.activeMode(), ReaderActiveModeLinkAction);
        EXPECT_EQ(viewer->titleLabel()->text(), name);
        EXPECT_FALSE(uitest::visibleRectInWindow(*viewer->titleLabel()).isEmpty()) << "the document's name is off screen";
        auto landing = uitest::landOn(*viewer->closeButton());
        EXPECT_TRUE(landing) << "Close is out of a finger's reach: " << landing.obstacle;
        return viewer;
    }

    // A copy of the sample book, changed by `edit` (given its folder), opened on the delta's page.
    std::shared_ptr<ReaderViewController> openCopyOnDeltaPage(const std::function<void(const std::filesystem::path&)>& edit)
    {
        namespace fs = std::filesystem;
        const fs::path book = fs::canonical(m_storage) / "pagebook";
        fs::copy(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", book, fs::copy_options::recursive);
        edit(book);
        auto reader = openFolder(book.string(), GetParam().idiom);
        if (!reader || !reader->currentBook())
            return nullptr;
        turn(GetParam().orientation);
        goTo(*reader, deltaPage);
        return reader;
    }

    void closeViewerAndRead(ReaderViewController& reader, LectoroDocumentPlayer& viewer)
    {
        ASSERT_TRUE(tapAndSettle(*viewer.closeButton()));
        EXPECT_FALSE(viewer.view()->window()) << "the viewer stayed";
        expectReading(reader);
    }
};

TEST_P(WebPlayerJourney, AWebActivityLoadsItsPageInTheWebPlayerAndClosesWithItsButton)
{
    auto reader = openOnPage(109);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(openMarkup(*reader, 109, 1092));
    expectActivityPageThenClose(*reader, "assets/html/cycle", "The water cycle", "web-player");
    settle();
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(reader->interactiveContent().webContent().currentWebPlayer());
    expectReading(*reader);
}

TEST_P(WebPlayerJourney, AScormActivityLoadsItsPackageInTheScormPlayerAndClosesWithItsButton)
{
    auto reader = openOnPage(112);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(openMarkup(*reader, 112, 1121));
    EXPECT_TRUE(std::dynamic_pointer_cast<LectoroScormWebPlayer>(reader->interactiveContent().webContent().currentWebPlayer()));
    expectActivityPageThenClose(*reader, "assets/html/water-quiz", "Water quiz", "scorm-player");
    // The player asks its page for the learner's data before it goes.
    for (int turn = 0; turn < 5 && reader->interactiveContent().webContent().currentWebPlayer(); ++turn) {
        base::RunLoop::main().advanceBy(1);
        settle();
    }
    EXPECT_FALSE(reader->interactiveContent().webContent().currentWebPlayer());
    expectReading(*reader);
}

// The book's PDF is drawn page by page, each page as wide as the viewer, in a scroll view under
// its name; a spinner stands in its place while it is drawn.
TEST_P(WebPlayerJourney, APdfDocumentsPagesAreShownAsWideAsTheViewerThenItClosesToThePage)
{
    auto reader = openOnPage(deltaPage);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(openQuiz(*reader));
    auto viewer = documentViewerShown(*reader, "delta-quiz.pdf");
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->loadingIndicator());
    for (int turn = 0; turn < 50 && viewer->pageViews().empty() && !viewer->messageLabel(); ++turn) {
        base::waitForBackgroundWork();
        settle();
    }
    EXPECT_FALSE(viewer->messageLabel()) << paintedText(viewer->view());
    EXPECT_FALSE(viewer->webView());
    EXPECT_FALSE(viewer->loadingIndicator()->isAnimating());
    ASSERT_TRUE(viewer->pagesView());
    ASSERT_FALSE(viewer->pageViews().empty());
    const auto& first = viewer->pageViews().front();
    ASSERT_TRUE(first->image() && first->image()->pixels());
    const ui::Rect shown = uitest::visibleRectInWindow(*first);
    EXPECT_FALSE(shown.isEmpty()) << "the first page is off screen";
    // As wide as the viewer, in the page's own shape.
    EXPECT_NEAR(first->bounds().width(), viewer->pagesView()->bounds().width(), 0.5);
    const ui::Size page = first->image()->size();
    EXPECT_NEAR(first->bounds().height(), first->bounds().width() * page.height / page.width, 0.5);
    EXPECT_GE(viewer->pagesView()->contentSize().height, first->bounds().height());
    picture("pdf-document");
    closeViewerAndRead(*reader, *viewer);
}

// A damaged PDF in a copy of the book: the viewer names it and says it cannot be shown, rather
// than leaving an empty screen or a spinner that never stops.
TEST_P(WebPlayerJourney, ADamagedPdfIsNamedWithAMessageSayingItCannotBeShown)
{
    auto reader = openCopyOnDeltaPage([](const std::filesystem::path& book) {
        std::ofstream(book / "assets/media/delta-quiz.pdf", std::ios::trunc) << "%PDF-1.4\nnot a document\n";
    });
    ASSERT_TRUE(reader);
    ASSERT_TRUE(openQuiz(*reader));
    auto viewer = documentViewerShown(*reader, "delta-quiz.pdf");
    ASSERT_TRUE(viewer);
    for (int turn = 0; turn < 50 && !viewer->messageLabel(); ++turn) {
        base::waitForBackgroundWork();
        settle();
    }
    ASSERT_TRUE(viewer->messageLabel());
    EXPECT_TRUE(viewer->pageViews().empty());
    EXPECT_FALSE(viewer->loadingIndicator()->isAnimating());
    const std::string painted = paintedText(viewer->view());
    EXPECT_NE(painted.find(localized("PDF_CANNOT_BE_SHOWN")), std::string::npos) << painted;
    picture("pdf-damaged");
    closeViewerAndRead(*reader, *viewer);
}

// A copy of the sample book whose quiz is a page of the book's own: the viewer paints it.
TEST_P(WebPlayerJourney, AnHtmlDocumentIsPaintedInTheViewerThenClosesToThePage)
{
    bool named = false;
    auto reader = openCopyOnDeltaPage([&](const std::filesystem::path& book) {
        std::ofstream(book / "assets/media/delta-quiz.html")
            << "<html><head><title>Delta quiz</title></head><body><h1>Delta quiz</h1>"
               "<p>Where does the river meet the sea?</p></body></html>";
        const std::filesystem::path xml = book / "assets/xml-bin/eBook.xml";
        std::string text;
        {
            std::ifstream in(xml);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string pdf = "assets/media/delta-quiz.pdf";
        named = text.find(pdf) != std::string::npos;
        if (named)
            text.replace(text.find(pdf), pdf.size(), "assets/media/delta-quiz.html");
        std::ofstream(xml, std::ios::trunc) << text;
    });
    ASSERT_TRUE(named) << "the book names no delta-quiz.pdf";
    ASSERT_TRUE(reader);
    ASSERT_TRUE(openQuiz(*reader));
    auto viewer = documentViewerShown(*reader, "delta-quiz.html");
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->webView());
    EXPECT_FALSE(viewer->webView()->isLoading());
    EXPECT_FALSE(viewer->webView()->loadError());
    EXPECT_FALSE(uitest::visibleRectInWindow(*viewer->webView()).isEmpty()) << "the document has no room";
    const std::string painted = paintedText(viewer->view());
    EXPECT_NE(painted.find("Where does the river meet the sea?"), std::string::npos) << painted;
    picture("html-document");
    closeViewerAndRead(*reader, *viewer);
}

INSTANTIATE_TEST_SUITE_P(Held, WebPlayerJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
