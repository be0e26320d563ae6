/*
 * Loads a page book from a folder and draws each of its pages as a PNG image, a full-size one and,
 * where the page names one, a thumbnail. drawSamplePageBook walks chapters and page IDs and hands
 * each page to writePage. writePage paints a blank view through a content hook that calls
 * drawPage. drawPage lays paper, an optional running head, the figure the figures table keys to
 * the page ID, the page text and the folio, in that order. The result is an empty string when
 * every page was written, otherwise the first failure's description.
 */
#include "samples/tools/SamplePageDrawing.h"

#include "companion/books/BookLoader.h"
#include "companion/renderer/PageBookText.h"

#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXChapterVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "platform/print/Canvas.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/View.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

namespace samples {

namespace {

// Paper fills each page, ink draws the body text, and quiet draws the running head and the folio.
const ui::Color paper = ui::Color::fromRGB255(0xFC, 0xFA, 0xF4);
const ui::Color ink = ui::Color::fromRGB255(0x22, 0x22, 0x22);
const ui::Color quiet = ui::Color::fromRGB255(0x80, 0x7A, 0x70);

// Splits 0xRRGGBB into its three bytes, e.g. 0x3D7CC9 gives 0x3D, 0x7C, 0xC9.
ui::Color rgb(int hex)
{
    return ui::Color::fromRGB255((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

// The oval fills a square of side 2 * radius centred on x, y, e.g. (10, 20, 5) gives a square at
// (5, 15) of size 10 by 10.
ui::BezierPath circle(double x, double y, double radius)
{
    return ui::BezierPath::ovalIn(ui::Rect { { x - radius, y - radius }, { 2 * radius, 2 * radius } });
}

// Figures, each in its box: what the page's text speaks of.
struct Figure {
    // In page coordinates; drawPage clips to it and hands the same box to draw.
    ui::Rect box;
    void (*draw)(print::Canvas&, const ui::Rect&);
};

// A vertical gradient running from the box's top edge to its bottom edge.
void sky(print::Canvas& canvas, const ui::Rect& box)
{
    canvas.fillGradient(box, { rgb(0xCFE8FA), rgb(0xF4FAFE) }, {}, box.origin, { box.origin.x, box.origin.y + box.size.height });
}

// Four overlapping circles whose offsets and radii scale with size; at size 70 the middle circle
// has radius 35 and sits 7 above y.
void cloud(print::Canvas& canvas, double x, double y, double size, const ui::Color& color)
{
    for (auto [dx, dy, r] : { std::tuple { -0.55, 0.15, 0.38 }, { 0.0, -0.1, 0.5 }, { 0.55, 0.12, 0.4 }, { 0.2, 0.25, 0.35 } })
        canvas.fillPath(circle(x + dx * size, y + dy * size, r * size), color);
}

// Twelve rays, pi/6 apart, each running from 1.3 to 1.7 times the radius, so they stand clear of
// the disc.
void sun(print::Canvas& canvas, double x, double y, double radius)
{
    for (int ray = 0; ray < 12; ++ray) {
        double angle = ray * std::numbers::pi / 6;
        ui::BezierPath line;
        line.moveTo({ x + std::cos(angle) * radius * 1.3, y + std::sin(angle) * radius * 1.3 });
        line.lineTo({ x + std::cos(angle) * radius * 1.7, y + std::sin(angle) * radius * 1.7 });
        canvas.strokePath(line, rgb(0xF2B705), 4);
    }
    canvas.fillPath(circle(x, y, radius), rgb(0xFFC928));
}

// One drop every 22 points across the width. fmod(at * 7, 23) staggers the tops by 0 to 23 points
// in a fixed pattern; at = 100 gives 700 mod 23 = 10. Each drop slants 6 points left and is 0.35 *
// depth long.
void rain(print::Canvas& canvas, double x, double y, double width, double depth)
{
    for (double at = x; at < x + width; at += 22) {
        ui::BezierPath drop;
        double top = y + std::fmod(at * 7, 23);
        drop.moveTo({ at, top });
        drop.lineTo({ at - 6, top + depth * 0.35 });
        canvas.strokePath(drop, rgb(0x3D7CC9), 3);
    }
}

// The left hilltop is at y = from and the right edge at from + 30; the control points lift the
// first third and sink near 60% of the width. The path closes along the box's bottom edge.
void hills(print::Canvas& canvas, const ui::Rect& box, double from)
{
    ui::BezierPath land;
    double bottom = box.origin.y + box.size.height;
    land.moveTo({ box.origin.x, bottom });
    land.lineTo({ box.origin.x, from });
    land.addCurve({ box.origin.x + box.size.width, from + 30 }, { box.origin.x + box.size.width * 0.3, from - 70 },
        { box.origin.x + box.size.width * 0.6, from + 60 });
    land.lineTo({ box.origin.x + box.size.width, bottom });
    land.closePath();
    canvas.fillPath(land, rgb(0x7DB46C));
}

// Fills from y = from down to the box's bottom. Wave lines start 14 below from, repeat every 22
// and stop 6 above the bottom, each made of 40-wide humps that start 10 points in and rise 8.
void water(print::Canvas& canvas, const ui::Rect& box, double from)
{
    canvas.fillRect({ { box.origin.x, from }, { box.size.width, box.origin.y + box.size.height - from } }, rgb(0x2F6DB5));
    for (double y = from + 14; y < box.origin.y + box.size.height - 6; y += 22) {
        ui::BezierPath wave;
        wave.moveTo({ box.origin.x + 10, y });
        for (double x = box.origin.x + 10; x < box.origin.x + box.size.width - 40; x += 40)
            wave.addQuadCurve({ x + 40, y }, { x + 20, y - 8 });
        canvas.strokePath(wave, rgb(0x8DB8E8), 2);
    }
}

void journeyOfWater(print::Canvas& canvas, const ui::Rect& box)
{
    // Later layers paint over earlier ones, so the sky must come first; the water covers only the
    // left 45% of the box, below 80% of its height.
    sky(canvas, box);
    sun(canvas, box.origin.x + 90, box.origin.y + 80, 36);
    cloud(canvas, box.origin.x + box.size.width * 0.62, box.origin.y + 80, 70, ui::Color::white());
    rain(canvas, box.origin.x + box.size.width * 0.5, box.origin.y + 120, 180, 120);
    hills(canvas, box, box.origin.y + box.size.height * 0.62);
    water(canvas, { { box.origin.x, box.origin.y }, { box.size.width * 0.45, box.size.height } }, box.origin.y + box.size.height * 0.8);
}

void evaporation(print::Canvas& canvas, const ui::Rect& box)
{
    sky(canvas, box);
    sun(canvas, box.origin.x + box.size.width - 80, box.origin.y + 70, 34);
    cloud(canvas, box.origin.x + 170, box.origin.y + 70, 60, ui::Color::white());
    water(canvas, box, box.origin.y + box.size.height * 0.72);
    // Five dashed rising curves, 70 apart from x + 90, each running from 70% of the box's height
    // up to 150 below its top.
    for (int column = 0; column < 5; ++column) {
        double x = box.origin.x + 90 + column * 70;
        ui::BezierPath rise;
        rise.moveTo({ x, box.origin.y + box.size.height * 0.7 });
        rise.addCurve({ x, box.origin.y + 150 }, { x - 18, box.origin.y + box.size.height * 0.55 }, { x + 18, box.origin.y + 190 });
        canvas.strokePath(rise, rgb(0x9FB7CF), 3, { 6, 6 });
    }
}

void rainOnWindow(print::Canvas& canvas, const ui::Rect& box)
{
    canvas.fillRect(box, rgb(0xDCE6EE));
    cloud(canvas, box.origin.x + box.size.width / 2, box.origin.y + 70, 90, rgb(0x9AA8B5));
    rain(canvas, box.origin.x + 140, box.origin.y + 120, box.size.width - 260, 150);
    // Inset 24 on every side; a 10-wide frame is stroked inside it, then a 10-wide bar is centred
    // on it.
    ui::Rect pane { { box.origin.x + 24, box.origin.y + 24 }, { box.size.width - 48, box.size.height - 48 } };
    canvas.strokeRectInside(pane, rgb(0x6B5B4B), 10);
    canvas.fillRect({ { pane.origin.x + pane.size.width / 2 - 5, pane.origin.y }, { 10, pane.size.height } }, rgb(0x6B5B4B));
}

void snowAndHail(print::Canvas& canvas, const ui::Rect& box)
{
    canvas.fillRect(box, rgb(0xEAF2F8));
    // A six-armed flake at 30% of the width: arms 60 long, each with two 18-long side strokes at
    // ±0.5 radians, starting 36 out from the centre.
    ui::Point flake { box.origin.x + box.size.width * 0.3, box.origin.y + box.size.height / 2 };
    for (int arm = 0; arm < 6; ++arm) {
        double angle = arm * std::numbers::pi / 3;
        ui::Point tip { flake.x + std::cos(angle) * 60, flake.y + std::sin(angle) * 60 };
        ui::BezierPath line;
        line.moveTo(flake);
        line.lineTo(tip);
        for (double side : { -0.5, 0.5 }) {
            ui::Point middle { flake.x + std::cos(angle) * 36, flake.y + std::sin(angle) * 36 };
            line.moveTo(middle);
            line.lineTo({ middle.x + std::cos(angle + side) * 18, middle.y + std::sin(angle + side) * 18 });
        }
        canvas.strokePath(line, rgb(0x4A86C5), 4);
    }
    // Hailstones, placed as fractions of the box's width and height, with radii in points.
    for (auto [dx, dy, r] : { std::tuple { 0.62, 0.4, 16.0 }, { 0.72, 0.62, 22.0 }, { 0.84, 0.38, 13.0 }, { 0.8, 0.7, 10.0 } })
        canvas.fillPath(circle(box.origin.x + dx * box.size.width, box.origin.y + dy * box.size.height, r), rgb(0xB8C7D3));
}

void springsAndStreams(print::Canvas& canvas, const ui::Rect& box)
{
    sky(canvas, box);
    hills(canvas, box, box.origin.y + 60);
    ui::BezierPath stream;
    stream.moveTo({ box.origin.x + 80, box.origin.y + 70 });
    stream.addCurve({ box.origin.x + box.size.width - 40, box.origin.y + box.size.height - 10 },
        { box.origin.x + 300, box.origin.y + 60 }, { box.origin.x + 160, box.origin.y + box.size.height });
    canvas.strokePath(stream, rgb(0x2F6DB5), 9);
}

void delta(print::Canvas& canvas, const ui::Rect& box)
{
    canvas.fillRect(box, rgb(0x2F6DB5));
    ui::BezierPath land;
    land.moveTo({ box.origin.x, box.origin.y });
    land.lineTo({ box.origin.x + box.size.width, box.origin.y });
    land.lineTo({ box.origin.x + box.size.width, box.origin.y + box.size.height * 0.35 });
    land.addCurve({ box.origin.x, box.origin.y + box.size.height * 0.45 }, { box.origin.x + box.size.width * 0.6, box.origin.y + box.size.height * 0.95 },
        { box.origin.x + box.size.width * 0.3, box.origin.y + box.size.height * 0.9 });
    land.closePath();
    canvas.fillPath(land, rgb(0xC9B27C));
    ui::Point source { box.origin.x + box.size.width * 0.45, box.origin.y };
    for (double spread : { -0.25, -0.08, 0.1, 0.28 }) {
        ui::BezierPath branch;
        branch.moveTo(source);
        branch.addQuadCurve({ box.origin.x + box.size.width * (0.45 + spread), box.origin.y + box.size.height * 0.72 },
            { source.x, box.origin.y + box.size.height * 0.35 });
        canvas.strokePath(branch, rgb(0x2F6DB5), 6);
    }
}

void waterCycle(print::Canvas& canvas, const ui::Rect& box)
{
    canvas.fillRect(box, rgb(0xF1F6FB));
    ui::Point centre { box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2 };
    double radius = std::min(box.size.width, box.size.height) * 0.36;
    // Three arcs, each 2pi/3 minus 0.5 radians long and starting 0.25 past its third, so the first
    // runs from 0.25 to about 1.84 radians; a dot marks where each one ends.
    for (int arc = 0; arc < 3; ++arc) {
        double from = arc * 2 * std::numbers::pi / 3 + 0.25;
        double to = from + 2 * std::numbers::pi / 3 - 0.5;
        canvas.strokePath(ui::BezierPath::arc(centre, radius, from, to, true), rgb(0x3D7CC9), 6);
        ui::Point tip { centre.x + std::cos(to) * radius, centre.y + std::sin(to) * radius };
        canvas.fillPath(circle(tip.x, tip.y, 9), rgb(0x3D7CC9));
    }
    // 0.87 and 0.5 are about cos and sin of 30 degrees, so the cloud, sun and water sit on the
    // circle at 270, 30 and 150 degrees from the x axis.
    cloud(canvas, centre.x, centre.y - radius, 36, rgb(0x9AA8B5));
    sun(canvas, centre.x + radius * 0.87, centre.y + radius * 0.5, 18);
    canvas.fillPath(circle(centre.x - radius * 0.87, centre.y + radius * 0.5, 20), rgb(0x2F6DB5));
}

void sea(print::Canvas& canvas, const ui::Rect& box)
{
    sky(canvas, box);
    sun(canvas, box.origin.x + box.size.width - 90, box.origin.y + 70, 30);
    water(canvas, box, box.origin.y + box.size.height * 0.45);
}

void drop(print::Canvas& canvas, const ui::Rect& box)
{
    // The lower half is an arc whose radius is 30% of the box's height; two curves join its widest
    // points to a tip 2.1 radii above the centre.
    ui::Point centre { box.origin.x + box.size.width / 2, box.origin.y + box.size.height * 0.62 };
    double radius = box.size.height * 0.3;
    ui::BezierPath shape;
    shape.moveTo({ centre.x, centre.y - radius * 2.1 });
    shape.addCurve({ centre.x + radius, centre.y }, { centre.x + radius * 0.2, centre.y - radius * 1.4 }, { centre.x + radius, centre.y - radius * 0.6 });
    shape.addArc(centre, radius, 0, std::numbers::pi, true);
    shape.addCurve({ centre.x, centre.y - radius * 2.1 }, { centre.x - radius, centre.y - radius * 0.6 }, { centre.x - radius * 0.2, centre.y - radius * 1.4 });
    shape.closePath();
    canvas.fillPath(shape, rgb(0x5C9BDB));
}

// Keyed by page ID; a page with no entry gets no figure. Pages 102 and 112 share the drop drawing.
// The static table is built on the first call.
const std::map<int64_t, Figure>& figures()
{
    static const std::map<int64_t, Figure> table {
        { 101, { { { 96, 440 }, { 576, 400 } }, journeyOfWater } },
        { 102, { { { 300, 560 }, { 168, 200 } }, drop } },
        { 103, { { { 96, 330 }, { 576, 360 } }, evaporation } },
        { 104, { { { 96, 330 }, { 576, 380 } }, rainOnWindow } },
        { 106, { { { 96, 320 }, { 576, 160 } }, snowAndHail } },
        { 107, { { { 96, 300 }, { 576, 170 } }, springsAndStreams } },
        { 108, { { { 96, 320 }, { 576, 340 } }, delta } },
        { 109, { { { 184, 300 }, { 400, 360 } }, waterCycle } },
        { 110, { { { 96, 470 }, { 576, 300 } }, sea } },
        { 112, { { { 300, 520 }, { 168, 200 } }, drop } },
    };
    return table;
}

void drawPage(print::Canvas& canvas, const lectoro::PXPageVO& page, const std::string& runningHead)
{
    const ui::Size& size = page.size;
    canvas.fillRect({ { 0, 0 }, size }, paper);
    // The head is drawn only when its text is not empty, 96 in from each side, with a rule under
    // it at y = 92.
    if (!runningHead.empty()) {
        print::TextStyle head { ui::Font::systemFont(15), quiet, ui::TextAlignment::Center, false };
        canvas.drawLines({ runningHead }, head, { { 96, 60 }, { size.width - 192, 22 } });
        ui::BezierPath rule;
        rule.moveTo({ 96, 92 });
        rule.lineTo({ size.width - 96, 92 });
        canvas.strokePath(rule, rgb(0xD8D2C6), 1);
    }
    if (auto found = figures().find(page.pageID); found != figures().end()) {
        // save and restore bound the clip so that it limits the figure and not the text drawn
        // after it.
        canvas.save();
        canvas.clipToRect(found->second.box, 10);
        found->second.draw(canvas, found->second.box);
        canvas.restore();
    }
    // The text is laid out at the page's size in the page's own style and drawn over any figure.
    companion::PageTextLayout layout(page.text, size, companion::pageBookTextStyle(page));
    companion::drawLayoutText(layout, canvas, ink);
    print::TextStyle folio { ui::Font::systemFont(16), quiet, ui::TextAlignment::Center, false };
    // The page's displayed number, centred in a band starting 64 above the bottom.
    canvas.drawLines({ page.displayNum }, folio, { { 0, size.height - 64 }, { size.width, 22 } });
}

base::Result<void> writePage(const lectoro::PXPageVO& page, const std::string& runningHead, const std::string& path, double scale)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A blank view the size of the page serves as the surface. The hook draws only when the view
    // itself is painted, and scale sets the image size (0.2 for thumbnails).
    auto view = ui::View::create();
    view->setFrame({ { 0, 0 }, page.size });
    print::ImageOptions options;
    options.scale = scale;
    options.contentHook = [&](const ui::View& painted, print::Canvas& canvas) {
        if (&painted == view.get())
            drawPage(canvas, page, runningHead);
    };
    return print::writePNG(*view, path, options);
}

} // namespace

std::string drawSamplePageBook(const std::string& folder)
{
    auto loaded = companion::loadBook(folder);
    if (!loaded.ok())
        return loaded.error().description();
    // Anything loaded that is not a PXBookVO is refused with a message instead of being drawn.
    auto book = std::dynamic_pointer_cast<lectoro::PXBookVO>(*loaded);
    if (!book)
        return folder + " is not a page book";
    for (const auto& chapter : book->chapters) {
        for (int64_t pageID : chapter->pageIDs) {
            // The title page stands under no running head.
            bool titlePage = chapter == book->chapters.front() && pageID == chapter->pageIDs.front();
            auto page = book->pageForPagenumber(pageID);
            // A page that cannot be found or has no image path is skipped without error.
            if (!page || page->src.empty())
                continue;
            std::string head = titlePage ? std::string() : chapter->title;
            // The full image goes under the folder at src. The thumbnail path is used as it stands
            // and is written only after the full image succeeded.
            auto written = writePage(*page, head, folder + "/" + page->src, 1.0);
            if (written.ok() && !page->thumbnailPath.empty())
                written = writePage(*page, head, page->thumbnailPath, 0.2);
            // The first failure ends the whole run; images already written stay on disk.
            if (!written.ok())
                return "page " + std::to_string(page->pageID) + ": " + written.error().description();
        }
    }
    // Empty means every page was written.
    return {};
}

} // namespace samples
