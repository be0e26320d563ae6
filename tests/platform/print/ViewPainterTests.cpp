#include "platform/print/ViewPainter.h"

#include "platform/print/PrintTestSupport.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>

#include <filesystem>
#include <tuple>

namespace print {
namespace {

using printtest::PngImage;
using printtest::sameColor;

class ViewPainterTest : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }

    // Darkest pixel's brightness in a rectangle (1 white … 0 black).
    static double darkest(const PngImage& png, int x0, int y0, int x1, int y1)
    {
        double least = 1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ui::Color c = png.pixel(x, y);
                least = std::min(least, (c.redComponent() + c.greenComponent() + c.blueComponent()) / 3);
            }
        }
        return least;
    }

    // The leftmost and rightmost columns with ink darker than mid grey; {-1, -1} for none.
    static std::pair<int, int> inkColumns(const PngImage& png)
    {
        std::pair<int, int> columns { -1, -1 };
        for (int x = 0; x < png.width(); ++x) {
            for (int y = 0; y < png.height(); ++y) {
                ui::Color c = png.pixel(x, y);
                if ((c.redComponent() + c.greenComponent() + c.blueComponent()) / 3 < 0.5) {
                    if (columns.first < 0)
                        columns.first = x;
                    columns.second = x;
                    break;
                }
            }
        }
        return columns;
    }

    // The system face's extents of one line at the size.
    static cairo_text_extents_t systemFaceExtents(const std::string& text, double size)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return extents;
    }

    // One label of text over white, painted at one pixel a point.
    PngImage paintLabel(const std::string& text, const ui::Font& font, ui::TextAlignment alignment,
        const std::string& name, double width = 400)
    {
        auto root = ui::View::create({ { 0, 0 }, { width, 40 } });
        root->setBackgroundColor(ui::Color::white());
        auto label = ui::Label::create();
        label->setFont(font);
        label->setText(text);
        label->setTextAlignment(alignment);
        label->setFrame({ { 0, 0 }, { width, 40 } });
        root->addSubview(label);
        std::string path = m_folder.file(name);
        EXPECT_TRUE(writePNG(*root, path));
        return PngImage(path);
    }

    printtest::TemporaryFolder m_folder;
};

// A filled panel edged by its shadow shows the edge: the paper beside it darkens, most near
// the panel and on the side the shadow falls; a clear view or one without shadow casts none.
TEST_F(ViewPainterTest, AFilledLayersShadowDarkensThePaperBesideIt)
{
    const ui::Color paper = ui::Color::fromRGB255(250, 248, 243);
    auto root = ui::View::create({ { 0, 0 }, { 200, 100 } });
    root->setBackgroundColor(paper);
    auto panel = [&](double x, bool filled, double opacity) {
        auto view = ui::View::create({ { x, 30 }, { 40, 40 } });
        if (filled)
            view->setBackgroundColor(ui::Color::white());
        view->layer()->setShadowOffset({ 0, 2 });
        view->layer()->setShadowRadius(3);
        view->layer()->setShadowOpacity(opacity);
        root->addSubview(view);
    };
    panel(20, true, 0.8);
    panel(80, false, 0.8);
    panel(140, true, 0);

    std::string path = m_folder.file("shadow.png");
    ASSERT_TRUE(writePNG(*root, path, { 1, std::nullopt, nullptr, std::nullopt }));
    PngImage png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(sameColor(png.pixel(40, 50), ui::Color::white())) << "the panel stays white";
    double below = darkest(png, 30, 71, 50, 72);
    double farBelow = darkest(png, 30, 76, 50, 77);
    EXPECT_LT(below, paper.redComponent() - 0.05) << "the edge under the panel is shadowed";
    EXPECT_LT(below, farBelow) << "the shadow fades away from the panel";
    EXPECT_TRUE(sameColor(png.pixel(40, 90), paper)) << "beyond the blur the paper shows";
    EXPECT_TRUE(sameColor(png.pixel(100, 71), paper)) << "a clear view casts no shadow";
    EXPECT_TRUE(sameColor(png.pixel(160, 71), paper)) << "no opacity, no shadow";
}

TEST_F(ViewPainterTest, FramesColoursBordersCornersOpacityAndHiddenViews)
{
    const ui::Color paper = ui::Color::fromRGB255(238, 240, 243);
    const ui::Color bar = ui::Color::fromRGB255(30, 111, 217);
    auto root = ui::View::create({ { 0, 0 }, { 200, 100 } });
    root->setBackgroundColor(paper);
    auto top = ui::View::create({ { 0, 0 }, { 200, 20 } });
    top->setBackgroundColor(bar);
    root->addSubview(top);
    auto card = ui::View::create({ { 100, 40 }, { 80, 40 } });
    card->setBackgroundColor(ui::Color::white());
    card->layer()->setCornerRadius(10);
    card->layer()->setBorderWidth(2);
    card->layer()->setBorderColor(ui::Color::red());
    root->addSubview(card);
    auto hidden = ui::View::create({ { 10, 40 }, { 20, 20 } });
    hidden->setBackgroundColor(ui::Color::black());
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto faded = ui::View::create({ { 40, 40 }, { 20, 20 } });
    faded->setBackgroundColor(ui::Color::black());
    faded->setAlpha(0.5);
    root->addSubview(faded);
    // A child moved by its parent's bounds origin (a scrolled view).
    auto scroller = ui::View::create({ { 0, 80 }, { 40, 20 } });
    scroller->setBounds({ { 20, 0 }, { 40, 20 } });
    auto inside = ui::View::create({ { 20, 0 }, { 10, 20 } });
    inside->setBackgroundColor(ui::Color::green());
    scroller->addSubview(inside);
    root->addSubview(scroller);

    std::string path = m_folder.file("tree.png");
    ASSERT_TRUE(writePNG(*root, path, { 2, std::nullopt, nullptr, std::nullopt }));
    PngImage png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 400);
    EXPECT_EQ(png.height(), 200);
    EXPECT_TRUE(sameColor(png.pixel(10, 10), bar));
    EXPECT_TRUE(sameColor(png.pixel(10, 70), paper));
    EXPECT_TRUE(sameColor(png.pixel(280, 120), ui::Color::white()));
    EXPECT_TRUE(sameColor(png.pixel(280, 81), ui::Color::red())) << png.pixel(280, 81);
    // Outside the rounded corner the paper shows.
    EXPECT_TRUE(sameColor(png.pixel(201, 81), paper));
    EXPECT_TRUE(sameColor(png.pixel(40, 100), paper));
    ui::Color half = png.pixel(100, 100);
    EXPECT_NEAR(half.redComponent(), paper.redComponent() / 2, 0.02);
    EXPECT_TRUE(sameColor(png.pixel(2, 190), ui::Color::green()));
    EXPECT_TRUE(sameColor(png.pixel(30, 190), paper));
}

TEST_F(ViewPainterTest, ATranslucentViewShowsAllItHoldsEvenPastItsBounds)
{
    // A half-transparent black view (20..60) whose subview, a turned subview and a shape
    // reach past its bounds: all of them show at half strength, once.
    auto root = ui::View::create({ { 0, 0 }, { 200, 100 } });
    root->setBackgroundColor(ui::Color::white());
    auto faded = ui::View::create({ { 20, 20 }, { 40, 40 } });
    faded->setBackgroundColor(ui::Color::black());
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto wide = ui::View::create({ { 30, 0 }, { 60, 10 } });
    wide->setBackgroundColor(ui::Color::black());
    faded->addSubview(wide);
    auto turned = ui::View::create({ { 100, 20 }, { 20, 20 } });
    turned->setBackgroundColor(ui::Color::black());
    turned->setTransform(ui::AffineTransform::scale(2, 1));
    faded->addSubview(turned);
    auto shape = ui::ShapeLayer::create();
    shape->setPath(ui::BezierPath::rect({ { 0, 50 }, { 20, 20 } }));
    shape->setFillColor(ui::Color::black());
    faded->layer()->addSublayer(shape);

    std::string path = m_folder.file("faded.png");
    ASSERT_TRUE(writePNG(*root, path));
    PngImage png(path);
    ASSERT_TRUE(png.ok());
    for (auto [x, y, name] : { std::tuple { 40, 40, "the view" }, std::tuple { 100, 25, "its subview past its edge" },
             std::tuple { 130, 50, "its turned subview" }, std::tuple { 30, 80, "its shape" } }) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(png.pixel(x, y).redComponent(), 0.5, 0.02);
    }
    EXPECT_TRUE(sameColor(png.pixel(170, 50), ui::Color::white()));
}

TEST_F(ViewPainterTest, AScrolledTextViewShowsTheLinesScrolledTo)
{
    // Two lines of words, then empty lines: scrolled to its end the text view shows no ink,
    // at its start the words.
    auto root = ui::View::create({ { 0, 0 }, { 200, 200 } });
    root->setBackgroundColor(ui::Color::white());
    auto text = ui::TextView::create({ { 20, 20 }, { 160, 60 } });
    text->setFont(ui::Font::systemFont(17));
    text->setText("Line one\nLine two" + std::string(12, '\n') + "end");
    root->addSubview(text);
    ASSERT_GT(text->contentSize().height, 200);
    struct Case {
        double offset;
        bool inked;
    };
    for (const Case& c : { Case { 0, true }, Case { 100, false } }) {
        SCOPED_TRACE(c.offset);
        text->setContentOffset({ 0, c.offset });
        std::string path = m_folder.file("text.png");
        ASSERT_TRUE(writePNG(*root, path));
        PngImage png(path);
        EXPECT_EQ(darkest(png, 20, 20, 180, 80) < 0.5, c.inked);
        // Nothing of the text shows outside the view.
        EXPECT_DOUBLE_EQ(darkest(png, 0, 82, 200, 200), 1.0);
    }
}

TEST_F(ViewPainterTest, ALineIsSetAtItsFacesOwnWidthAndAlignedByIt)
{
    // Wide and narrow words, whose face widths are far from the metric's (the metric gives
    // "WWWW" 48 points at 20 points, the system face nearly 80).
    const std::string text = "WWWW iiii WWWW";
    const ui::Font font = ui::Font::systemFont(20);
    const auto face = systemFaceExtents(text, 20);
    const double metric = ui::TextMetrics::widthOfLine(text, font);
    ASSERT_GT(face.width, metric + 20);

    struct Case {
        ui::TextAlignment alignment;
        double origin;
    };
    for (const Case& c : { Case { ui::TextAlignment::Left, 0 }, Case { ui::TextAlignment::Center, (400 - face.x_advance) / 2 },
             Case { ui::TextAlignment::Right, 400 - face.x_advance } }) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto png = paintLabel(text, font, c.alignment, "line.png", 400);
        ASSERT_TRUE(png.ok());
        auto [left, right] = inkColumns(png);
        // The ink spans the face's own width of the whole line (not fitted word by word into
        // the metric's widths), placed by that width: a centred line sits in the middle, a
        // right-aligned one ends at the edge (a few pixels of anti-aliasing and hinting apart).
        EXPECT_NEAR(left, c.origin + face.x_bearing, 3);
        EXPECT_NEAR(right, c.origin + face.x_bearing + face.width, 3);
    }
}

TEST_F(ViewPainterTest, ALineTheFaceSetsWiderThanItsLabelIsNarrowedIntoIt)
{
    // The metric lays the line out in the label; the system face would set it far wider.
    const std::string text = "WWWW iiii WWWW";
    const ui::Font font = ui::Font::systemFont(20);
    const double metric = ui::TextMetrics::widthOfLine(text, font);
    ASSERT_GT(systemFaceExtents(text, 20).width, metric + 20);
    const double width = std::ceil(metric) + 20;
    for (auto alignment : { ui::TextAlignment::Left, ui::TextAlignment::Center, ui::TextAlignment::Right }) {
        SCOPED_TRACE(static_cast<int>(alignment));
        // The label sits in the middle of a wider picture, so ink past it would show.
        auto root = ui::View::create({ { 0, 0 }, { width + 200, 40 } });
        root->setBackgroundColor(ui::Color::white());
        auto label = ui::Label::create();
        label->setFont(font);
        label->setText(text);
        label->setTextAlignment(alignment);
        label->setFrame({ { 100, 0 }, { width, 40 } });
        root->addSubview(label);
        std::string path = m_folder.file("narrowed.png");
        ASSERT_TRUE(writePNG(*root, path));
        PngImage png(path);
        auto [left, right] = inkColumns(png);
        EXPECT_GE(left, 100 - 1);
        EXPECT_LE(right, 100 + width + 1);
        // Narrowed, not cut: the line still spans most of the label.
        EXPECT_GT(right - left, width - 12);
    }
}

TEST_F(ViewPainterTest, AFaceRegisteredFromAFileIsDrawnFromThatFile)
{
    // A face name the system does not know, registered from a copy of a text face.
    const std::string file = m_folder.file("Mystery-Regular.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", file);
    ASSERT_TRUE(ui::FontRegistry::shared().registerFontFile(file));
    const ui::Font mystery("Mystery-Regular", 30);
    EXPECT_EQ(fontFileFor(mystery), file);
    // A weight the face does not have is left to the system's closest face.
    EXPECT_EQ(fontFileFor(mystery.withWeight(ui::FontWeight::Bold)), std::nullopt);
    EXPECT_EQ(fontFileFor(ui::Font::systemFont(30)), std::nullopt);

    auto fromFile = paintLabel("Rag", mystery, ui::TextAlignment::Left, "file.png", 120);
    auto fallback = paintLabel("Rag", ui::Font::systemFont(30), ui::TextAlignment::Left, "system.png", 120);
    ASSERT_TRUE(fromFile.ok() && fallback.ok());
    int differing = 0;
    for (int y = 0; y < fromFile.height(); ++y) {
        for (int x = 0; x < fromFile.width(); ++x)
            differing += sameColor(fromFile.pixel(x, y), fallback.pixel(x, y)) ? 0 : 1;
    }
    EXPECT_GT(differing, 50);
    ui::FontRegistry::shared().resetForTesting();
}

TEST_F(ViewPainterTest, AttributedRunsKeepTheirColoursAndBaselineOffsets)
{
    // Two glyph runs in one label: the first lowered, the second raised by 6 points.
    auto paintRow = [&](double first, double second, const std::string& name) {
        auto root = ui::View::create({ { 0, 0 }, { 120, 60 } });
        root->setBackgroundColor(ui::Color::white());
        base::AttributedString text("MM");
        text.addForegroundColor({ 0, 1 }, ui::colorAttr(ui::Color::red()));
        text.addForegroundColor({ 1, 1 }, ui::colorAttr(ui::Color::blue()));
        text.addBaselineOffset({ 0, 1 }, first);
        text.addBaselineOffset({ 1, 1 }, second);
        auto label = ui::Label::create();
        label->setFont(ui::Font::systemFont(30));
        label->setAttributedText(text);
        label->setFrame({ { 0, 0 }, { 120, 60 } });
        root->addSubview(label);
        std::string path = m_folder.file(name);
        EXPECT_TRUE(writePNG(*root, path));
        return PngImage(path);
    };
    // The ink of a colour: its topmost and lowest rows.
    auto inkRows = [](const PngImage& png, const ui::Color& ink, int x0, int x1) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                ui::Color c = png.pixel(x, y);
                bool isInk = std::abs(c.redComponent() - ink.redComponent()) < 0.25
                    && std::abs(c.blueComponent() - ink.blueComponent()) < 0.25 && c.greenComponent() < 0.4;
                if (isInk) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
        }
        return std::pair { top, bottom };
    };
    auto flat = paintRow(0, 0, "flat.png");
    auto moved = paintRow(-3, 6, "moved.png");
    ASSERT_TRUE(flat.ok() && moved.ok());
    // "M" at 30 points is 18 wide by the metric: the red one left of x 18, the blue one after.
    auto redFlat = inkRows(flat, ui::Color::red(), 0, 17);
    auto blueFlat = inkRows(flat, ui::Color::blue(), 19, 40);
    ASSERT_GE(redFlat.first, 0);
    ASSERT_GE(blueFlat.first, 0);
    EXPECT_NEAR(redFlat.first, blueFlat.first, 1);
    auto redMoved = inkRows(moved, ui::Color::red(), 0, 17);
    auto blueMoved = inkRows(moved, ui::Color::blue(), 19, 40);
    // Apart by the difference of their offsets, the lowered run 9 points below the raised.
    EXPECT_NEAR(redMoved.first - blueMoved.first, 9, 1.5);
    EXPECT_NEAR((redMoved.second - redMoved.first), (redFlat.second - redFlat.first), 1);
}

// A row of mixed Hebrew and English with coloured words (a search row's hits) reads in order
// as one line: the English words stand where the sentence puts them, a space on each side.
TEST_F(ViewPainterTest, AttributedRunsOfMixedWaysStandInReadingOrderWithTheirSpaces)
{
    const std::string first = "\u05D0\u05D1\u05D2 ";
    const std::string second = " \u05D3\u05D4\u05D5 ";
    base::AttributedString text(first + "zebra" + second + "xyz");
    const size_t red = base::utf16Length(first);
    const size_t blue = red + 5 + base::utf16Length(second);
    text.addForegroundColor({ 0, base::utf16Length(text.string()) }, ui::colorAttr(ui::Color::black()));
    text.addForegroundColor({ red, 5 }, ui::colorAttr(ui::Color::red()));
    text.addForegroundColor({ blue, 3 }, ui::colorAttr(ui::Color::blue()));
    auto root = ui::View::create({ { 0, 0 }, { 400, 40 } });
    root->setBackgroundColor(ui::Color::white());
    auto label = ui::Label::create();
    label->setFont(ui::Font::systemFont(20));
    label->setAttributedText(text);
    label->setFrame({ { 0, 0 }, { 400, 40 } });
    root->addSubview(label);
    std::string path = m_folder.file("mixed-ways.png");
    ASSERT_TRUE(writePNG(*root, path));
    PngImage png(path);
    ASSERT_TRUE(png.ok());
    // Columns holding ink of the colour (black: dark in every channel).
    auto columns = [&](auto isInk) {
        std::vector<int> found;
        for (int x = 0; x < png.width(); ++x) {
            for (int y = 0; y < png.height(); ++y) {
                if (isInk(png.pixel(x, y))) {
                    found.push_back(x);
                    break;
                }
            }
        }
        return found;
    };
    auto redInk = columns([](const ui::Color& c) { return c.redComponent() > 0.6 && c.greenComponent() < 0.4 && c.blueComponent() < 0.4; });
    auto blueInk = columns([](const ui::Color& c) { return c.blueComponent() > 0.6 && c.redComponent() < 0.4 && c.greenComponent() < 0.4; });
    auto blackInk = columns([](const ui::Color& c) { return c.redComponent() < 0.3 && c.greenComponent() < 0.3 && c.blueComponent() < 0.3; });
    ASSERT_FALSE(redInk.empty());
    ASSERT_FALSE(blueInk.empty());
    ASSERT_FALSE(blackInk.empty());
    // The row starts in Hebrew, so it reads from the right: "xyz" (last) stands leftmost and
    // the Hebrew word the row starts with rightmost, "zebra" between the Hebrew words.
    EXPECT_LT(blueInk.back(), redInk.front());
    EXPECT_LT(blueInk.back(), blackInk.front() + 1);
    EXPECT_GT(blackInk.back(), redInk.back());
    // A space apart from the Hebrew on each side: the gap to the nearest black ink is more
    // than a glyph's side bearings.
    const double space = systemFaceExtents(" ", 20).x_advance;
    int left = -1;
    int right = -1;
    for (int x : blackInk) {
        if (x < redInk.front())
            left = x;
        if (x > redInk.back() && right < 0)
            right = x;
    }
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_GT(redInk.front() - left, space * 0.75);
    EXPECT_GT(right - redInk.back(), space * 0.75);
}

// A line is measured in the font it is measured for, whatever the canvas drew last: a canvas
// that drew a line of marks in a face with no letters measured words in fallback faces.
TEST_F(ViewPainterTest, ALineIsMeasuredInItsOwnFaceWhateverWasDrawnBefore)
{
    const std::string text = "The harbour wall";
    const std::string words = m_folder.file("Words-Regular.ttf");
    const std::string marks = m_folder.file("Marks-Regular.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", words);
    std::filesystem::copy_file("/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf", marks);
    ASSERT_TRUE(ui::FontRegistry::shared().registerFontFile(words));
    ASSERT_TRUE(ui::FontRegistry::shared().registerFontFile(marks));
    const ui::Font wordFace("Words-Regular", 14);
    const ui::Font markFace("Marks-Regular", 14);
    ASSERT_EQ(codePointsWithoutGlyph(text, wordFace), std::vector<char32_t> {});
    auto widthAfter = [&](const std::string& drawnFirst) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
        cairo_t* cr = cairo_create(surface);
        Canvas canvas(cr);
        if (!drawnFirst.empty())
            canvas.drawLine(drawnFirst, { markFace, ui::Color::black(), ui::TextAlignment::Left, false }, { 0, 0 });
        double width = canvas.faceWidth(text, wordFace);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return width;
    };
    const double alone = widthAfter("");
    EXPECT_GT(alone, 50);
    EXPECT_DOUBLE_EQ(widthAfter("\u2605\u2606"), alone);
}

// A row narrowed into its label (a search row on a phone) keeps the space before a coloured
// word: each run goes on where the one before it was drawn to, at the picture's scale.
TEST_F(ViewPainterTest, ANarrowedRowKeepsTheSpaceBeforeAColouredWord)
{
    const std::string before = "The gull flies over the pier and the harbour wall, out past the boats to the open sea a long ";
    base::AttributedString text(before + "pennant" + " flies.");
    text.addForegroundColor({ 0, base::utf16Length(text.string()) }, ui::colorAttr(ui::Color::black()));
    text.addForegroundColor({ base::utf16Length(before), 7 }, ui::colorAttr(ui::Color::blue()));
    // The reader's rows are set in a face registered from a file.
    const std::string file = m_folder.file("Row-Regular.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", file);
    ASSERT_TRUE(ui::FontRegistry::shared().registerFontFile(file));
    const double size = 14;
    const ui::Font face("Row-Regular", size);
    cairo_surface_t* measuring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(measuring);
    const double faceWidth = Canvas(cr).faceWidth(text.string(), face);
    cairo_destroy(cr);
    cairo_surface_destroy(measuring);
    const double narrowing = 0.93;
    auto root = ui::View::create({ { 0, 0 }, { faceWidth * narrowing, 30 } });
    root->setBackgroundColor(ui::Color::white());
    auto label = ui::Label::create();
    label->setFont(face);
    label->setNumberOfLines(1);
    label->setAttributedText(text);
    label->setFrame(root->bounds());
    root->addSubview(label);
    std::string path = m_folder.file("narrowed-row.png");
    ImageOptions options;
    options.scale = 2;
    ASSERT_TRUE(writePNG(*root, path, options));
    PngImage png(path);
    ASSERT_TRUE(png.ok());
    int blue = -1;
    int black = -1;
    for (int x = 0; x < png.width() && blue < 0; ++x) {
        for (int y = 0; y < png.height(); ++y) {
            ui::Color c = png.pixel(x, y);
            if (c.blueComponent() > 0.6 && c.redComponent() < 0.4 && c.greenComponent() < 0.4) {
                blue = x;
                break;
            }
            if (c.redComponent() < 0.4 && c.greenComponent() < 0.4 && c.blueComponent() < 0.4)
                black = x;
        }
    }
    ASSERT_GE(blue, 0);
    ASSERT_GE(black, 0);
    const double space = systemFaceExtents(" ", size).x_advance * narrowing * 2;
    EXPECT_GT(blue - black, space * 0.9) << "the space before the coloured word is " << blue - black << " pixels";
    ui::FontRegistry::shared().resetForTesting();
}

TEST_F(ViewPainterTest, ImagesAndAHostHookDrawIntoTheirViews)
{
    auto root = ui::View::create({ { 0, 0 }, { 100, 100 } });
    auto picture = ui::ImageView::create(ui::Image::fromFile(LECTORO_SAMPLES_DIR "/books/sample-pagebook/assets/pages/page-101.png"));
    picture->setFrame({ { 0, 0 }, { 50, 100 } });
    root->addSubview(picture);
    auto page = ui::View::create({ { 50, 0 }, { 50, 100 } });
    root->addSubview(page);

    ImageOptions options;
    options.background = ui::Color::white();
    std::vector<const ui::View*> hooked;
    options.contentHook = [&](const ui::View& view, Canvas& canvas) {
        hooked.push_back(&view);
        if (&view == page.get())
            canvas.fillRect(view.bounds(), ui::Color::blue());
    };
    std::string path = m_folder.file("image.png");
    ASSERT_TRUE(writePNG(*root, path, options));
    PngImage png(path);
    EXPECT_FALSE(sameColor(png.pixel(25, 50), ui::Color::white()));
    EXPECT_TRUE(sameColor(png.pixel(75, 50), ui::Color::blue()));
    EXPECT_EQ(hooked.size(), 3u);
}

// The text a label or field shows, read back from a PDF it is painted into (the text stays text).
std::string shownText(const ui::View& label, const std::string& path)
{
    ui::Size size = label.bounds().size;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), size.width + 40, size.height + 40);
    cairo_t* cr = cairo_create(surface);
    {
        Canvas canvas(cr);
        canvas.translate(20, 20);
        ViewPainter().paint(label, canvas);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::string text = printtest::pdfPageText(path, 1);
    // One line of words per shown line, without the layout's spacing.
    std::string words;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == '\f') {
            if (!words.empty() && words.back() != '|')
                words += '|';
            space = false;
        } else if (c == ' ') {
            space = !words.empty() && words.back() != '|';
        } else {
            if (space)
                words += ' ';
            space = false;
            words += c;
        }
    }
    while (!words.empty() && words.back() == '|')
        words.pop_back();
    return words;
}

TEST_F(ViewPainterTest, ALabelShowsTheLinesItsHeightAndLimitHoldAndEndsCutTextWithAnEllipsis)
{
    // 20-point lines of 24 points; "one two three" wraps one word a line at 50 points.
    struct Case {
        const char* name;
        std::string text;
        int numberOfLines;
        ui::LineBreakMode mode;
        double width;
        double height;
        std::string shown;
    };
    const Case cases[] = {
        { "all lines fit", "one two three", 0, ui::LineBreakMode::ByTruncatingTail, 50, 72, "one|two|three" },
        { "height holds two of three", "one two three", 0, ui::LineBreakMode::ByTruncatingTail, 50, 50, "one|two…" },
        { "limit of two lines", "one two three", 2, ui::LineBreakMode::ByTruncatingTail, 50, 200, "one|two…" },
        { "wrapping mode cuts without a mark", "one two three", 0, ui::LineBreakMode::ByWordWrapping, 50, 50, "one|two" },
        { "less than a line still shows one", "one two three", 0, ui::LineBreakMode::ByTruncatingTail, 50, 10, "one…" },
        { "one line at a line break", "first\nsecond", 1, ui::LineBreakMode::ByTruncatingTail, 200, 30, "first…" },
        { "one line too wide", "a very long title", 1, ui::LineBreakMode::ByTruncatingTail, 90, 30, "a very lo…" },
        { "one line that fits", "short", 1, ui::LineBreakMode::ByTruncatingTail, 200, 30, "short" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = ui::Label::create({ { 0, 0 }, { c.width, c.height } });
        label->setFont(ui::Font::systemFont(20));
        label->setNumberOfLines(c.numberOfLines);
        label->setLineBreakMode(c.mode);
        label->setText(c.text);
        EXPECT_EQ(shownText(*label, m_folder.file("label.pdf")), c.shown);
    }
}

TEST_F(ViewPainterTest, AFieldAsWideAsItsOwnSizeShowsItsWholeText)
{
    // A borderless field's text starts at its edge; a bordered one keeps room inside its border,
    // and asks for it in its size.
    for (auto style : { ui::TextBorderStyle::None, ui::TextBorderStyle::RoundedRect }) {
        SCOPED_TRACE(static_cast<int>(style));
        auto field = ui::TextField::create();
        field->setFont(ui::Font::systemFont(16));
        field->setBorderStyle(style);
        field->setText("104");
        field->setFrame({ { 0, 0 }, { field->intrinsicContentSize().width, 30 } });
        EXPECT_EQ(shownText(*field, m_folder.file("field.pdf")), "104");
    }
}

TEST_F(ViewPainterTest, ANarrowFieldThatAdjustsItsSizeShowsItsWholeTextSmaller)
{
    // "Cover" in 16 points is about 45 wide: in 30 points it is cut unless the field may show
    // it smaller, and no smaller than its minimum.
    struct Case {
        const char* name;
        bool adjusts;
        double minimum;
        std::string shown;
    };
    const Case cases[] = {
        { "cut when it keeps its size", false, 0, "Co…" },
        { "whole when it may shrink", true, 8, "Cover" },
        { "cut when its minimum is too large", true, 15, "Co…" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = ui::TextField::create({ { 0, 0 }, { 30, 30 } });
        field->setFont(ui::Font::systemFont(16));
        field->setText("Cover");
        field->setAdjustsFontSizeToFitWidth(c.adjusts);
        field->setMinimumFontSize(c.minimum);
        EXPECT_EQ(shownText(*field, m_folder.file("field.pdf")), c.shown);
        EXPECT_LE(field->displayedFont().pointSize(), 16);
    }
    auto fits = ui::TextField::create({ { 0, 0 }, { 200, 30 } });
    fits->setFont(ui::Font::systemFont(16));
    fits->setText("Cover");
    fits->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(fits->displayedFont().pointSize(), 16) << "a text that fits keeps its size";
}

TEST_F(ViewPainterTest, AFieldBeingTypedIntoShowsItsInsertionPointAfterItsText)
{
    // A borderless, clear field reads as a label: only the insertion point, in the field's
    // tint, tells that it is being typed into. It stands where the next letter goes, by the
    // letters as drawn: after a typed name, not inside its last word; between the words when
    // moved there.
    const ui::Color tint = ui::Color::fromRGB255(220, 20, 60);
    struct Case {
        bool editing;
        std::optional<size_t> point;
    };
    for (const auto& c : { Case { false, std::nullopt }, Case { true, std::nullopt }, Case { true, 7 } }) {
        SCOPED_TRACE(c.editing ? (c.point ? "moved between the words" : "at the end") : "not editing");
        auto root = ui::View::create({ { 0, 0 }, { 240, 40 } });
        root->setBackgroundColor(ui::Color::white());
        auto field = ui::TextField::create({ { 10, 5 }, { 220, 30 } });
        field->setFont(ui::Font::systemFont(16));
        field->setTintColor(tint);
        field->setText("Harbour map");
        root->addSubview(field);
        if (c.editing)
            ASSERT_TRUE(field->becomeFirstResponder());
        if (c.point)
            field->setInsertionPoint(*c.point);
        std::string path = m_folder.file("typing.png");
        ASSERT_TRUE(writePNG(*root, path));
        PngImage png(path);
        // The letters' ink: the columns of the line holding a dark pixel.
        std::vector<int> inked;
        std::vector<int> tinted;
        for (int x = 10; x < 230; ++x) {
            bool ink = false;
            for (int y = 8; y < 33; ++y) {
                const ui::Color pixel = png.pixel(x, y);
                ink = ink || (pixel.redComponent() < 0.4 && pixel.greenComponent() < 0.4 && pixel.blueComponent() < 0.4);
            }
            if (ink)
                inked.push_back(x);
            if (sameColor(png.pixel(x, 20), tint))
                tinted.push_back(x);
        }
        ASSERT_FALSE(inked.empty()) << "the text is not drawn";
        EXPECT_EQ(!tinted.empty(), c.editing);
        if (tinted.empty())
            continue;
        if (!c.point) {
            EXPECT_GE(tinted.front(), inked.back()) << "the insertion point stands inside the text";
            EXPECT_LE(tinted.front(), inked.back() + 4) << "the insertion point stands away from the text";
            continue;
        }
        // The gap between the words: the widest run of columns without ink inside the text.
        int gapStart = 0, gapEnd = 0;
        for (size_t i = 1; i < inked.size(); ++i) {
            if (inked[i] - inked[i - 1] > gapEnd - gapStart) {
                gapStart = inked[i - 1];
                gapEnd = inked[i];
            }
        }
        EXPECT_GE(tinted.front(), gapStart) << "the insertion point stands inside the first word";
        EXPECT_LE(tinted.back(), gapEnd) << "the insertion point stands inside the second word";
    }
}

TEST_F(ViewPainterTest, AnEmptyFieldShowsTheFrameOfItsBorderStyle)
{
    // An answer field on a page has no background of its own: its border style is all a
    // reader sees of it before typing.
    struct Case {
        ui::TextBorderStyle style;
        bool framed;
    };
    for (const auto& c : { Case { ui::TextBorderStyle::None, false }, Case { ui::TextBorderStyle::Line, true },
             Case { ui::TextBorderStyle::Bezel, true }, Case { ui::TextBorderStyle::RoundedRect, true } }) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto root = ui::View::create({ { 0, 0 }, { 100, 60 } });
        root->setBackgroundColor(ui::Color::fromRGB255(160, 220, 255));
        auto field = ui::TextField::create({ { 20, 15 }, { 60, 30 } });
        field->setBorderStyle(c.style);
        root->addSubview(field);
        std::string path = m_folder.file("field.png");
        ASSERT_TRUE(writePNG(*root, path));
        PngImage png(path);
        const bool edge = !sameColor(png.pixel(20, 30), ui::Color::fromRGB255(160, 220, 255));
        EXPECT_EQ(edge, c.framed);
        EXPECT_TRUE(sameColor(png.pixel(5, 5), ui::Color::fromRGB255(160, 220, 255))) << "nothing outside the field";
    }
}

TEST_F(ViewPainterTest, PicturesThatCannotBeMadeFailWithAReason)
{
    auto empty = ui::View::create();
    auto result = writePNG(*empty, m_folder.file("empty.png"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, errorNothingToDraw);

    auto view = ui::View::create({ { 0, 0 }, { 10, 10 } });
    result = writePNG(*view, m_folder.file("no/such/folder/view.png"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, imageErrorDomain);
    EXPECT_EQ(result.error().code, errorCannotWrite);
}

} // namespace
} // namespace print
