#pragma once

// The pages of a PDF a book holds, as pictures for a viewer to show one under the other.
//
// A book's PDF is hostile, so it is never parsed in this process: poppler's pdftoppm draws the
// first pages into PNGs in a private temporary folder, run as a child process from an argument
// list (no shell), with a time limit and limits on its memory and processor time, and with
// nothing to read but the file. Each PNG is then read through the media layer's picture
// reader, with its limits, decoded into pixels the picture holds, and the folder removed.

#include "platform/base/Error.h"
#include "platform/media/AssetLimits.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace print {

inline constexpr const char* pdfPagesErrorDomain = "LectoroPdfPagesErrorDomain";
enum PdfPagesError : int64_t {
    // The file is missing, not a regular file, or larger than maxFileBytes.
    pdfPagesErrorUnreadableFile = 1,
    // No pdftoppm to run.
    pdfPagesErrorRendererMissing = 2,
    // The renderer ran past timeoutSeconds and was stopped.
    pdfPagesErrorTimedOut = 3,
    // The renderer refused the file, or drew no page, or a page that the picture reader refused.
    pdfPagesErrorDamaged = 4,
};

struct PdfPageLimits {
    // The first pages only: a document of hundreds of pages is not drawn whole on a device.
    int maxPages = 20;
    // The widest page picture, in pixels, whatever width is asked for.
    int maxPixelWidth = 2400;
    double timeoutSeconds = 30;
    // The child's address space and processor time.
    uint64_t maxRendererMemoryBytes = uint64_t(1) << 30;
    int maxRendererCpuSeconds = 60;
    uint64_t maxFileBytes = uint64_t(256) << 20;
    media::AssetLimits pictureLimits;
    // The program run, looked up on PATH when it names no folder.
    std::string renderer = "pdftoppm";
};

// The first pages of the PDF at `path`, each drawn `pointWidth` points wide at `scale` pixels
// a point (the pixel width capped by the limits), its height following the page's shape.
// Errors in pdfPagesErrorDomain, with a description saying why.
base::Result<std::vector<ui::ImagePtr>> renderPdfPages(
    const std::string& path, double pointWidth, double scale, const PdfPageLimits& = {});

// The same on the global background queue; `done` runs on the main run loop, and not at all
// when `owner` is gone by then.
void renderPdfPagesInBackground(const std::string& path, double pointWidth, double scale,
    std::weak_ptr<const void> owner, std::function<void(base::Result<std::vector<ui::ImagePtr>>)> done,
    const PdfPageLimits& = {});

} // namespace print
