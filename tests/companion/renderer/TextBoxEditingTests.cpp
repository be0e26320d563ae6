// The renderer's text box while it is edited: the owner's say before editing starts, the
// text view it reports, typing reported as it happens, and what each way out hands back.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"
#include "platform/print/Canvas.h"
#include "platform/ui/TextView.h"

#include <cairo.h>

#include <gtest/gtest.h>

namespace {

class TextBoxOwner : public lectoro::RendererViewControllerDelegate {
public:
    bool allows = true;
    std::vector<std::string> log;
    std::shared_ptr<ui::TextView> textView;
    std::vector<std::pair<std::shared_ptr<lectoro::SDKTextAnnotationVO>,
        std::shared_ptr<lectoro::SDKTextAnnotationVO>>>
        finished;

    bool textAnnotationShouldBeginEditing() override
    {
        log.push_back("should");
        return allows;
    }
    void didTextAnnotationBeginEditing(std::shared_ptr<ui::TextView> view) override
    {
        log.push_back("begin");
        textView = view;
    }
    void didTextAnnotationValueChanged(std::shared_ptr<ui::TextView> view) override
    {
        log.push_back("changed:" + view->text());
    }
    void didTextAnnotationCompleteWithTextAnnotation(std::shared_ptr<lectoro::SDKTextAnnotationVO> record,
        std::shared_ptr<lectoro::SDKTextAnnotationVO> copy) override
    {
        log.push_back("finished:" + std::to_string(record->status));
        finished.emplace_back(record, copy);
    }
};

class TextBoxEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
        m_renderer = companion::BookRenderer::create(
            std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", m_owner);
        m_renderer->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
        base::RunLoop::main().runUntilIdle();
        m_page = m_renderer->getActivePages().at(0).pageID;
    }

    std::shared_ptr<lectoro::SDKTextAnnotationVO> startBox()
    {
        auto box = m_renderer->getTextAnnotationVOWithDefaultPosition();
        m_renderer->addTextAnnotation(box);
        return box;
    }

    ui::EnvironmentScope m_environment;
    std::shared_ptr<TextBoxOwner> m_owner = std::make_shared<TextBoxOwner>();
    std::shared_ptr<companion::BookRenderer> m_renderer;
    int64_t m_page = 0;
};

TEST_F(TextBoxEditingTest, AnOwnerThatSaysNoGetsNoBox)
{
    m_owner->allows = false;
    startBox();
    EXPECT_EQ(m_owner->log, std::vector<std::string> { "should" });
    EXPECT_FALSE(m_renderer->textAnnotationTextView());
    EXPECT_FALSE(m_renderer->settings().textAnnotationMode);
    m_renderer->exitTextAnnotationMode();
    EXPECT_TRUE(m_owner->finished.empty());
}

TEST_F(TextBoxEditingTest, ANewBoxIsTypedIntoAndHandedBackWhenKept)
{
    auto box = startBox();
    ASSERT_TRUE(m_owner->textView);
    EXPECT_EQ(m_owner->textView, m_renderer->textAnnotationTextView());
    EXPECT_TRUE(m_owner->textView->isFirstResponder());
    auto boxView = m_owner->textView->superview();
    ASSERT_TRUE(boxView && boxView->superview() == m_renderer->pageView(m_page));

    ASSERT_TRUE(m_owner->textView->insertText("Hi"));
    EXPECT_EQ(box->text, "Hi");
    m_renderer->updateTextAnnotationAlignment(2);
    m_renderer->updateTextAnnotationWithBackground("#FDD835", "#112233");
    EXPECT_EQ(m_owner->textView->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(m_owner->textView->backgroundColor(), ui::Color::fromRGB255(0xFD, 0xD8, 0x35));
    // A colour not given keeps the box's own.
    m_renderer->updateTextAnnotationWithBackground("", "");
    EXPECT_EQ(box->textColor, "#112233");

    m_renderer->exitTextAnnotationMode();
    EXPECT_EQ(m_owner->log, (std::vector<std::string> { "should", "begin", "changed:Hi", "finished:1" }));
    ASSERT_EQ(m_owner->finished.size(), 1u);
    EXPECT_EQ(m_owner->finished[0].first, box);
    EXPECT_NE(m_owner->finished[0].second, box);
    EXPECT_FALSE(boxView->superview());
    EXPECT_FALSE(m_owner->textView->isFirstResponder());
    ASSERT_EQ(m_renderer->overlayForPage(m_page).textAnnotations.size(), 1u);
}

TEST_F(TextBoxEditingTest, AStoredBoxIsEditedAsACopyThatClosingDrops)
{
    auto stored = startBox();
    m_owner->textView->insertText("kept");
    m_renderer->exitTextAnnotationMode();
    m_owner->log.clear();

    // Tapped, changed, closed without saving: the page keeps the stored box as it was.
    m_renderer->tapPoint(m_page, { stored->rect.midX(), stored->rect.midY() });
    ASSERT_TRUE(m_renderer->editingTextAnnotation());
    EXPECT_NE(m_renderer->editingTextAnnotation(), stored);
    EXPECT_EQ(m_owner->textView->text(), "kept");
    m_owner->textView->insertText(" more");
    m_renderer->removeTextAnnotationModeWithoutSave();
    EXPECT_EQ(stored->text, "kept");
    EXPECT_EQ(m_renderer->overlayForPage(m_page).textAnnotations.at(0), stored);

    // Emptied and kept: a stored box that lost its text is handed back deleted.
    m_renderer->tapPoint(m_page, { stored->rect.midX(), stored->rect.midY() });
    m_owner->textView->setSelectedRange({ 0, 4 });
    m_owner->textView->replaceRange({ 0, 4 }, "");
    m_renderer->exitTextAnnotationMode();
    ASSERT_FALSE(m_owner->finished.empty());
    EXPECT_EQ(m_owner->finished.back().first->status, lectoro::UGCStatusDeleted);
    EXPECT_TRUE(m_renderer->overlayForPage(m_page).textAnnotations.empty());

    // A new box never typed in leaves nothing behind.
    m_owner->finished.clear();
    startBox();
    m_renderer->exitTextAnnotationMode();
    EXPECT_TRUE(m_owner->finished.empty());
}

TEST_F(TextBoxEditingTest, DeletingTheEditedBoxHandsItBackDeleted)
{
    auto box = startBox();
    m_owner->textView->insertText("gone");
    m_renderer->deleteTextAnnotation();
    ASSERT_EQ(m_owner->finished.size(), 1u);
    EXPECT_EQ(m_owner->finished[0].first, box);
    EXPECT_EQ(box->status, lectoro::UGCStatusDeleted);
    EXPECT_FALSE(m_renderer->textAnnotationTextView());
    EXPECT_FALSE(m_renderer->settings().textAnnotationMode);
}

TEST_F(TextBoxEditingTest, TheEditedBoxSetsItsTextAtThePagesScale)
{
    struct Case {
        const char* held;
        ui::Size screen;
        ui::Orientation orientation;
        bool pageShownSmaller;
    };
    for (const auto& c : { Case { "upright", { 768, 1024 }, ui::Orientation::Portrait, false },
             Case { "turned, two pages", { 1024, 768 }, ui::Orientation::LandscapeLeft, true } }) {
        SCOPED_TRACE(c.held);
        ui::Environment::current().setScreenSize(c.screen);
        ui::Environment::current().setInterfaceOrientation(c.orientation);
        m_renderer = companion::BookRenderer::create(
            std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", m_owner);
        m_renderer->view()->setFrame({ {}, c.screen });
        base::RunLoop::main().runUntilIdle();
        m_owner->textView.reset();
        auto box = startBox();
        ASSERT_TRUE(m_owner->textView);
        auto boxView = m_owner->textView->superview();
        ASSERT_TRUE(boxView && box->rect.size.width > 0);
        const double scale = boxView->frame().size.width / box->rect.size.width;
        EXPECT_EQ(scale < 0.99, c.pageShownSmaller) << scale;
        EXPECT_NEAR(m_owner->textView->font().pointSize(), box->fontSize * scale, 1e-9);
        m_renderer->exitTextAnnotationMode();
    }
}

// Dark pixels the page itself paints inside the rectangle (its views, the edited box's text
// view among them, are left out).
size_t inkInside(companion::BookRenderer& renderer, int64_t page, const ui::Rect& rect)
{
    auto view = renderer.pageView(page);
    const auto size = view->bounds().size;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height)),
        &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    print::Canvas canvas(context.get());
    companion::PagePainter painter(renderer);
    EXPECT_TRUE(painter.paint(*view, canvas));
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    size_t ink = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            const unsigned char* pixel = data + y * stride + x * 4;
            if (pixel[3] > 200 && pixel[0] < 80 && pixel[1] < 80 && pixel[2] < 80)
                ++ink;
        }
    }
    return ink;
}

TEST_F(TextBoxEditingTest, AKeptBoxBeingEditedIsLeftToItsTextViewSoItsWordsShowOnce)
{
    auto stored = startBox();
    m_owner->textView->insertText("Tide tables");
    m_renderer->exitTextAnnotationMode();
    // Inside the box's hairline frame, in page coordinates as the page view shows them
    // (the page is not scaled here).
    ui::Rect inside = stored->rect;
    inside.origin.x += 2;
    inside.origin.y += 2;
    inside.size.width -= 4;
    inside.size.height -= 4;
    const size_t kept = inkInside(*m_renderer, m_page, inside);
    ASSERT_GT(kept, 0u) << "the page shows a kept box's words";

    m_renderer->tapPoint(m_page, { stored->rect.midX(), stored->rect.midY() });
    ASSERT_TRUE(m_renderer->editingTextAnnotation());
    EXPECT_EQ(inkInside(*m_renderer, m_page, inside), 0u) << "only the text view shows the words while editing";

    m_renderer->removeTextAnnotationModeWithoutSave();
    EXPECT_EQ(inkInside(*m_renderer, m_page, inside), kept) << "closed, the page shows the kept box again";
}

TEST_F(TextBoxEditingTest, ANewBoxOpensBelowTheKeptBoxesItWouldCover)
{
    std::vector<ui::Rect> kept;
    for (const char* words : { "Ebb", "Flood" }) {
        auto box = startBox();
        for (const auto& earlier : kept)
            EXPECT_FALSE(box->rect.intersects(earlier)) << words << " opens over a kept box";
        m_owner->textView->insertText(words);
        m_renderer->exitTextAnnotationMode();
        kept.push_back(box->rect);
    }
    EXPECT_EQ(kept[1].minX(), kept[0].minX());
    EXPECT_GT(kept[1].minY(), kept[0].maxY());
    // With nothing kept in its way, a box opens where the first did.
    m_renderer->drawTextAnnotation({}, m_page);
    EXPECT_EQ(startBox()->rect, kept[0]);
}

} // namespace

// The sample page book's first page on a tablet, with nothing on it yet.
class PrintButtonPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        renderer = companion::BookRenderer::create(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", owner);
        renderer->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
        base::RunLoop::main().runUntilIdle();
        page = renderer->getActivePages().at(0).pageID;
        pageView = renderer->pageView(page);
        ASSERT_TRUE(pageView);
    }

    ui::EnvironmentScope environment;
    std::shared_ptr<TextBoxOwner> owner = std::make_shared<TextBoxOwner>();
    std::shared_ptr<companion::BookRenderer> renderer;
    int64_t page = 0;
    std::shared_ptr<ui::View> pageView;
};

// The page's print button keeps its size however small the page shows, so it stays clear of
// what the reader puts on the page: a new box starts beside it, and a kept box or note in its
// corner sends it to a free corner, from which it comes back once the corner is free.
TEST_F(PrintButtonPlacementTest, ThePrintButtonAndTheReadersOwnBoxesKeepClearOfEachOther)
{
    const ui::Size shown = pageView->bounds().size;
    const double inset = companion::BookRenderer::printButtonInset;

    // A button as large as a small page makes it: it covers the default place of a box.
    auto button = ui::View::create({ { 0, 0 }, { 120, 120 } });
    renderer->addPrintPageView(button, page);
    ASSERT_EQ(button->superview(), pageView);
    EXPECT_EQ(button->frame().origin, (ui::Point { inset, inset }));

    auto box = renderer->getTextAnnotationVOWithDefaultPosition();
    ASSERT_TRUE(box);
    renderer->addTextAnnotation(box);
    ASSERT_TRUE(owner->textView);
    auto boxView = owner->textView->superview();
    ASSERT_TRUE(boxView);
    EXPECT_FALSE(boxView->frame().intersects(button->frame())) << "the new box starts clear of the button";
    EXPECT_EQ(button->frame().origin, (ui::Point { inset, inset })) << "and the button stays in its corner";
    owner->textView->insertText("Ebb");
    renderer->exitTextAnnotationMode();
    EXPECT_EQ(button->frame().origin, (ui::Point { inset, inset }));

    // A kept box (placed on another screen) in the button's corner: the button makes way.
    auto corner = std::make_shared<lectoro::SDKTextAnnotationVO>(*box);
    corner->rect = { { 0, 0 }, { 150, 60 } };
    renderer->drawTextAnnotation({ corner }, page);
    const ui::Rect moved = button->frame();
    EXPECT_NE(moved.origin, (ui::Point { inset, inset }));
    EXPECT_NEAR(moved.maxY(), shown.height - inset, 0.5) << "to a bottom corner";

    // The corner is free again: the button goes back.
    renderer->drawTextAnnotation({}, page);
    EXPECT_EQ(button->frame().origin, (ui::Point { inset, inset }));
}

// A button that, in its usual corner, would stand over the page's first words goes to a corner
// with no words under it.
TEST_F(PrintButtonPlacementTest, ThePrintButtonLeavesACornerWhereItWouldHideThePagesWords)
{
    auto wordsUnder = [&](const ui::Rect& spot) {
        std::vector<std::string> hidden;
        for (const auto& painted : companion::PagePainter(*renderer).words()) {
            if (painted.view != pageView.get())
                continue;
            for (const auto& [rect, word] : painted.words)
                if (rect.intersects(spot))
                    hidden.push_back(word);
        }
        return hidden;
    };
    const double inset = companion::BookRenderer::printButtonInset;
    // As tall as the page's title stands from its top: the usual corner lies over the title.
    auto button = ui::View::create({ { 0, 0 }, { 120, 320 } });
    ASSERT_FALSE(wordsUnder({ { inset, inset }, button->frame().size }).empty()) << "the sample's title moved";
    renderer->addPrintPageView(button, page);
    EXPECT_NE(button->frame().origin, (ui::Point { inset, inset }));
    EXPECT_TRUE(wordsUnder(button->frame()).empty()) << "over " << wordsUnder(button->frame()).front();
    EXPECT_TRUE(pageView->bounds().contains(button->frame()));
}
