/*
 * Checks what a web view's printed picture holds. Each case loads HTML or a file into one 320x480
 * view and runs the main run loop until idle so the load completes. It then prints the view to a
 * one-page PDF and reads that page's text back. Assertions use where phrases fall in the text to
 * check their order, and their absence to check that hidden content stays hidden.
 */
#include "platform/print/PrintItem.h"
#include "platform/print/PrintRenderer.h"

#include "platform/print/PdfReading.h"
#include "platform/print/PrintTestSupport.h"

#include "platform/base/RunLoop.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace print;
using namespace printtest;

class WebPagePainterTest : public ::testing::Test {
protected:
    // Resetting the main run loop on both sides keeps work queued by one test, such as a pending
    // load, from running inside the next.
    void SetUp() override { base::RunLoop::main().reset(); }
    void TearDown() override { base::RunLoop::main().reset(); }

    // The words the view shows, as its picture paints them.
    std::string shownText(const std::shared_ptr<web::WebView>& view)
    {
        // Paper the size of the view with no margin prints the view at its own size, 320x480, on a
        // single page.
        PrintPageSetup setup;
        setup.paperSize = view->bounds().size;
        setup.margin = 0;
        std::string path = m_folder.file("page.pdf");
        // On failure the error is logged and an empty string comes back, so every later find gives
        // npos and the test's ASSERT_NE checks stop it.
        auto written = writePrintPDF({ PrintItem::fromView(view) }, setup, path);
        EXPECT_TRUE(written) << written.error().description();
        return written ? pdfPageText(path, 1) : std::string();
    }

    TemporaryFolder m_folder;
    // Each test starts with this one view, 320 wide and 480 tall, and prints it through shownText.
    std::shared_ptr<web::WebView> m_view = web::WebView::create({ { 0, 0 }, { 320, 480 } });
};

TEST_F(WebPagePainterTest, ALoadedPageShowsItsTitleHeadingsTextAndButtonsInOrder)
{
    // No heading in the body: the title stands at the top. Scripts and styles show nothing.
    m_view->loadHTMLString("<html><head><title>Water quiz</title><style>p{color:red}</style>"
                           "<script>var hidden = 'not shown';</script></head>"
                           "<body><p>What carries water from the sea into the air?</p>"
                           "<button>Evaporation</button><ul><li>Rain</li></ul></body></html>",
        std::nullopt);
    // The load only completes when the run loop turns; printing before this shows the loading
    // notice instead (see the next test).
    base::RunLoop::main().runUntilIdle();
    std::string text = shownText(m_view);
    // Presence is asserted before order because npos is the largest size_t: a missing later phrase
    // would make an EXPECT_LT pass.
    auto at = [&](const std::string& words) { return text.find(words); };
    ASSERT_NE(at("Water quiz"), std::string::npos) << text;
    ASSERT_NE(at("What carries water"), std::string::npos) << text;
    ASSERT_NE(at("Evaporation"), std::string::npos) << text;
    EXPECT_LT(at("Water quiz"), at("What carries water"));
    EXPECT_LT(at("What carries water"), at("Evaporation"));
    EXPECT_LT(at("Evaporation"), at("Rain"));
    EXPECT_EQ(at("not shown"), std::string::npos);
    EXPECT_EQ(at("color"), std::string::npos);

    // A page with its own heading shows it once, not the title over it.
    m_view->loadHTMLString("<title>Cycle</title><h1>The water cycle</h1><p>Round it goes.</p>", std::nullopt);
    base::RunLoop::main().runUntilIdle();
    text = shownText(m_view);
    EXPECT_NE(text.find("The water cycle"), std::string::npos) << text;
    // find is case-sensitive, so the heading's lowercase "cycle" does not match here; only the
    // title text "Cycle" would.
    EXPECT_EQ(text.find("Cycle"), std::string::npos) << text;
}

TEST_F(WebPagePainterTest, WhileNothingIsShownThePageSaysWhy)
{
    m_view->loadHTMLString("<p>Soon</p>", std::nullopt);
    // No run-loop turn has happened yet, so the load is still pending when the view is printed.
    EXPECT_NE(shownText(m_view).find("Loading"), std::string::npos) << "a load on its way";

    base::RunLoop::main().runUntilIdle();
    std::string missing = m_folder.file("missing.html");
    // The file was never written, so this load fails and leaves loadError set; the second URL is
    // the folder the view may read from.
    m_view->loadFileURL(base::URL::fileURL(missing), base::URL::fileURL(m_folder.path()));
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(m_view->loadError());
    EXPECT_NE(shownText(m_view).find("could not be shown"), std::string::npos) << shownText(m_view);
}

TEST_F(WebPagePainterTest, APageNamingAPictureOutsideItsFolderStillShowsItsText)
{
    // A page naming a file above its folder: laid out without it, its text still shown.
    std::string page = m_folder.file("page.html");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the view loads it.
    std::ofstream(page) << "<h1>Rivers</h1><img src=\"../../etc/passwd\"><p>After the picture.</p>";
    m_view->loadFileURL(base::URL::fileURL(page), base::URL::fileURL(m_folder.path()));
    base::RunLoop::main().runUntilIdle();
    std::string text = shownText(m_view);
    EXPECT_NE(text.find("Rivers"), std::string::npos) << text;
    EXPECT_NE(text.find("After the picture."), std::string::npos) << text;
}

TEST_F(WebPagePainterTest, ButtonsStandSideBySideAndWhatScriptsWriteIsShownUntilAReload)
{
    m_view->loadHTMLString("<header><button>Exit</button><button>Smaller</button><button>Larger</button></header>"
                           "<main><h1 id=\"title\"></h1><div id=\"chunks\"></div></main>",
        std::nullopt);
    base::RunLoop::main().runUntilIdle();
    std::string text = shownText(m_view);
    auto exit = text.find("Exit");
    auto larger = text.find("Larger");
    ASSERT_NE(exit, std::string::npos) << text;
    ASSERT_NE(larger, std::string::npos) << text;
    // The text from "Exit" up to "Larger" holds no line break, so all three buttons print on one
    // line.
    EXPECT_EQ(text.substr(exit, larger - exit).find('\n'), std::string::npos) << "one row of buttons: " << text;

    // The page's script filled the title and the words in.
    ASSERT_TRUE(m_view->replaceDocumentHTML("<header><button>Exit</button></header><main><h1 id=\"title\">Rain</h1>"
                                            "<div id=\"chunks\"><p>Drops of water fall.</p></div></main>"));
    text = shownText(m_view);
    EXPECT_NE(text.find("Drops of water fall."), std::string::npos) << text;
    EXPECT_NE(text.find("Rain"), std::string::npos) << text;

    m_view->reload();
    base::RunLoop::main().runUntilIdle();
    // The reload brings back the HTML string as first loaded, so the replaced words are gone.
    EXPECT_EQ(shownText(m_view).find("Drops of water"), std::string::npos) << "a reload brings the page as loaded";

    auto empty = web::WebView::create({ { 0, 0 }, { 320, 480 } });
    // A view that has never loaded anything refuses to have its document replaced.
    EXPECT_FALSE(empty->replaceDocumentHTML("<p>Nowhere</p>"));
}

} // namespace
