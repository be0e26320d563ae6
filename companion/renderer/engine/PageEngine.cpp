// The page engine module (PageEngine.h): a fixed-layout page laid out by litehtml, which asks
// the reader for everything it cannot know, and what it set read back in document order.

#include "companion/renderer/PageEngine.h"

#include <litehtml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace companion::pageengine {

namespace {

// What a page's CSS starts from: the block and inline defaults every page relies on, which
// the engine leaves to its host. Sizes and margins follow the usual defaults of HTML. The
// root and the body fill the page unless the page sizes them: the engine resolves a placed
// box's offsets in shares (top: 50%) against its parent's height, where a browser takes the
// viewport's, so a body as high as its (placed, so empty) flow would put them all at its top.
constexpr const char* defaultStyle = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, section, article, aside, header, footer, nav, figure,
figcaption, main, hgroup { display: block; }
head, style, script, link, meta, title, base, noscript, template { display: none; }
body { margin: 8px; }
html, body { height: 100%; }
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

// The character XhtmlText stands a picture in the text with (U+FFFC).
constexpr std::string_view pictureCharacter = "\xEF\xBF\xBC";

Box boxOf(const litehtml::position& at)
{
    return { static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.width),
        static_cast<double>(at.height) };
}

bool sameBox(const litehtml::position& a, const litehtml::position& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Rgba rgbaOf(const litehtml::web_color& color)
{
    return { color.red, color.green, color.blue, color.alpha };
}

Corners cornersOf(const litehtml::border_radiuses& radii)
{
    auto corner = [](int x, int y) { return Corner { static_cast<double>(std::max(x, 0)), static_cast<double>(std::max(y, 0)) }; };
    return { corner(radii.top_left_x, radii.top_left_y), corner(radii.top_right_x, radii.top_right_y),
        corner(radii.bottom_right_x, radii.bottom_right_y), corner(radii.bottom_left_x, radii.bottom_left_y) };
}

BorderSide sideOf(const litehtml::border& side)
{
    // By litehtml's border_style: none, hidden, dotted, dashed, solid, double, groove, ridge,
    // inset, outset.
    static constexpr BorderStyle styles[] = { BorderStyle::None, BorderStyle::None, BorderStyle::Dotted, BorderStyle::Dashed,
        BorderStyle::Solid, BorderStyle::Double, BorderStyle::Groove, BorderStyle::Ridge, BorderStyle::Inset,
        BorderStyle::Outset };
    const auto at = static_cast<size_t>(side.style);
    if (at >= std::size(styles) || styles[at] == BorderStyle::None)
        return {};
    return { static_cast<double>(std::max(side.width, 0)), styles[at], rgbaOf(side.color) };
}

// The engine's host: the reader's faces, the pictures the chapter's source holds, and a
// record of what the engine paints (fills and the colour of each word) instead of painting it.
class Host final : public litehtml::document_container {
public:
    explicit Host(const Request& request)
        : m_request(request)
        , m_reader(*request.host)
    {
    }

    struct Font {
        const void* face = nullptr;
        int size = 16;
        bool bold = false;
        bool italic = false;
    };
    const Font* fontOf(litehtml::uint_ptr handle) const
    {
        return handle > 0 && handle <= m_fonts.size() ? &m_fonts[handle - 1] : nullptr;
    }

    std::vector<Fill> fills;
    std::vector<Border> borders;
    // Each word the engine painted, by where it stands: its colour and its turn.
    struct Ink {
        litehtml::web_color color;
        size_t painted = 0;
    };
    std::map<std::pair<int, int>, Ink> inkAt;
    // The pictures the page sets as img: the engine paints them as backgrounds, which are
    // drawn as pictures of the page instead, at their turn among the fills (`painted`).
    std::vector<litehtml::position> imageBoxes;
    struct PaintedImage {
        litehtml::position box;
        size_t painted = 0;
        bool taken = false;
    };
    std::vector<PaintedImage> paintedImages;
    size_t painted = 0;

    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style italic, unsigned int,
        litehtml::font_metrics* metrics) override
    {
        Font font;
        font.size = std::clamp(size, 1, 400);
        font.bold = weight >= 600;
        font.italic = italic == litehtml::fontStyleItalic;
        const Face face = m_reader.face(font.bold, font.italic, font.size);
        font.face = face.handle;
        if (metrics) {
            metrics->height = static_cast<int>(std::ceil(face.lineHeight));
            metrics->ascent = static_cast<int>(std::round(face.lineHeight * 0.8));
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
        const double width = m_reader.widthOf(font->face, text);
        const bool space = std::string_view(text).find_first_not_of(' ') == std::string_view::npos;
        return static_cast<int>(space ? std::round(width) : std::ceil(width));
    }
    void draw_text(litehtml::uint_ptr, const char*, litehtml::uint_ptr, litehtml::web_color color,
        const litehtml::position& at) override
    {
        inkAt[{ at.x, at.y }] = { color, painted++ };
    }
    int pt_to_px(int pt) const override { return static_cast<int>(std::round(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override { }
    void load_image(const char*, const char*, bool) override { }
    void get_image_size(const char* src, const char* baseurl, litehtml::size& size) override
    {
        const Picture picture = pictureNamed(src, baseurl);
        size.width = picture.handle ? picture.pixelWidth : 0;
        size.height = picture.handle ? picture.pixelHeight : 0;
        // Its numbers may be tens of thousands: given no size by the page, it is as wide as
        // the page, in its shape (a size the page sets keeps that shape too).
        if (picture.handle && picture.shapeOnly && picture.pixelWidth > 0 && m_request.viewportWidth > 0) {
            size.width = static_cast<int>(std::lround(m_request.viewportWidth));
            size.height = static_cast<int>(
                std::lround(m_request.viewportWidth * picture.pixelHeight / picture.pixelWidth));
        }
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& paint) override
    {
        Fill fill;
        // The root's background is the whole canvas's.
        fill.box = paint.is_root ? Box { 0, 0, m_request.viewportWidth, m_request.viewportHeight } : boxOf(paint.clip_box);
        fill.color = rgbaOf(paint.color);
        const Picture picture = pictureNamed(paint.image.c_str(), paint.baseurl.c_str());
        if (picture.handle) {
            const bool setAsImg = std::any_of(imageBoxes.begin(), imageBoxes.end(),
                [&](const litehtml::position& box) { return sameBox(box, paint.border_box); });
            // The img's own background came in a call of its own, before this one.
            if (setAsImg) {
                paintedImages.push_back({ paint.border_box, painted++ });
                return;
            }
            fill.picture = picture.handle;
            fill.pictureBox = { static_cast<double>(paint.position_x), static_cast<double>(paint.position_y),
                static_cast<double>(paint.image_size.width), static_cast<double>(paint.image_size.height) };
        }
        if (fill.color.alpha != 0 || fill.picture) {
            fill.corners = cornersOf(paint.border_radius);
            fill.painted = painted++;
            fills.push_back(fill);
        }
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& drawn, const litehtml::position& at, bool) override
    {
        Border border;
        border.box = boxOf(at);
        border.sides = { sideOf(drawn.top), sideOf(drawn.right), sideOf(drawn.bottom), sideOf(drawn.left) };
        const bool shows = std::any_of(border.sides.begin(), border.sides.end(),
            [](const BorderSide& side) { return side.width > 0 && side.color.alpha != 0; });
        if (!shows || at.width <= 0 || at.height <= 0)
            return;
        border.corners = cornersOf(drawn.radius);
        border.painted = painted++;
        borders.push_back(border);
    }
    void set_caption(const char*) override { }
    void set_base_url(const char*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const char*, const litehtml::element::ptr&) override { }
    void set_cursor(const char*) override { }
    void transform_text(litehtml::tstring&, litehtml::text_transform) override { }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        std::string found;
        std::string path;
        if (!m_reader.styleSheet(url, baseurl, found, path))
            return;
        text = std::move(found);
        baseurl = std::move(path);
    }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
    void del_clip() override { }
    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, static_cast<int>(m_request.viewportWidth), static_cast<int>(m_request.viewportHeight));
    }
    std::shared_ptr<litehtml::element> create_element(
        const char*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(m_request.viewportWidth);
        media.height = media.device_height = static_cast<int>(m_request.viewportHeight);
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
    Picture pictureNamed(const char* src, const char* baseurl) const
    {
        if (!src || !*src)
            return {};
        return m_reader.picture(src, baseurl ? baseurl : "");
    }

    const Request& m_request;
    PageEngineHost& m_reader;
    std::vector<Font> m_fonts;
};

// Walks the laid-out page in document order, the order XhtmlText reads it in, and finds
// each word the engine set in the chapter's text from where the last one ended.
class WordMapper {
public:
    WordMapper(const Host& host, const Request& request, Answer& answer)
        : m_host(host)
        , m_request(request)
        , m_answer(answer)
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
        const std::string_view text = m_request.text;
        size_t at = text.find(word, m_cursor);
        if (at == std::string::npos || at - m_cursor > longestSkip) {
            // A no-break space the text keeps as a plain one: the word copied once, each
            // no-break space written as a space.
            std::string spaced;
            spaced.reserve(word.size());
            for (size_t from = 0;;) {
                const size_t nbsp = word.find("\xC2\xA0", from);
                spaced.append(word, from, nbsp == std::string::npos ? std::string::npos : nbsp - from);
                if (nbsp == std::string::npos)
                    break;
                spaced += ' ';
                from = nbsp + 2;
            }
            at = text.find(spaced, m_cursor);
            if (at == std::string::npos || at - m_cursor > longestSkip)
                return;
            word = std::move(spaced);
        }
        Word placed;
        placed.byteStart = at;
        placed.byteEnd = at + word.size();
        auto box = element.get_placement();
        placed.box = boxOf(box);
        litehtml::font_metrics metrics;
        if (const auto* font = m_host.fontOf(element.get_font(&metrics))) {
            placed.fontSize = font->size;
            placed.bold = font->bold;
            placed.italic = font->italic;
        }
        // Only a colour the page's CSS sets: else the reading mode's ink, as on other pages.
        auto ink = m_host.inkAt.find({ box.x, box.y });
        placed.painted = ink != m_host.inkAt.end() ? ink->second.painted : m_host.painted;
        if (ink != m_host.inkAt.end() && element.get_style_property("color", true, nullptr))
            placed.color = rgbaOf(ink->second.color);
        placed.block = blockOf(element);
        m_answer.words.push_back(placed);
        m_cursor = placed.byteEnd;
    }

    // The nearest box round the word that is not itself inline: the one whose lines the
    // engine set it on.
    size_t blockOf(litehtml::element& word)
    {
        litehtml::element::ptr holder = word.parent();
        while (holder && holder->parent()
            && (holder->get_display() == litehtml::display_inline || holder->get_display() == litehtml::display_inline_text))
            holder = holder->parent();
        if (!holder)
            holder = word.shared_from_this();
        auto known = m_blocks.find(holder.get());
        if (known != m_blocks.end())
            return known->second;
        const size_t index = m_answer.blocks.size();
        m_answer.blocks.push_back({ boxOf(holder->get_placement()), static_cast<double>(holder->line_height()) });
        m_blocks.emplace(holder.get(), index);
        return index;
    }

    void placePicture(litehtml::element& element)
    {
        if (m_nextPicture >= m_request.pictureOffsets.size())
            return;
        size_t index = m_nextPicture++;
        m_answer.pictures.push_back({ index, boxOf(element.get_placement()) });
        m_cursor = std::max(m_cursor, m_request.pictureOffsets[index] + pictureCharacter.size());
    }

    const Host& m_host;
    const Request& m_request;
    Answer& m_answer;
    size_t m_cursor = 0;
    size_t m_nextPicture = 0;
    std::map<const litehtml::element*, size_t> m_blocks;
};

void collectImageBoxes(const litehtml::element::ptr& element, std::vector<litehtml::position>& boxes)
{
    const char* tag = element->get_tagName();
    if (tag && std::string_view(tag) == "img")
        boxes.push_back(element->get_placement());
    for (size_t index = 0; index < element->get_children_count(); ++index)
        collectImageBoxes(element->get_child(static_cast<int>(index)), boxes);
}

bool layOut(const Request& request, Answer& answer)
{
    static const std::shared_ptr<litehtml::context> context = [] {
        auto made = std::make_shared<litehtml::context>();
        made->load_master_stylesheet(defaultStyle);
        return made;
    }();
    Host host(request);
    auto laidOut = litehtml::document::createFromUTF8(request.document, &host, context.get());
    if (!laidOut || !laidOut->root())
        return false;
    laidOut->render(static_cast<int>(request.viewportWidth));
    collectImageBoxes(laidOut->root(), host.imageBoxes);
    litehtml::position clip(0, 0, static_cast<int>(request.viewportWidth), static_cast<int>(request.viewportHeight));
    laidOut->draw(0, 0, 0, &clip);

    WordMapper mapper(host, request, answer);
    mapper.walk(laidOut->root());
    // Each picture at its turn in the painting: the first painted img at its box that no
    // picture before it took (two at one box keep their document order).
    for (auto& picture : answer.pictures) {
        picture.painted = host.painted;
        for (auto& image : host.paintedImages) {
            const Box box = boxOf(image.box);
            if (image.taken || box.x != picture.box.x || box.y != picture.box.y || box.width != picture.box.width
                || box.height != picture.box.height)
                continue;
            image.taken = true;
            picture.painted = image.painted;
            break;
        }
    }
    answer.fills = std::move(host.fills);
    answer.borders = std::move(host.borders);
    return true;
}

} // namespace

} // namespace companion::pageengine

// Nothing thrown inside the engine may cross this entry: the module and its caller need not
// share one C++ runtime (a program may link its own), so neither could unwind the other's
// frames. A page the engine could not lay out is a page it could not read.
extern "C" __attribute__((visibility("default"))) bool lectoro_page_engine_lay_out_v4(
    const companion::pageengine::Request& request, companion::pageengine::Answer& answer)
{
    try {
        return companion::pageengine::layOut(request, answer);
    } catch (...) {
        answer = {};
        return false;
    }
}
