#pragma once

// A drawing surface in points over a Cairo context: fills, strokes, images and text.
//
// Text is placed by the platform's deterministic text metric (TextMetrics.h): lines are
// wrapped and aligned by the metric, and each line starts where the metric puts it. From
// there the line is set at its face's own width: the face registered from a font file
// under the font's name (the bundle's text faces and icon font), or else the closest face
// the system has. The text stays text in a PDF (it can be searched and extracted).

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _cairo;
struct _cairo_surface;

namespace media {
struct StillImageFile;
}

namespace print {

struct TextStyle {
    ui::Font font = ui::Font::systemFont(17);
    ui::Color color = ui::Color::black();
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    bool rightToLeft = false;
    // Letters advance by the face's own widths at any scale, as a page's text was measured,
    // rather than by widths rounded to the device's pixels: a word drawn small (a scaled-down
    // page) then takes the room it was measured to take, never its neighbour's space.
    bool linearAdvances = false;
};

class Canvas;

// Where a line of the width starts in the rectangle, by the style's alignment (natural and
// justified lines start on the side the writing starts), as Canvas draws lines.
double alignedLineStart(const TextStyle&, const ui::Rect&, double lineWidth);

// A picture's pixels decoded ahead of its painting, on any thread, and drawn by a canvas
// later (Canvas::drawPicture); never changed once made.
class DecodedPicture {
public:
    // The file's pixels, held no larger than `shownPixels` shows them (empty: whole): scaled
    // down to cover that box, and to no more pixels than it holds (media::heldPictureSize),
    // each the mean of the area it covers. A JPEG or PNG is brought down as its rows are
    // decoded (media::decodeStillImageInto), so no copy at its full size is ever made. Null
    // for a file cut short, damaged or in a coding not drawn.
    static std::shared_ptr<const DecodedPicture> decode(const media::StillImageFile&, const ui::Size& shownPixels = {});
    // A drawing with pictures of its own, in layers: `layers[0]`, the first part's picture,
    // `layers[1]`, the second part's… (one layer more than there are parts; a null layer
    // draws nothing). Each layer is an SVG file of the same drawing, rendered as decode()
    // renders it; each picture is drawn into its rectangle in its own units, taken to the
    // drawing's `viewBox` units by its transform (x' = a x + c y + e, y' = b x + d y + f) and
    // placed as the viewBox meets the drawing's size (scaled the same both ways, centred):
    // stretched to it, or in its own shape aligned in it, fitting or covering it (`slice`).
    // A part whose file is null or cannot be decoded draws nothing. Null when no layer can be
    // drawn.
    struct DrawingPart {
        const media::StillImageFile* file = nullptr;
        ui::Rect rect;
        std::array<double, 6> transform { 1, 0, 0, 1, 0, 0 };
        bool stretched = false;
        double alignX = 0.5;
        double alignY = 0.5;
        bool slice = false;
    };
    static std::shared_ptr<const DecodedPicture> decodeDrawing(const std::vector<const media::StillImageFile*>& layers,
        const ui::Rect& viewBox, const std::vector<DrawingPart>&, const ui::Size& shownPixels = {});
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    // The pixels held, and the picture's own size (as its file declares it, upright).
    ui::Size pixelSize() const;
    ui::Size size() const { return m_size; }

private:
    friend class Canvas;
    DecodedPicture() = default;
    _cairo_surface* m_surface = nullptr;
    ui::Size m_size;
};

class Canvas {
public:
    // Draws through the context (not owned); the context's state is saved and restored
    // around every operation.
    explicit Canvas(_cairo* context);

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    _cairo* context() const { return m_cr; }

    // State: transforms and clips stay until the matching restore.
    void save();
    void restore();
    void translate(double x, double y);
    void scale(double sx, double sy);
    void concat(const ui::AffineTransform&);
    void clipToRect(const ui::Rect&, double cornerRadius = 0);
    // Inside the path by the nonzero rule: a ring is an outer outline and an inner one
    // running the other way.
    void clipToPath(const ui::BezierPath&);
    // What is drawn between the two is composited at once with the opacity, so
    // overlapping parts of a translucent view do not show through each other.
    void beginGroup();
    void endGroup(double opacity);

    void fillRect(const ui::Rect&, const ui::Color&, double cornerRadius = 0);
    // A highlighter's mark: the colour darkens what is under it (multiplied), so printed
    // words under the mark stay as dark as they were.
    void markRect(const ui::Rect&, const ui::Color&);
    // The border is drawn inside the rectangle, as a layer's border is.
    void strokeRectInside(const ui::Rect&, const ui::Color&, double lineWidth, double cornerRadius = 0);
    void fillPath(const ui::BezierPath&, const ui::Color&);
    void strokePath(const ui::BezierPath&, const ui::Color&, double lineWidth, const std::vector<double>& dashes = {});
    // A vertical gradient between the colours, evenly spread unless locations are given.
    void fillGradient(const ui::Rect&, const std::vector<ui::Color>&, const std::vector<double>& locations,
        ui::Point startPoint, ui::Point endPoint);

    // Draws the image into the rectangle as the content mode lays it out. An image of pixels
    // and a PNG or JPEG file are drawn from their pixels (a template image as a mask in its tint); a drawn image from
    // its fills. Answers false when there was nothing to draw from (an image without
    // backing, a file that is unreadable, damaged or too large).
    bool drawImage(const ui::Image&, const ui::Rect&, ui::ContentMode = ui::ContentMode::ScaleToFill,
        std::optional<ui::Color> tint = std::nullopt);

    // A decoded picture into the rectangle as the content mode lays it out; false when it
    // holds no pixels.
    bool drawPicture(const DecodedPicture&, const ui::Rect&, ui::ContentMode = ui::ContentMode::ScaleToFill);

    // One line whose top-left is `origin`; the line is one metric line high. Letters the
    // font's face lacks are set in a system face that has them, as a font cascade does. A
    // line the face sets wider than `maxWidth` is narrowed to it, so text laid out by the
    // metric stays in the room the metric gave it whatever face draws it. Answers the width
    // drawn.
    double drawLine(const std::string& utf8, const TextStyle&, ui::Point origin,
        double maxWidth = std::numeric_limits<double>::infinity());
    // Where drawLine sets the baseline of a line in the font whose top is `top`: what lines
    // drawn with the text (underlines) are placed from; `linearAdvances` as the line's style has it.
    double baselineOf(const ui::Font&, double top, bool linearAdvances = false);
    // The width the face sets the line at (before any narrowing).
    double faceWidth(const std::string& utf8, const ui::Font&);
    // Glyphs a shaper placed, of the face the font is drawn from (fontFileFor), on one line
    // whose top-left is `origin` and whose baseline is where drawLine puts it: each glyph at
    // its pen position plus its offset (y up from the baseline), the pen moving by its
    // advance. Glyphs wider together than `maxWidth` are narrowed to it, as drawLine narrows
    // a line. Answers the width drawn.
    struct PlacedGlyph {
        uint32_t glyph = 0;
        double advance = 0;
        double xOffset = 0;
        double yOffset = 0;
    };
    double drawGlyphs(const std::vector<PlacedGlyph>&, const TextStyle&, ui::Point origin,
        double maxWidth = std::numeric_limits<double>::infinity());
    // Lines stacked from the top of the rectangle, each aligned in its width by the width
    // it is drawn at and kept inside it (a rectangle without width keeps nothing in).
    void drawLines(const std::vector<std::string>& lines, const TextStyle&, const ui::Rect&);
    // Attributed lines laid out by the metric (TextMetrics::layoutLines), stacked from the
    // top of the rectangle and aligned in its width: each run in its own font, colour and
    // baseline offset, the style's where the run sets none; a line kept inside the width as
    // drawLines keeps one.
    void drawAttributedLines(const base::AttributedString&, const std::vector<ui::TextMetrics::TextLine>&, const TextStyle&,
        const ui::Rect&);
    // The text wrapped to the rectangle's width by the metric, clipped to its height.
    void drawText(const std::string& utf8, const TextStyle&, const ui::Rect&);
    // Text centred on `center`, turned by `radians` (a watermark across a page).
    void drawRotatedText(const std::string& utf8, const TextStyle&, ui::Point center, double radians);

    // Whether a picture's pixels or a gradient were drawn: colours sampled from a source
    // through a transform, where a sample's place is rounded.
    bool drewSampledSource() const { return m_sampled; }

private:
    // A picture's pixels into `placed`, clipped to `rect`.
    bool drawSurface(_cairo_surface*, const ui::Rect& rect, const ui::Rect& placed, std::optional<ui::Color> tint);

    _cairo* m_cr;
    bool m_sampled = false;
};

// The font file text in the font is drawn from: the file its face name was registered from
// (ui::FontRegistry), when the font asks for that face's own weight and slant; nullopt when
// the system's closest face stands in.
std::optional<std::string> fontFileFor(const ui::Font&);

// The letters of the text that neither the face drawing the font nor the fallback face
// drawLine sets missing letters in has, so a picture shows them as the missing-glyph box;
// spaces, controls and joiners draw nothing and are not asked.
std::vector<char32_t> codePointsWithoutGlyph(const std::string& utf8, const ui::Font&);

// The text cut at its end with "…" so it fits the width by the metric.
std::string truncateToWidth(const std::string& utf8, const ui::Font&, double width);
// The text ending in "…" within the width by the metric, cut further when the whole text
// and the "…" do not fit: the last line shown of a text that goes on.
std::string endWithEllipsis(const std::string& utf8, const ui::Font&, double width);

} // namespace print
