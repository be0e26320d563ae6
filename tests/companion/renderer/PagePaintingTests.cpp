// A page book's page painted at the size a turned phone shows it (two pages side by side, each
// squeezed to under half its size): every word stays in the room the layout gave it, so the
// spaces between words stay blank and no two words run together.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/store/TemporaryFolder.h"
#include "companion/renderer/TestPictures.h"
#include "platform/base/RunLoop.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"
#include "LectoroSDKWithReader/readersdk/records/SDKProtractorVO.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <array>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class QuietOwner : public lectoro::RendererViewControllerDelegate {};

TEST(PagePainting, WordsOnAPageShownSmallKeepTheSpacesBetweenThem)
{
    ui::EnvironmentScope environment;
    const ui::Size screen { 667, 375 };
    ui::Environment::current().setScreenSize(screen);
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    auto owner = std::make_shared<QuietOwner>();
    auto renderer
        = companion::BookRenderer::create(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", owner);
    renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(renderer->getActivePages().empty());

    const int64_t page = renderer->getActivePages().front().pageID;
    auto view = renderer->pageView(page);
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(view && layout);
    const ui::Size shown = view->bounds().size;
    ASSERT_LT(shown.width, layout->pageSize().width / 2) << "the page is shown squeezed";

    // Painted as the journeys' pictures are, at two pixels a point.
    constexpr double scale = 2;
    const int width = static_cast<int>(shown.width * scale), height = static_cast<int>(shown.height * scale);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.scale(scale, scale);
        companion::PagePainter painter(*renderer);
        ASSERT_TRUE(painter.paint(*view, canvas));
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    auto inkInColumns = [&](double fromX, double toX, double fromY, double toY) {
        size_t ink = 0;
        for (int y = std::max(0, static_cast<int>(fromY)); y < std::min(height, static_cast<int>(toY)); ++y) {
            for (int x = std::max(0, static_cast<int>(fromX)); x < std::min(width, static_cast<int>(toX)); ++x) {
                const unsigned char* pixel = data + y * stride + x * 4;
                if (pixel[0] < 110 && pixel[1] < 110 && pixel[2] < 110)
                    ++ink;
            }
        }
        return ink;
    };

    // Page points to pixels.
    const double sx = shown.width / layout->pageSize().width * scale;
    const double sy = shown.height / layout->pageSize().height * scale;
    const auto runs = layout->runs();
    size_t gaps = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        const auto& before = runs[i - 1].rect;
        const auto& after = runs[i].rect;
        if (before.origin.y != after.origin.y)
            continue;
        // The inner pixels of the space between two words on one line.
        const double from = std::ceil(before.maxX() * sx) + 1, to = std::floor(after.minX() * sx) - 1;
        if (to <= from)
            continue;
        ++gaps;
        const std::string word = layout->text().substr(runs[i - 1].byteStart, runs[i - 1].byteEnd - runs[i - 1].byteStart);
        EXPECT_EQ(inkInColumns(from, to, before.minY() * sy, before.maxY() * sy), 0u) << "after \"" << word << "\"";
    }
    EXPECT_GT(gaps, 5u) << "the page has words to keep apart";
}

// A page picture that is a link out of the book is never opened, so no screen, snapshot or
// printed page carries a file from outside it: the page shows its paper.
TEST(PagePainting, APagePictureLinkedOutOfTheBookIsNotPainted)
{
    namespace fs = std::filesystem;
    ui::EnvironmentScope environment;
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    companion::testing::TemporaryFolder folder;
    const fs::path book = folder.path() / "book";
    fs::copy(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", book, fs::copy_options::recursive);
    const fs::path outside = folder.path() / "outside.png";
    {
        // A red picture: any red on the page would have come from outside.
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> red(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64), &cairo_surface_destroy);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(red.get()), &cairo_destroy);
        cairo_set_source_rgb(cr.get(), 1, 0, 0);
        cairo_paint(cr.get());
        ASSERT_EQ(cairo_surface_write_to_png(red.get(), outside.c_str()), CAIRO_STATUS_SUCCESS);
    }
    auto paintCentre = [&](const std::string& bookPath) {
        auto owner = std::make_shared<QuietOwner>();
        auto renderer = companion::BookRenderer::create(bookPath, owner);
        renderer->view()->setFrame({ {}, screen });
        base::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(renderer->getActivePages().empty());
        auto view = renderer->pageView(renderer->getActivePages().front().pageID);
        EXPECT_TRUE(view);
        const ui::Size shown = view->bounds().size;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(shown.width), static_cast<int>(shown.height)),
            &cairo_surface_destroy);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
        {
            print::Canvas canvas(context.get());
            companion::PagePainter painter(*renderer);
            painter.paint(*view, canvas);
        }
        cairo_surface_flush(surface.get());
        const unsigned char* pixel = cairo_image_surface_get_data(surface.get())
            + static_cast<int>(shown.height / 2) * cairo_image_surface_get_stride(surface.get())
            + static_cast<int>(shown.width / 2) * 4;
        return std::array<int, 3> { pixel[2], pixel[1], pixel[0] };
    };
    const std::array<int, 3> red { 255, 0, 0 };

    // The same picture inside the book is painted.
    const fs::path picture = book / "assets/pages/page-101.png";
    fs::remove(picture);
    fs::copy_file(outside, picture);
    EXPECT_EQ(paintCentre(book.string()), red);

    fs::remove(picture);
    fs::create_symlink(outside, picture);
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN), 0);
    EXPECT_NE(paintCentre(book.string()), red);
    char events[1024];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the picture outside the book was opened";
    ::close(watch);
}

// A protractor the book stands on a page is painted there, and painted turned once it is
// turned: a point just above the left end of its base is on it, and off it when it is turned
// half round about its middle.
TEST(PagePainting, AProtractorIsPaintedWhereItStandsAndAsItIsTurned)
{
    ui::EnvironmentScope environment;
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    auto owner = std::make_shared<QuietOwner>();
    auto renderer
        = companion::BookRenderer::create(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", owner);
    renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    renderer->navigateToPageNumber("111");
    base::RunLoop::main().runUntilIdle();
    const int64_t page = 111;
    auto view = renderer->pageView(page);
    ASSERT_TRUE(view);
    auto placed = renderer->protractorsOnPage(page);
    ASSERT_EQ(placed.size(), 1u);
    const ui::Rect frame = placed.front()->frame;
    const ui::Size pageSize = renderer->pageSize(page);
    const double sx = view->bounds().size.width / pageSize.width, sy = view->bounds().size.height / pageSize.height;
    const ui::Point nearBase { (frame.minX() + frame.size.width * 0.15) * sx, (frame.maxY() - 4) * sy };
    const std::array<int, 3> paper = companiontest::paintedAt(*renderer, page, { 2 * sx, (frame.maxY() - 4) * sy });

    EXPECT_NE(companiontest::paintedAt(*renderer, page, nearBase), paper) << "no protractor where the book stands it";
    ASSERT_TRUE(renderer->selectProtractor(placed.front()->localID));
    renderer->rotateOpenProtractor(180);
    EXPECT_EQ(companiontest::paintedAt(*renderer, page, nearBase), paper) << "the protractor was painted unturned";
}

} // namespace
