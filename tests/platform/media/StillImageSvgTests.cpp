/*
 * Tests how SVG markup is recognised, sized, refused and counted. `inspectStillImage` takes the
 * bytes as an SVG by their root element and works out a pixel size from the root's width, height
 * and viewBox. Markup without an SVG root, markup cut short, and sizes past the limits come back
 * as errors whose text names the cause. `svgHoldsMoreElementsThan` counts elements straight from
 * the bytes. `probeStillImageInFolder` reads a file until it has the root's size and returns no
 * bytes. Each table-driven test runs its cases under `SCOPED_TRACE`, so a failed assertion names
 * its case.
 */
#include "platform/media/StillImage.h"

#include "platform/media/MediaError.h"
#include "platform/media/SvgElements.h"

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace media {
namespace {

// Puts the given attributes into an SVG root's start tag, around a single 10 by 10 rect, so each
// case differs only in what its root says.
std::string drawing(const std::string& rootAttributes)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + rootAttributes + R"(><rect width="10" height="10"/></svg>)";
}

// Units are converted at 96 pixels an inch, and fractions round up. For example, 72pt is one inch,
// so 96 pixels, and 0.5in is 48. In the spaced case, 2.5cm is 94.49 pixels, which becomes 95, and
// the ignored negative width takes the viewBox's 4:2 ratio, 94.49 × 2 = 188.98, which becomes 189.
// With no size at all, the result is 300 by 150.
TEST(StillImageSvg, ADrawingIsKnownByItsRootAndSizedAsItsRootSays)
{
    struct Case {
        const char* what;
        std::string bytes;
        int width;
        int height;
    } cases[] = {
        { "pixels, written or not", drawing(R"(width="120px" height="60")"), 120, 60 },
        { "points and inches", drawing(R"(width="72pt" height="0.5in")"), 96, 48 },
        { "a fraction rounds up", drawing(R"(width="10.2" height="3.5")"), 11, 4 },
        { "the viewBox alone", drawing(R"(viewBox="0 0 400, 200")"), 400, 200 },
        { "a width and the viewBox's proportions", drawing(R"(width="100" viewBox="0 0 40 20")"), 100, 50 },
        { "percentages give way to the viewBox", drawing(R"(width="100%" height="100%" viewBox="0 0 30 90")"), 30, 90 },
        { "nothing said", drawing(""), 300, 150 },
        { "spaces around, a sign and a negative width left out", drawing(R"(width=" -5 " height=" +2.5cm " viewBox=" 0,0 , 4 2 ")"),
            189, 95 },
        { "a prefixed root after a declaration, a comment and a document type",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a > in a comment -->\n"
            "<!DOCTYPE svg [ <!ENTITY a \"<b>\"> ]>\n"
            R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" height='40' width='80'/>)",
            80, 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = inspectStillImage(c.bytes);
        ASSERT_TRUE(file.ok()) << file.error().description();
        EXPECT_EQ(file->format, StillImageFormat::Svg);
        EXPECT_EQ(file->width, c.width);
        EXPECT_EQ(file->height, c.height);
        // The result keeps the input bytes as they were, not a re-serialised form.
        EXPECT_EQ(file->bytes, c.bytes);
    }
}

// Only a root that is not SVG counts as an unrecognised format. Every other refusal is a parse
// failure whose description contains the given word.
TEST(StillImageSvg, MarkupThatIsNotADrawingOrPassesTheLimitsIsRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        int64_t code;
        const char* mentions;
    } cases[] = {
        { "another root", "<html><body/></html>", errorFileFormatNotRecognized, "SVG" },
        { "cut inside its root's tag", R"(<svg width="10" hei)", errorFileFailedToParse, "cut short" },
        { "cut inside a comment before it", "<!-- never closed <svg/>", errorFileFailedToParse, "cut short" },
        { "a side past maxImageSide", drawing(R"(width="100000" height="10")"), errorFileFailedToParse, "maxImageSide" },
        { "pixels past maxImagePixels", drawing(R"(width="16000" height="16000")"), errorFileFailedToParse,
            "maxImagePixels" },
        { "a size past any number", drawing(R"(width="1e300" height="1e300")"), errorFileFailedToParse, "limit" },
        { "no height: a drawing that shows nothing", drawing(R"(width="-50" height="0")"), errorFileFailedToParse, "0" },
        { "no width", drawing(R"(width="0px" viewBox="0 0 10 10")"), errorFileFailedToParse, "0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = inspectStillImage(c.bytes);
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.error().code, c.code);
        EXPECT_NE(file.error().description().find(c.mentions), std::string::npos) << file.error().description();
    }
}

// Elements are counted on the bytes as a parser would find them: start tags and empty ones,
// not end tags, comments, character data, processing instructions or declarations, whatever
// they hold.
TEST(StillImageSvg, ADrawingsElementsAreCountedOnItsBytes)
{
    // An even index adds a g holding a circle (two start tags), and an odd index adds one empty
    // rect. So shapes(6) adds 3 × 2 + 3 = 9 elements.
    auto shapes = [](int count) {
        std::string markup;
        for (int index = 0; index < count; ++index)
            markup += index % 2 ? R"(<rect width="1" height="1"/>)" : R"(<g><circle r="1"></circle></g>)";
        return markup;
    };
    struct Case {
        const char* what;
        std::string markup;
        size_t elements;
    } cases[] = {
        { "a root alone", "<svg/>", 1 },
        { "start and empty tags, not end tags", "<svg>" + shapes(6) + "</svg>", 1 + 3 * 2 + 3 },
        { "a declaration, a document type, a comment, character data and an instruction",
            "<?xml version=\"1.0\"?><!DOCTYPE svg><svg><!-- <rect/><rect/> --><style><![CDATA[ <g> <g> ]]></style>"
            "<?pi <rect/> ?><rect/></svg>",
            3 },
        { "a comment left open hides the rest", "<svg><!-- <rect/><rect/>", 1 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Together, the two checks fix the count exactly: it is not more than the expected number
        // but is more than one fewer.
        EXPECT_FALSE(svgHoldsMoreElementsThan(testCase.markup, testCase.elements));
        EXPECT_TRUE(svgHoldsMoreElementsThan(testCase.markup, testCase.elements - 1));
    }
    // The limit a book's drawing is held to: as many pass, one more does not.
    std::string rects;
    // This loop adds mostSvgElements − 1 rects, so with the root the drawing holds exactly
    // mostSvgElements. The call without a limit passes it, and one extra rect makes it fail.
    for (size_t index = 1; index < mostSvgElements; ++index)
        rects += "<rect/>";
    EXPECT_FALSE(svgHoldsMoreElementsThan("<svg>" + rects + "</svg>"));
    EXPECT_TRUE(svgHoldsMoreElementsThan("<svg>" + rects + "<rect/></svg>"));
}

TEST(StillImageSvg, AProbeReadsOnUntilTheRootsTagEnds)
{
    mediatest::TemporaryFolder folder;
    // The root's size comes after more than the first read's bytes.
    const std::string bytes = "<!--" + std::string(20000, '-') + "-->" + drawing(R"(width="64" height="32")");
    folder.write("far.svg", bytes);
    auto probed = probeStillImageInFolder(folder.path(), "far.svg");
    ASSERT_TRUE(probed.ok()) << probed.error().description();
    EXPECT_EQ(probed->format, StillImageFormat::Svg);
    EXPECT_EQ(probed->width, 64);
    EXPECT_EQ(probed->height, 32);
    // A probe reports only the format and size, so it hands back no bytes.
    EXPECT_TRUE(probed->bytes.empty());
}

} // namespace
} // namespace media
