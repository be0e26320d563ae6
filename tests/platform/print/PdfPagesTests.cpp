#include "PrintTestSupport.h"

#include "platform/print/PdfPages.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace print {
namespace {

// A PDF of `colours.size()` pages, 200 × 100 points each, its top half filled with the page's
// colour and its bottom half left white.
void writeColouredPdf(const std::string& path, const std::vector<ui::Color>& colours)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 200, 100);
    cairo_t* cr = cairo_create(surface);
    for (const auto& colour : colours) {
        cairo_set_source_rgb(cr, colour.redComponent(), colour.greenComponent(), colour.blueComponent());
        cairo_rectangle(cr, 0, 0, 200, 50);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

ui::Color pixelOf(const ui::Image& image, int x, int y)
{
    const auto& pixels = *image.pixels();
    uint32_t value = pixels.pixels[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)];
    return ui::Color::fromRGB255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Drawing happens in a temporary folder of the renderer's own, under TMPDIR: pointed at a
// folder of the test's, what is left behind shows.
class PdfPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TMPDIR");
        m_previousTmp = previous ? std::optional<std::string>(previous) : std::nullopt;
        std::filesystem::create_directory(m_folder.file("tmp"));
        ::setenv("TMPDIR", m_folder.file("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previousTmp)
            ::setenv("TMPDIR", m_previousTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    bool temporaryFolderEmpty() const { return std::filesystem::is_empty(m_folder.file("tmp")); }

    printtest::TemporaryFolder m_folder;
    std::optional<std::string> m_previousTmp;
};

// A one-page PDF comes back as one picture as wide as asked, in the page's shape, holding what
// the page shows; nothing is left in the temporary folder.
TEST_F(PdfPagesTest, APageIsDrawnAsWideAsAskedInItsShape)
{
    const std::string pdf = m_folder.file("one.pdf");
    writeColouredPdf(pdf, { ui::Color::fromRGB255(0xD0, 0x20, 0x20) });
    auto pages = renderPdfPages(pdf, 150, 2);
    ASSERT_TRUE(pages.ok()) << pages.error().description();
    ASSERT_EQ(pages->size(), 1u);
    const auto& page = *pages->front();
    ASSERT_TRUE(page.pixels());
    EXPECT_EQ(page.pixels()->width, 300);
    EXPECT_NEAR(page.pixels()->height, 150, 1);
    EXPECT_DOUBLE_EQ(page.size().width, 150);
    EXPECT_DOUBLE_EQ(page.scale(), 2);
    EXPECT_TRUE(printtest::sameColor(pixelOf(page, 150, 30), ui::Color::fromRGB255(0xD0, 0x20, 0x20)));
    EXPECT_TRUE(printtest::sameColor(pixelOf(page, 150, 120), ui::Color::white()));
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Only the first pages are drawn, in their order, and no wider than the limit.
TEST_F(PdfPagesTest, OnlyTheFirstPagesAreDrawnInOrderWithinTheWidthLimit)
{
    const std::string pdf = m_folder.file("three.pdf");
    const std::vector<ui::Color> colours { ui::Color::fromRGB255(0xFF, 0, 0), ui::Color::fromRGB255(0, 0xFF, 0),
        ui::Color::fromRGB255(0, 0, 0xFF) };
    writeColouredPdf(pdf, colours);
    PdfPageLimits limits;
    limits.maxPages = 2;
    limits.maxPixelWidth = 100;
    auto pages = renderPdfPages(pdf, 400, 2, limits);
    ASSERT_TRUE(pages.ok()) << pages.error().description();
    ASSERT_EQ(pages->size(), 2u);
    for (size_t at = 0; at < pages->size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ((*pages)[at]->pixels()->width, 100);
        EXPECT_TRUE(printtest::sameColor(pixelOf(*(*pages)[at], 50, 10), colours[at]));
    }
    EXPECT_TRUE(temporaryFolderEmpty());
}

// What cannot be drawn fails with a reason a reader can be given, and leaves nothing behind.
TEST_F(PdfPagesTest, WhatCannotBeDrawnFailsWithAReason)
{
    const std::string damaged = m_folder.file("damaged.pdf");
    std::ofstream(damaged) << "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\ngarbage\n";
    const std::string cut = m_folder.file("cut.pdf");
    writeColouredPdf(cut, { ui::Color::black() });
    std::filesystem::resize_file(cut, 60);
    // A renderer that never finishes.
    const std::string stuck = m_folder.file("stuck");
    std::ofstream(stuck) << "#!/bin/sh\nexec sleep 30\n";
    std::filesystem::permissions(stuck, std::filesystem::perms::owner_all);
    const std::string good = m_folder.file("good.pdf");
    writeColouredPdf(good, { ui::Color::black() });

    struct Case {
        const char* name;
        std::string path;
        std::string renderer;
        int64_t code;
        // Only the stuck renderer meets the short limit: a real renderer on a loaded
        // machine (two sanitizer builds testing at once) can take longer than it.
        double timeoutSeconds = 60;
    };
    const Case cases[] {
        { "damaged", damaged, "pdftoppm", pdfPagesErrorDamaged },
        { "cut short", cut, "pdftoppm", pdfPagesErrorDamaged },
        { "missing", m_folder.file("none.pdf"), "pdftoppm", pdfPagesErrorUnreadableFile },
        { "a folder", m_folder.path(), "pdftoppm", pdfPagesErrorUnreadableFile },
        { "relative", "good.pdf", "pdftoppm", pdfPagesErrorUnreadableFile },
        { "no renderer", good, "lectoro-no-such-renderer", pdfPagesErrorRendererMissing },
        { "timed out", good, stuck, pdfPagesErrorTimedOut, 0.5 },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        PdfPageLimits limits;
        limits.renderer = check.renderer;
        limits.timeoutSeconds = check.timeoutSeconds;
        auto pages = renderPdfPages(check.path, 200, 2, limits);
        ASSERT_FALSE(pages.ok());
        EXPECT_EQ(pages.error().domain, pdfPagesErrorDomain);
        EXPECT_EQ(pages.error().code, check.code) << pages.error().description();
        EXPECT_FALSE(pages.error().localizedDescription().empty());
        EXPECT_TRUE(temporaryFolderEmpty());
    }
}

} // namespace
} // namespace print
