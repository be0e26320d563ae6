#include "companion/renderer/FixedPageLayout.h"

#include "companion/books/BookPaths.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/TextFaces.h"
#include "platform/base/Scripts.h"
#include "platform/base/Strings.h"
#include "platform/ui/TextMetrics.h"

#include <litehtml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace companion {

namespace {

// What a page's CSS starts from: the block and inline defaults every page relies on, which
// the engine leaves to its host. Sizes and margins follow the usual defaults of HTML.
constexpr const char* defaultStyle = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, section, article, aside, header, footer, nav, figure,
figcaption, main, hgroup { display: block; }
head, style, script, link, meta, title, base, noscript, template { display: none; }
body { margin: 8px; }
p, blockquote, ul, ol, dl, pre, figure { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
ul, ol, menu, dir { padding-left: 40px; }
li { display: list-item; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; text-align: center; }
)css";

ui::Rect rectOf(const litehtml::position& at)
{
    return { { static_cast<double>(at.x), static_cast<double>(at.y) },
        { static_cast<double>(at.width), static_cast<double>(at.height) } };
}

std::optional<ui::Color> colorOf(const litehtml::web_color& color)
{
    if (color.alpha == 0)
        return std::nullopt;
    return ui::Color::fromRGB255(color.red, color.green, color.blue, color.alpha / 255.0);
}

// The engine's host: our faces, the pictures the chapter's source holds, and a record of
// what the engine paints (fills and the colour of each word) instead of painting it.
class Host final : public litehtml::document_container {
public:
    Host(const lectoro::EPUBFixedPageSource& source, const ui::Size& viewport)
        : m_source(source)
        , m_viewport(viewport)
    {
    }

    struct Font {
        const GlyphAdvances* face = nullptr;
        double size = 16;
        bool bold = false;
        bool italic = false;
    };
    const Font* fontOf(litehtml::uint_ptr handle) const
    {
        return handle > 0 && handle <= m_fonts.size() ? &m_fonts[handle - 1] : nullptr;
    }

    std::vector<FixedPagePlacement::Fill> fills;
    std::map<std::pair<int, int>, litehtml::web_color> inkAt;
    // The pictures the page sets as img: the engine paints them as backgrounds, which are
    // drawn as pictures of the page instead.
    std::vector<ui::Rect> imageBoxes;

    const lectoro::EPUBPicture* pictureNamed(const char* src, const char* baseurl) const
    {
        if (!src || !*src)
            return nullptr;
        std::string base = baseurl && *baseurl ? directoryOf(baseurl) : m_source.directory;
        auto resolved = resolveBookPath(base, src);
        if (!resolved)
            return nullptr;
        auto found = m_source.pictures.find(*resolved);
        return found == m_source.pictures.end() ? nullptr : &found->second;
    }

    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style italic, unsigned int,
        litehtml::font_metrics* metrics) override
    {
        Font font;
        font.size = std::clamp(size, 1, 400);
        font.bold = weight >= 600;
        font.italic = italic == litehtml::fontStyleItalic;
        font.face = &glyphAdvances(textFace(font.bold, font.italic), font.size);
        if (metrics) {
            const double line = ui::TextMetrics::lineHeight(font.face->font());
            metrics->height = static_cast<int>(std::ceil(line));
            metrics->ascent = static_cast<int>(std::round(line * 0.8));
            metrics->descent = metrics->height - metrics->ascent;
            metrics->x_height = static_cast<int>(std::round(font.size * 0.5));
            metrics->draw_spaces = false;
        }
        m_fonts.push_back(font);
        return m_fonts.size();
    }
    void delete_font(litehtml::uint_ptr) override { }
    int text_width(const char* text, litehtml::uint_ptr handle) override
    {
        const Font* font = fontOf(handle);
        if (!font)
            return 0;
        // The engine counts whole pixels: a word is given room for all of its glyphs (they
        // are never narrowed), a space its nearest width, so the gaps between words are
        // about what the face makes them.
        const double width = font->face->widthOf(text);
        const bool space = std::string_view(text).find_first_not_of(' ') == std::string_view::npos;
        return static_cast<int>(space ? std::round(width) : std::ceil(width));
    }
    void draw_text(litehtml::uint_ptr, const char*, litehtml::uint_ptr, litehtml::web_color color,
        const litehtml::position& at) override
    {
        inkAt[{ at.x, at.y }] = color;
    }
    int pt_to_px(int pt) const override { return static_cast<int>(std::round(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override { }
    void load_image(const char*, const char*, bool) override { }
    void get_image_size(const char* src, const char* baseurl, litehtml::size& size) override
    {
        const auto* picture = pictureNamed(src, baseurl);
        size.width = picture ? picture->pixelWidth : 0;
        size.height = picture ? picture->pixelHeight : 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& paint) override
    {
        FixedPagePlacement::Fill fill;
        // The root's background is the whole canvas's.
        fill.rect = paint.is_root ? ui::Rect { { 0, 0 }, m_viewport } : rectOf(paint.clip_box);
        fill.color = colorOf(paint.color);
        if (const auto* picture = pictureNamed(paint.image.c_str(), paint.baseurl.c_str())) {
            fill.picture = *picture;
            fill.pictureRect = { { static_cast<double>(paint.position_x), static_cast<double>(paint.position_y) },
                { static_cast<double>(paint.image_size.width), static_cast<double>(paint.image_size.height) } };
            if (std::find(imageBoxes.begin(), imageBoxes.end(), rectOf(paint.border_box)) != imageBoxes.end())
                fill.picture.reset();
        }
        if (fill.color || fill.picture)
            fills.push_back(std::move(fill));
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override { }
    void set_caption(const char*) override { }
    void set_base_url(const char*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const char*, const litehtml::element::ptr&) override { }
    void set_cursor(const char*) override { }
    void transform_text(litehtml::tstring&, litehtml::text_transform) override { }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        std::string base = baseurl.empty() ? m_source.directory : directoryOf(baseurl);
        auto resolved = resolveBookPath(base, url);
        if (!resolved)
            return;
        auto found = m_source.styleSheets.find(*resolved);
        if (found == m_source.styleSheets.end())
            return;
        text = found->second;
        baseurl = *resolved;
    }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
    void del_clip() override { }
    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, static_cast<int>(m_viewport.width), static_cast<int>(m_viewport.height));
    }
    std::shared_ptr<litehtml::element> create_element(
        const char*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(m_viewport.width);
        media.height = media.device_height = static_cast<int>(m_viewport.height);
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

private:
    const lectoro::EPUBFixedPageSource& m_source;
    ui::Size m_viewport;
    std::vector<Font> m_fonts;
};

// Walks the laid-out page in document order, the order XhtmlText reads it in, and finds
// each word the engine set in the chapter's text from where the last one ended.
class WordMapper {
public:
    WordMapper(const Host& host, const lectoro::EPUBChapterContent& content, FixedPagePlacement& placement)
        : m_host(host)
        , m_content(content)
        , m_placement(placement)
    {
    }

    void walk(const litehtml::element::ptr& element)
    {
        if (!element->is_visible())
            return;
        const size_t children = element->get_children_count();
        if (children == 0)
            place(*element);
        for (size_t index = 0; index < children; ++index)
            walk(element->get_child(static_cast<int>(index)));
    }

    size_t placedPictures() const { return m_nextPicture; }

private:
    // Text the engine sets that the text does not hold (generated, or hidden from the
    // reader's text) is passed over; a match further on than this would swallow text.
    static constexpr size_t longestSkip = 256;

    void place(litehtml::element& element)
    {
        const char* tag = element.get_tagName();
        if (tag && std::string_view(tag) == "img") {
            placePicture(element);
            return;
        }
        if (element.is_white_space())
            return;
        litehtml::tstring word;
        element.get_text(word);
        if (word.empty())
            return;
        const std::string& text = m_content.text;
        size_t at = text.find(word, m_cursor);
        if (at == std::string::npos || at - m_cursor > longestSkip) {
            // A no-break space the text keeps as a plain one.
            std::string spaced = word;
            for (size_t nbsp = spaced.find("\xC2\xA0"); nbsp != std::string::npos; nbsp = spaced.find("\xC2\xA0", nbsp))
                spaced.replace(nbsp, 2, " ");
            at = text.find(spaced, m_cursor);
            if (at == std::string::npos || at - m_cursor > longestSkip)
                return;
            word = std::move(spaced);
        }
        FixedPagePlacement::Word placed;
        placed.byteStart = at;
        placed.byteEnd = at + word.size();
        auto box = element.get_placement();
        placed.rect = rectOf(box);
        litehtml::font_metrics metrics;
        if (const auto* font = m_host.fontOf(element.get_font(&metrics))) {
            placed.fontSize = font->size;
            placed.bold = font->bold;
            placed.italic = font->italic;
        }
        // Only a colour the page's CSS sets: else the reading mode's ink, as on other pages.
        auto ink = m_host.inkAt.find({ box.x, box.y });
        if (ink != m_host.inkAt.end() && element.get_style_property("color", true, nullptr))
            placed.color = colorOf(ink->second);
        m_placement.words.push_back(placed);
        m_cursor = placed.byteEnd;
    }

    void placePicture(litehtml::element& element)
    {
        if (m_nextPicture >= m_content.pictures.size())
            return;
        size_t index = m_nextPicture++;
        m_placement.pictures.push_back({ index, rectOf(element.get_placement()) });
        m_cursor = std::max(m_cursor, m_content.pictures[index].offset + pictureCharacter.size());
    }

    const Host& m_host;
    const lectoro::EPUBChapterContent& m_content;
    FixedPagePlacement& m_placement;
    size_t m_cursor = 0;
    size_t m_nextPicture = 0;
};

void collectImageBoxes(const litehtml::element::ptr& element, std::vector<ui::Rect>& boxes)
{
    const char* tag = element->get_tagName();
    if (tag && std::string_view(tag) == "img")
        boxes.push_back(rectOf(element->get_placement()));
    for (size_t index = 0; index < element->get_children_count(); ++index)
        collectImageBoxes(element->get_child(static_cast<int>(index)), boxes);
}

bool holdsLetters(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        if (text.substr(at, pictureCharacter.size()) == pictureCharacter) {
            at += pictureCharacter.size();
            continue;
        }
        char c = text[at++];
        if (!(c == ' ' || c == '\n' || c == '\t' || c == '\r'))
            return true;
    }
    return false;
}

// The engine lays a page out by recursion over its elements: a page nested deeper than any
// design needs (a hostile file's thousands of levels) or larger than a page's markup is is
// left to the renderer's own layout, which walks its text without recursion.
constexpr size_t deepestNesting = 256;
constexpr size_t largestDocument = 2 * 1024 * 1024;

bool fitsTheEngine(std::string_view document)
{
    if (document.size() > largestDocument)
        return false;
    size_t depth = 0;
    for (size_t at = document.find('<'); at != std::string_view::npos; at = document.find('<', at + 1)) {
        if (at + 1 >= document.size())
            break;
        const char next = document[at + 1];
        if (next == '/') {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        if (next == '!' || next == '?')
            continue;
        size_t close = document.find('>', at);
        if (close == std::string_view::npos)
            break;
        if (document[close - 1] != '/' && ++depth > deepestNesting)
            return false;
    }
    return true;
}

// Whether the text needs what the engine lacks: right-to-left order, shaping, or line breaks
// between letters (scripts written without spaces).
bool needsTheReadersOwnLayout(std::string_view text)
{
    for (size_t offset = 0; offset < text.size();) {
        size_t at = offset;
        char32_t letter = base::decodeUtf8(text, offset);
        if (offset == at)
            break;
        if (letter < 0x0590)
            continue;
        if (base::readingWayOf(letter) == base::ReadingWay::RightToLeft || base::needsShaping(letter))
            return true;
        const bool unspaced = (letter >= 0x0E00 && letter <= 0x0EFF) || (letter >= 0x2E80 && letter <= 0x9FFF)
            || (letter >= 0xAC00 && letter <= 0xD7AF) || (letter >= 0xF900 && letter <= 0xFAFF)
            || (letter >= 0xFF00 && letter <= 0xFFEF) || (letter >= 0x20000 && letter <= 0x3FFFF);
        if (unspaced)
            return true;
    }
    return false;
}

} // namespace

std::optional<FixedPagePlacement> layOutFixedPage(
    const lectoro::EPUBFixedPageSource& source, const lectoro::EPUBChapterContent& content, const ui::Size& viewport)
{
    if (viewport.width <= 0 || viewport.height <= 0 || source.document.empty() || !fitsTheEngine(source.document)
        || needsTheReadersOwnLayout(content.text))
        return std::nullopt;
    static const std::shared_ptr<litehtml::context> context = [] {
        auto made = std::make_shared<litehtml::context>();
        made->load_master_stylesheet(defaultStyle);
        return made;
    }();
    Host host(source, viewport);
    auto document = litehtml::document::createFromUTF8(source.document.c_str(), &host, context.get());
    if (!document || !document->root())
        return std::nullopt;
    document->render(static_cast<int>(viewport.width));
    collectImageBoxes(document->root(), host.imageBoxes);
    litehtml::position clip(0, 0, static_cast<int>(viewport.width), static_cast<int>(viewport.height));
    document->draw(0, 0, 0, &clip);

    FixedPagePlacement placement;
    placement.size = viewport;
    WordMapper mapper(host, content, placement);
    mapper.walk(document->root());
    // A page whose pictures or text the engine could not set (an SVG page's drawing) is
    // better set by the reader's own layout than left half blank.
    if (mapper.placedPictures() < content.pictures.size())
        return std::nullopt;
    if (placement.words.empty() && holdsLetters(content.text))
        return std::nullopt;
    placement.fills = std::move(host.fills);
    return placement;
}

} // namespace companion
