// A page's thumbnail as the renderer paints it off screen: a flowing chapter's page holding
// the place an address names, its pictures in; the page's shape within the box; addresses
// that name no page of the book, or a file that cannot be written, give none.

#include "companion/renderer/BookRenderer.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

class ThumbnailOwner : public lectoro::RendererViewControllerDelegate { };

struct Thumbnail {
    int width = 0;
    int height = 0;
    // The share of its pixels about the colour of the chapter's picture (pure blue).
    double blue = 0;
};

std::optional<Thumbnail> readThumbnail(const std::string& path)
{
    companiontest::PaintedSurface picture(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    Thumbnail read { cairo_image_surface_get_width(picture.get()), cairo_image_surface_get_height(picture.get()) };
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    size_t blue = 0;
    for (int y = 0; y < read.height; ++y) {
        for (int x = 0; x < read.width; ++x) {
            const unsigned char* pixel = data + y * cairo_image_surface_get_stride(picture.get()) + x * 4;
            if (pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60)
                ++blue;
        }
    }
    read.blue = static_cast<double>(blue) / (read.width * read.height);
    return read;
}

TEST(PageThumbnails, AFlowingPageShowsThePlaceItsAddressNamesWithItsPictures)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    std::string prose;
    for (int paragraph = 0; paragraph < 40; ++paragraph)
        prose += "<p>The boats came in one by one as the light rose over the harbour wall, paragraph "
            + std::to_string(paragraph) + ".</p>";
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>Morning</h1>" + prose) },
        { "two", "two.xhtml", "application/xhtml+xml",
            xhtmlChapter(prose + R"(<p id="harbour"><img src="harbour.png" alt="The harbour" style="width: 100%"/></p>)" + prose) } };
    book.spine = { "one", "two" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/harbour.png", 400, 300, 0, 0, 1);

    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ThumbnailOwner>();
    auto renderer = companiontest::openOnScreen(folder.path(), owner, { 375, 667 });
    ASSERT_TRUE(renderer->isBookLoaded());

    struct Case {
        const char* src;
        // Whether the page painted holds the chapter's picture.
        bool picture;
    };
    const Case cases[] = {
        { "two.xhtml#harbour", true },
        { "two.xhtml", false },
        { "one.xhtml", false },
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.src);
        const std::string path = folder.path().string() + "/thumb-" + std::to_string(index++) + ".png";
        ASSERT_TRUE(renderer->writePageThumbnail(testCase.src, path, { 125, 180 }));
        auto thumbnail = readThumbnail(path);
        ASSERT_TRUE(thumbnail);
        // The screen's page (375 by 667) at its shape, two pixels a point.
        EXPECT_EQ(thumbnail->width, 2 * 101);
        EXPECT_EQ(thumbnail->height, 2 * 180);
        if (testCase.picture)
            EXPECT_GT(thumbnail->blue, 0.1) << "the picture on the page named";
        else
            EXPECT_EQ(thumbnail->blue, 0) << "a page of prose";
    }
    // The page on screen is left where it was.
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);

    // What names no page of the book, or a file that cannot be written, gives no thumbnail.
    for (const char* src : { "../outside.xhtml", "missing.xhtml", "" })
        EXPECT_FALSE(renderer->writePageThumbnail(src, folder.path().string() + "/none.png", { 125, 180 })) << src;
    EXPECT_FALSE(renderer->writePageThumbnail("one.xhtml", folder.path().string() + "/no/such/folder/t.png", { 125, 180 }));
    EXPECT_FALSE(renderer->writePageThumbnail("one.xhtml", folder.path().string() + "/empty.png", { 0, 0 }));
}

} // namespace
