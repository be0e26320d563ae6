// Picture files in image views: JPEGs and PNGs are painted from their pixels where the view's
// content mode puts them; a file cut short, damaged or too large paints nothing. A picture
// decoded ahead of its painting holds no more pixels than it is shown with.

#include "platform/print/ViewPainter.h"

#include "platform/print/PrintTestSupport.h"

#include "platform/media/StillImage.h"
#include "platform/print/Canvas.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <sstream>

namespace print {
namespace {

using printtest::PngImage;
using printtest::sameColor;

// 32 by 32 pixels in four flat quadrants: red, green (0, 160, 0), blue and white.
const std::string quadrants = LECTORO_TESTS_DIR "/platform/media/pictures/quadrants-420.jpg";

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool near(const ui::Color& got, int r, int g, int b)
{
    auto close = [](double component, int expected) { return std::abs(component * 255 - expected) <= 8; };
    return close(got.redComponent(), r) && close(got.greenComponent(), g) && close(got.blueComponent(), b)
        && got.alpha() > 0.99;
}

std::string describe(const ui::Color& color)
{
    return std::to_string(static_cast<int>(color.redComponent() * 255)) + ","
        + std::to_string(static_cast<int>(color.greenComponent() * 255)) + ","
        + std::to_string(static_cast<int>(color.blueComponent() * 255)) + " alpha "
        + std::to_string(color.alpha());
}

class ViewPainterPictureTest : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string path = m_folder.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A picture of one image view showing the file, on white.
    PngImage paint(const std::string& file, const ui::Size& size, ui::ContentMode mode, double scale = 1)
    {
        return paint(ui::Image::fromFile(file), size, mode, scale);
    }
    PngImage paint(ui::ImagePtr image, const ui::Size& size, ui::ContentMode mode, double scale = 1)
    {
        auto root = ui::View::create({ { 0, 0 }, size });
        auto view = ui::ImageView::create(std::move(image));
        view->setFrame(root->bounds());
        view->setContentMode(mode);
        root->addSubview(view);
        ImageOptions options;
        options.background = ui::Color::white();
        options.scale = scale;
        std::string path = m_folder.file("picture-" + std::to_string(m_pictures++) + ".png");
        EXPECT_TRUE(writePNG(*root, path, options));
        return PngImage(path);
    }

    printtest::TemporaryFolder m_folder;
    int m_pictures = 0;
};

TEST_F(ViewPainterPictureTest, AJpegIsPaintedFromItsPixelsWhereTheContentModePutsIt)
{
    // Fitted into 100 by 60 points: 60 points square, centred, so x 20 to 80.
    for (double scale : { 1.0, 2.0 }) {
        PngImage fitted = paint(quadrants, { 100, 60 }, ui::ContentMode::ScaleAspectFit, scale);
        ASSERT_TRUE(fitted.ok());
        ASSERT_EQ(fitted.width(), static_cast<int>(100 * scale));
        auto pixel = [&](double x, double y) {
            return fitted.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        EXPECT_TRUE(near(pixel(35, 15), 255, 0, 0)) << describe(pixel(35, 15));
        EXPECT_TRUE(near(pixel(65, 15), 0, 160, 0)) << describe(pixel(65, 15));
        EXPECT_TRUE(near(pixel(35, 45), 0, 0, 255)) << describe(pixel(35, 45));
        EXPECT_TRUE(near(pixel(65, 45), 255, 255, 255)) << describe(pixel(65, 45));
        // Beside the picture the view is clear.
        EXPECT_TRUE(sameColor(pixel(10, 15), ui::Color::white())) << describe(pixel(10, 15));
        EXPECT_TRUE(sameColor(pixel(90, 45), ui::Color::white())) << describe(pixel(90, 45));
    }

    // Shown at a quarter of its pixels (decoded reduced), still in its own colours.
    PngImage small = paint(quadrants, { 8, 8 }, ui::ContentMode::ScaleToFill);
    EXPECT_TRUE(near(small.pixel(1, 1), 255, 0, 0)) << describe(small.pixel(1, 1));
    EXPECT_TRUE(near(small.pixel(6, 1), 0, 160, 0)) << describe(small.pixel(6, 1));
    EXPECT_TRUE(near(small.pixel(1, 6), 0, 0, 255)) << describe(small.pixel(1, 6));
    EXPECT_TRUE(near(small.pixel(6, 6), 255, 255, 255)) << describe(small.pixel(6, 6));

    // Stretched over the whole view.
    PngImage filled = paint(quadrants, { 80, 40 }, ui::ContentMode::ScaleToFill);
    EXPECT_TRUE(near(filled.pixel(5, 5), 255, 0, 0)) << describe(filled.pixel(5, 5));
    EXPECT_TRUE(near(filled.pixel(75, 35), 255, 255, 255)) << describe(filled.pixel(75, 35));
    EXPECT_TRUE(near(filled.pixel(75, 5), 0, 160, 0)) << describe(filled.pixel(75, 5));
}

TEST_F(ViewPainterPictureTest, DecodedPixelsArePaintedAtTheSizeTheImageShowsThem)
{
    // 4 by 2 pixels, left half red and right half blue, shown twice as wide as its pixels (8 by 2
    // points): fitted into 80 by 40 points it covers 80 by 20, from y 10.
    auto pixels = std::make_shared<ui::ImagePixels>();
    pixels->width = 4;
    pixels->height = 2;
    pixels->pixels = { 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu };
    auto image = ui::Image::fromPixels(pixels, { 8, 2 });
    ASSERT_TRUE(image && image->isOpaque());
    PngImage fitted = paint(image, { 80, 40 }, ui::ContentMode::ScaleAspectFit);
    ASSERT_TRUE(fitted.ok());
    EXPECT_TRUE(near(fitted.pixel(10, 20), 255, 0, 0)) << describe(fitted.pixel(10, 20));
    EXPECT_TRUE(near(fitted.pixel(70, 20), 0, 0, 255)) << describe(fitted.pixel(70, 20));
    EXPECT_TRUE(sameColor(fitted.pixel(10, 5), ui::Color::white())) << "above the fitted picture: " << describe(fitted.pixel(10, 5));
    EXPECT_TRUE(sameColor(fitted.pixel(70, 35), ui::Color::white())) << "below it: " << describe(fitted.pixel(70, 35));

    // Fewer pixels than its sides need: no image.
    auto cut = std::make_shared<ui::ImagePixels>(*pixels);
    cut->pixels.pop_back();
    EXPECT_FALSE(ui::Image::fromPixels(cut, { 4, 2 }));
}

TEST_F(ViewPainterPictureTest, AFileThatCannotBeTrustedPaintsNothingAndAGoodPngStillPaints)
{
    const std::string jpeg = bytesOf(quadrants);
    ASSERT_FALSE(jpeg.empty());
    std::string huge = jpeg;
    size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge[frame + 7] = '\x7F'; // 32512 pixels wide

    // A PNG of one colour, written by Cairo.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string pngPath = m_folder.file("blue.png");
    ASSERT_EQ(cairo_surface_write_to_png(surface, pngPath.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    const std::string png = bytesOf(pngPath);

    struct Case {
        const char* what;
        std::string path;
        bool painted;
    } cases[] = {
        { "a good PNG", pngPath, true },
        { "a PNG named as a JPEG", write("blue.jpg", png), true },
        { "a JPEG named as a PNG", write("photo.png", jpeg), true },
        { "a JPEG cut short", write("cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)), false },
        { "a JPEG without its end", write("no-end.jpg", jpeg.substr(0, jpeg.size() - 2)), false },
        { "a JPEG with a damaged header", write("damaged.jpg", jpeg.substr(0, 20) + "junk" + jpeg.substr(20)),
            false },
        { "a JPEG declaring a huge width", write("huge.jpg", huge), false },
        { "a PNG cut short", write("cut.png", png.substr(0, png.size() / 2)), false },
        { "text", write("notes.jpg", "not a picture at all"), false },
    };
    for (const auto& c : cases) {
        PngImage picture = paint(c.path, { 40, 40 }, ui::ContentMode::ScaleToFill);
        ASSERT_TRUE(picture.ok()) << c.what;
        ui::Color middle = picture.pixel(20, 20);
        if (c.painted)
            EXPECT_FALSE(sameColor(middle, ui::Color::white())) << c.what << " was not painted";
        else
            EXPECT_TRUE(sameColor(middle, ui::Color::white())) << c.what << " painted " << describe(middle);
    }
}

// A PNG of `width` by `height` pixels in four flat quadrants: red, green (0, 160, 0), blue and
// white.
std::string quadrantsPng(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const double colors[4][3] = { { 1, 0, 0 }, { 0, 160 / 255.0, 0 }, { 0, 0, 1 }, { 1, 1, 1 } };
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        cairo_set_source_rgb(cr, colors[quadrant][0], colors[quadrant][1], colors[quadrant][2]);
        cairo_rectangle(cr, quadrant % 2 * width / 2.0, quadrant / 2 * height / 2.0, width / 2.0, height / 2.0);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

TEST(DecodedPictureTest, APictureIsHeldAtTheSizeItIsShownAndStillPaintsWhole)
{
    auto png = media::inspectStillImage(quadrantsPng(600, 400));
    auto jpeg = media::inspectStillImage(bytesOf(quadrants));
    ASSERT_TRUE(png.ok() && jpeg.ok());
    struct Case {
        const media::StillImageFile* file;
        ui::Size shown;
        ui::Size held;
    };
    const Case cases[] = {
        { &png.value(), { 150, 100 }, { 150, 100 } },
        // Covering a square box, within the box's pixels: wider than the box where it is fitted.
        { &png.value(), { 300, 300 }, { 368, 245 } },
        // A strip as wide as the picture: its pixel count, not its width.
        { &png.value(), { 600, 50 }, { 213, 142 } },
        { &png.value(), { 1200, 800 }, { 600, 400 } },
        { &png.value(), {}, { 600, 400 } },
        // 32 by 32, halved as it is decoded, then brought down the rest of the way.
        { &jpeg.value(), { 12, 12 }, { 12, 12 } },
        { &jpeg.value(), { 16, 16 }, { 16, 16 } },
    };
    for (const auto& c : cases) {
        auto picture = DecodedPicture::decode(*c.file, c.shown);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelSize().width, c.held.width) << c.shown.width << "x" << c.shown.height;
        EXPECT_EQ(picture->pixelSize().height, c.held.height) << c.shown.width << "x" << c.shown.height;
        EXPECT_EQ(picture->size().width, c.file->width);

        // Painted at the size it is shown, every quadrant is where it was.
        const int wide = int(c.shown.width > 0 ? c.shown.width : 600);
        const int high = int(c.shown.height > 0 ? c.shown.height : 400);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wide, high);
        cairo_t* cr = cairo_create(target);
        EXPECT_TRUE(Canvas(cr).drawPicture(*picture, { { 0, 0 }, { double(wide), double(high) } }));
        cairo_destroy(cr);
        cairo_surface_flush(target);
        auto pixelAt = [&](double x, double y) {
            const auto* row = cairo_image_surface_get_data(target) + int(y * high) * cairo_image_surface_get_stride(target);
            const uint32_t value = reinterpret_cast<const uint32_t*>(row)[int(x * wide)];
            return ui::Color::fromRGB255(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF, (value >> 24) / 255.0);
        };
        const int expected[4][3] = { { 255, 0, 0 }, { 0, 160, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const auto got = pixelAt(quadrant % 2 ? 0.75 : 0.25, quadrant / 2 ? 0.75 : 0.25);
            EXPECT_TRUE(near(got, expected[quadrant][0], expected[quadrant][1], expected[quadrant][2]))
                << "quadrant " << quadrant << " shown at " << wide << "x" << high << ": " << describe(got);
        }
        cairo_surface_destroy(target);
    }
}

} // namespace
} // namespace print
