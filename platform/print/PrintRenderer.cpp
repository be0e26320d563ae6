/*
 * Writes a print job as a PDF file and returns its page count. writePrintPDF keeps only items with
 * content and fails when none are left. A lone PDF file is copied through as it is. Any other job
 * draws one page per item, fitted inside the margins by drawItem, with every watermark drawn above
 * it. The first item that cannot be drawn stops the job, the partly written file is removed, and
 * that item's error is returned.
 */
#include "platform/print/PrintRenderer.h"

#include "platform/ui/View.h"

#include "platform/print/CairoLibrary.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace print {

bool PrintItem::hasContent() const
{
    // Text counts even when its string is empty, and a File is checked only for a non-empty path,
    // not for an existing file.
    switch (kind) {
    case Kind::File:
        return !path.empty();
    case Kind::Image:
        return image != nullptr;
    case Kind::Text:
        return true;
    case Kind::View:
        return view != nullptr;
    }
    return false;
}

namespace {

bool startsWith(const std::string& path, std::string_view signature)
{
    // A missing file or one shorter than the signature leaves the stream failed, so the check is
    // false.
    std::ifstream file(path, std::ios::binary);
    std::string head(signature.size(), '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    return file && head == signature;
}

bool isPNG(const std::string& path)
{
    return startsWith(path, "\x89PNG\r\n\x1a\n");
}

bool isJPEG(const std::string& path)
{
    return startsWith(path, "\xFF\xD8\xFF");
}

bool isPDF(const std::string& path)
{
    return startsWith(path, "%PDF-");
}

base::Error failure(int code, std::string description)
{
    return base::Error::make(printErrorDomain, code, std::move(description));
}

// `size` scaled, without distortion, to fill as much of `area` as it can, and centred.
ui::Rect fitted(const ui::Size& size, const ui::Rect& area)
{
    // A zero or negative size gives an empty rect at the area's origin, which drawItem treats as
    // nothing to draw for a view.
    if (size.width <= 0 || size.height <= 0)
        return { area.origin, { 0, 0 } };
    // For example, a 200×100 size in a 100×100 area at (10,10) gets factor min(0.5, 1) = 0.5, so
    // it is placed as 100×50 at (10,35).
    double factor = std::min(area.size.width / size.width, area.size.height / size.height);
    ui::Size placed { size.width * factor, size.height * factor };
    return { { area.origin.x + (area.size.width - placed.width) / 2,
                 area.origin.y + (area.size.height - placed.height) / 2 },
        placed };
}

void drawWatermark(Canvas& canvas, const PrintWatermark& watermark, const PrintPageSetup& setup)
{
    if (watermark.text.empty())
        return;
    const ui::Size& paper = setup.paperSize;
    TextStyle style { watermark.font, watermark.color, ui::TextAlignment::Center, false };
    double lineHeight = ui::TextMetrics::lineHeight(watermark.font);
    switch (watermark.placement) {
    case PrintWatermark::Placement::Bottom:
    case PrintWatermark::Placement::Top: {
        // Either way the line is centred in its margin: with margin 36 and line height 12, Top
        // sits at 12 and Bottom at paper height − 36 + 12.
        double top = watermark.placement == PrintWatermark::Placement::Top
            ? (setup.margin - lineHeight) / 2
            : paper.height - setup.margin + (setup.margin - lineHeight) / 2;
        canvas.drawLines({ watermark.text }, style, { { 0, top }, { paper.width, lineHeight } });
        break;
    }
    case PrintWatermark::Placement::Diagonal:
        // The angle is the negated diagonal's angle: on a 612×792 page, −atan2(792, 612) is about
        // −0.91 radians.
        canvas.drawRotatedText(watermark.text, style, { paper.width / 2, paper.height / 2 },
            -std::atan2(paper.height, paper.width));
        break;
    }
}

// Draws one item on the current page; fails for content that cannot be drawn.
base::Result<void> drawItem(Canvas& canvas, const PrintItem& item, const ui::Rect& area, const PrintPageSetup& setup)
{
    switch (item.kind) {
    case PrintItem::Kind::Text:
        canvas.drawText(item.text, { setup.textFont, ui::Color::black(), ui::TextAlignment::Natural, false }, area);
        return {};
    case PrintItem::Kind::View: {
        ui::Size size = item.view->bounds().size;
        ui::Rect placed = fitted(size, area);
        // A view with no size draws nothing, and the page is still printed.
        if (placed.isEmpty())
            return {};
        // The view is painted in its own bounds coordinates, moved and scaled onto the page and
        // clipped to its size. save/restore returns the canvas to page coordinates for the
        // watermarks.
        canvas.save();
        canvas.translate(placed.origin.x, placed.origin.y);
        canvas.scale(placed.size.width / size.width, placed.size.height / size.height);
        canvas.clipToRect({ {}, size });
        ViewPainter painter;
        painter.setContentHook(setup.contentHook);
        painter.paint(*item.view, canvas);
        canvas.restore();
        return {};
    }
    case PrintItem::Kind::Image:
    case PrintItem::Kind::File: {
        ui::ImagePtr image = item.image;
        if (item.kind == PrintItem::Kind::File) {
            // The picture is read and decoded as the painter reads any picture a book names.
            if (!isPNG(item.path) && !isJPEG(item.path))
                return failure(errorUnknownImageFormat, "\"" + item.path + "\" is not a picture that can be printed.");
            image = ui::Image::fromFile(item.path);
        }
        // This fails both when the file decodes to no image and when drawImage reports that it
        // drew nothing.
        if (!image || !canvas.drawImage(*image, fitted(image->size(), area), ui::ContentMode::ScaleToFill))
            return failure(errorUnknownImageFormat, "The image has no pixels to print.");
        return {};
    }
    }
    return {};
}

base::Result<int> copyPDF(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return failure(errorJobFailed, "Could not write \"" + to + "\": " + error.message());
    // The pages of a PDF printed as it is are not read.
    return 0;
}

} // namespace

base::Result<int> writePrintPDF(const std::vector<PrintItem>& allItems, const PrintPageSetup& setup,
    const std::string& path)
{
    std::vector<const PrintItem*> items;
    for (const auto& item : allItems) {
        if (item.hasContent())
            items.push_back(&item);
    }
    if (items.empty())
        return failure(errorNoContent, "Nothing to print.");
    // Only a job of one PDF file is copied byte for byte: no watermark, paper size or title is
    // applied to it.
    if (items.size() == 1 && items[0]->kind == PrintItem::Kind::File && isPDF(items[0]->path))
        return copyPDF(items[0]->path, path);

    const ui::Size& paper = setup.paperSize;
    // The negated comparison also rejects NaN sizes, and the margins must leave a positive area on
    // both axes.
    if (!(paper.width > 2 * setup.margin && paper.height > 2 * setup.margin) || !std::isfinite(paper.width)
        || !std::isfinite(paper.height) || setup.margin < 0)
        return failure(errorJobFailed, "The paper has no printable area.");
    ui::Rect area { { setup.margin, setup.margin }, { paper.width - 2 * setup.margin, paper.height - 2 * setup.margin } };
    std::string unavailable;
    if (!detail::loadCairo(&unavailable))
        return failure(errorJobFailed, "PDFs cannot be written: " + unavailable);

    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> surface(
        cairo.cairo_pdf_surface_create(path.c_str(), paper.width, paper.height), detail::cairoLibrary().cairo_surface_destroy);
    if (cairo.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return failure(errorJobFailed, "Could not write \"" + path + "\".");
    if (!setup.title.empty())
        cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, setup.title.c_str());
    std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> cr(cairo.cairo_create(surface.get()), detail::cairoLibrary().cairo_destroy);
    Canvas canvas(cr.get());

    // This starts as success, so after the loop it tells whether every page was drawn.
    base::Result<void> drawn;
    int pages = 0;
    for (const PrintItem* item : items) {
        drawn = drawItem(canvas, *item, area, setup);
        if (!drawn)
            break;
        // Watermarks are drawn after the content so they lie above it, and before show_page closes
        // the page.
        for (const auto& watermark : setup.watermarks)
            drawWatermark(canvas, watermark, setup);
        cairo.cairo_show_page(cr.get());
        ++pages;
    }
    // The context is destroyed and the surface finished before the status is read: finishing
    // writes out the file, so write errors show only then.
    cr.reset();
    cairo.cairo_surface_finish(surface.get());
    cairo_status_t status = cairo.cairo_surface_status(surface.get());
    surface.reset();
    // The item's own error takes precedence over Cairo's status when both failed.
    if (!drawn || status != CAIRO_STATUS_SUCCESS) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        if (!drawn)
            return drawn.error();
        return failure(errorJobFailed, "Could not write \"" + path + "\": " + cairo.cairo_status_to_string(status));
    }
    // On success this equals the number of items with content.
    return pages;
}

} // namespace print
