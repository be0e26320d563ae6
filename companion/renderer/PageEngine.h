#pragma once

// What passes between the reader and the page engine, the module that lays a fixed-layout
// page out by its own HTML and CSS (renderer/engine/, linking litehtml and gumbo). Only a
// fixed-layout page with a viewport needs it, so the module is opened on the first such page
// (FixedPageLayout.cpp) and a process reading anything else never maps the HTML engine nor
// pays for its relocation at start-up.
//
// The module links nothing of ours: whatever it needs of the reader (faces and their widths,
// the pictures and style sheets the page's source holds) it asks through PageEngineHost, and
// what it answers is plain numbers, which the reader turns into a FixedPagePlacement. Both
// sides are built together from this header; the entry's name carries the interface's
// version, so a module of another build is not taken for this one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace companion::pageengine {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Rgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0; // 0: no colour
};

// A face the reader made for the engine, at a size in CSS pixels.
struct Face {
    const void* handle = nullptr;
    double lineHeight = 0;
};

// A picture the page's source holds: the reader's own record of it, and its pixel size.
struct Picture {
    const void* handle = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // A drawing with only a shape (a viewBox, no size): its pixel size is that shape, not a
    // size to show it at.
    bool shapeOnly = false;
};

// Called from inside the engine's frames, which are built with a C++ runtime of their own:
// nothing may be thrown across them, so every answer is noexcept (a failure answers
// "nothing": a null face measures 0, no picture, no sheet).
class PageEngineHost {
public:
    virtual ~PageEngineHost() = default;
    virtual Face face(bool bold, bool italic, int size) noexcept = 0;
    virtual double widthOf(const void* face, std::string_view utf8) noexcept = 0;
    // The picture a src or url() names from the document or style sheet at `baseUrl` ("" for
    // the page itself); its handle is null when the source does not hold it.
    virtual Picture picture(std::string_view source, std::string_view baseUrl) noexcept = 0;
    // The style sheet an @import or a link names: its text and its path in the book, which
    // its own references start from. False when the source does not hold it.
    virtual bool styleSheet(std::string_view url, std::string_view baseUrl, std::string& text, std::string& path) noexcept = 0;
};

struct Request {
    // The page's markup, ending in a NUL as the engine reads it.
    const char* document = nullptr;
    double viewportWidth = 0;
    double viewportHeight = 0;
    // The chapter's text (XhtmlText's), which the words are found in, and where each of its
    // pictures' characters stands in it.
    std::string_view text;
    std::span<const size_t> pictureOffsets;
    PageEngineHost* host = nullptr;
};

struct Word {
    size_t byteStart = 0;
    size_t byteEnd = 0;
    Box box;
    // The block whose lines hold it (an index into Answer::blocks).
    size_t block = 0;
    int fontSize = 16;
    bool bold = false;
    bool italic = false;
    Rgba color;
    // Where the word came in the engine's painting, counted with the fills, borders and
    // pictures (Fill::painted): a box painted after it stands over it.
    size_t painted = 0;
};

// A box the engine set lines of words in (a paragraph, a positioned div, a cell): its content
// box, and the height of its lines as its CSS sets them.
struct TextBlock {
    Box box;
    double lineHeight = 0;
};

// `painted` is where each fill, border, picture and word came in the engine's painting of the
// page (its stacking and document order), counted over them all: a box's background painted
// after a picture or a word stands over it. A picture or word the engine did not paint
// (outside the page) counts after everything it did.
struct PlacedPicture {
    size_t index = 0;
    Box box;
    size_t painted = 0;
};

// A rounded corner's radii across and down; the corners from the top left, clockwise.
struct Corner {
    double x = 0;
    double y = 0;
};
using Corners = std::array<Corner, 4>;

struct Fill {
    Box box;
    Rgba color;
    const void* picture = nullptr; // a Picture's handle
    Box pictureBox;
    size_t painted = 0;
    Corners corners;
};

enum class BorderStyle : uint8_t { None, Solid, Dashed, Dotted, Double, Groove, Ridge, Inset, Outset };

struct BorderSide {
    double width = 0;
    BorderStyle style = BorderStyle::None;
    Rgba color;
};

// A box's border: its sides from the top, clockwise, drawn inside `box` (the border box).
struct Border {
    Box box;
    std::array<BorderSide, 4> sides;
    Corners corners;
    size_t painted = 0;
};

struct Answer {
    std::vector<Word> words;
    std::vector<TextBlock> blocks;
    std::vector<PlacedPicture> pictures;
    std::vector<Fill> fills;
    std::vector<Border> borders;
};

// False when the engine could not read the document.
using LayOutFunction = bool (*)(const Request&, Answer&);

} // namespace companion::pageengine

// The module's one entry, looked up by this name.
#define LECTORO_PAGE_ENGINE_ENTRY "lectoro_page_engine_lay_out_v4"
extern "C" bool lectoro_page_engine_lay_out_v4(const companion::pageengine::Request&, companion::pageengine::Answer&);
