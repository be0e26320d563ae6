// A picture on an opaque background is recorded, then played back and written a band of rows
// at a time: its pixels are the ones the same tree painted whole gives, wherever the bands'
// ends cut through the text and the shapes. One with a photograph is played back whole.

#include "platform/print/ViewPainter.h"

#include "platform/print/PrintTestSupport.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace print {
namespace {

using printtest::PngImage;

// 32 by 32 pixels in four flat quadrants, scaled up across a band's end.
const std::string quadrantsAcrossBands = LECTORO_TESTS_DIR "/platform/media/pictures/quadrants-420.jpg";

// A screen's worth of what a page shows: lines of text every few points (at scale 2 a band is
// 64 points high), a rounded, bordered box, a translucent panel and, if asked, a photograph,
// over an opaque white root.
std::shared_ptr<ui::View> screen(const ui::Size& size, bool withPhoto)
{
    auto root = ui::View::create({ { 0, 0 }, size });
    root->setBackgroundColor(ui::Color::white());
    for (int line = 0; line < 14; ++line) {
        auto label = ui::Label::create({ { 10, 8.0 + line * 21.3 }, { size.width - 20, 24 } });
        label->setFont(ui::Font::systemFont(17 + line % 3));
        label->setText("Bands cut through these words, line " + std::to_string(line) + " of the page");
        root->addSubview(label);
    }
    auto box = ui::View::create({ { 20, 50 }, { 90, 90 } });
    box->setBackgroundColor(ui::Color::fromRGB255(40, 120, 200));
    box->layer()->setCornerRadius(14);
    box->layer()->setBorderWidth(3);
    box->layer()->setBorderColor(ui::Color::fromRGB255(200, 40, 40));
    root->addSubview(box);
    auto panel = ui::View::create({ { 60, 110 }, { 120, 60 } });
    panel->setBackgroundColor(ui::Color::fromRGB255(250, 200, 0));
    panel->setAlpha(0.5);
    root->addSubview(panel);
    if (withPhoto) {
        auto photo = ui::ImageView::create(ui::Image::fromFile(quadrantsAcrossBands));
        photo->setFrame({ { 130, 40 }, { 50, 50 } });
        photo->setContentMode(ui::ContentMode::ScaleToFill);
        root->addSubview(photo);
    }
    return root;
}

class ViewPainterBandsTest : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }

    PngImage paint(const ui::View& root, std::optional<ui::Color> background, double scale, const std::string& name)
    {
        ImageOptions options;
        options.scale = scale;
        options.background = background;
        std::string path = m_folder.file(name);
        EXPECT_TRUE(writePNG(root, path, options));
        return PngImage(path);
    }

    printtest::TemporaryFolder m_folder;
};

TEST_F(ViewPainterBandsTest, APicturePaintedInBandsIsThePicturePaintedWhole)
{
    // Three bands of 128 rows at scale 1, five at scale 2, eight at scale 3.
    for (auto [scale, withPhoto] : { std::pair { 1.0, false }, { 2.0, false }, { 3.0, false }, { 2.0, true } }) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << (withPhoto ? ", with a photograph" : ""));
        auto root = screen({ 200, 300 }, withPhoto);
        // On an opaque background: in bands. With none (the root's own white under it all):
        // whole.
        PngImage banded = paint(*root, ui::Color::white(), scale, "banded.png");
        PngImage whole = paint(*root, std::nullopt, scale, "whole.png");
        ASSERT_TRUE(banded.ok());
        ASSERT_TRUE(whole.ok());
        ASSERT_EQ(banded.width(), whole.width());
        ASSERT_EQ(banded.height(), whole.height());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                ui::Color a = banded.pixel(x, y);
                ui::Color b = whole.pixel(x, y);
                if ((a.redComponent() != b.redComponent() || a.greenComponent() != b.greenComponent()
                        || a.blueComponent() != b.blueComponent() || a.alpha() != b.alpha())
                    && differing++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << a.toDebugString() << " in bands, "
                                  << b.toDebugString() << " whole";
            }
        }
        EXPECT_EQ(differing, 0);
        // The picture is not blank: the box is in it, and the photograph's red quadrant.
        EXPECT_LT(whole.pixel(static_cast<int>(60 * scale), static_cast<int>(100 * scale)).redComponent(), 0.5);
        if (withPhoto)
            EXPECT_GT(whole.pixel(static_cast<int>(140 * scale), static_cast<int>(50 * scale)).redComponent(), 0.9);
    }
}

// A picture whose width in pixels is not whole leaves its last column partly uncovered by the
// background: not opaque after all, it is painted whole and written with its transparency.
TEST_F(ViewPainterBandsTest, APictureNotOpaqueAfterAllIsPaintedWhole)
{
    auto root = ui::View::create({ { 0, 0 }, { 100.5, 300 } });
    auto bar = ui::View::create({ { 0, 280 }, { 100.5, 10 } });
    bar->setBackgroundColor(ui::Color::black());
    root->addSubview(bar);
    PngImage picture = paint(*root, ui::Color::white(), 1, "uneven.png");
    ASSERT_TRUE(picture.ok());
    ASSERT_EQ(picture.width(), 101);
    ASSERT_EQ(picture.height(), 300);
    EXPECT_TRUE(printtest::sameColor(picture.pixel(50, 10), ui::Color::white()));
    EXPECT_TRUE(printtest::sameColor(picture.pixel(50, 285), ui::Color::black()));
    EXPECT_NEAR(picture.pixel(100, 10).alpha(), 0.5, 0.01);
}

} // namespace
} // namespace print
