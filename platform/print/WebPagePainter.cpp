/*
 * Paints a web view as a plain reading layout rather than rendering the page. The HTML is parsed
 * with libxml2 into a flat list of blocks: text, headings, buttons and pictures. These blocks are
 * stacked top to bottom inside a margin on a white background. With no document, a load still
 * running or a load error, only a centred message is shown. When the body has no heading, the
 * view's title is placed first as one.
 */
#include "platform/print/WebPagePainter.h"

#include "platform/base/FileManager.h"
#include "platform/media/Libxml2Library.h"
#include "platform/print/Canvas.h"
#include "platform/ui/TextMetrics.h"
#include "platform/web/WebView.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

namespace {

// One laid-out piece of the page. `level` is 1–6 for headings and 0 otherwise. `source` is only
// filled for pictures, whose `text` stays empty.
struct Block {
    enum class Kind { Text, Heading, Button, Picture } kind = Kind::Text;
    int level = 0;
    std::string text;
    std::string source;
};

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Turns each run of spaces, tabs and line breaks into one space and drops whitespace at both ends,
// because a space is only written before the next visible character and only once `out` has
// something in it. For example, "  a \n b  " becomes "a b".
std::string collapsed(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The document's blocks in order. The walk keeps its own stack: a hostile page may nest as
// deep as it likes.
std::vector<Block> blocksOf(const media::Libxml2Library& libxml2, xmlNode* body)
{
    std::vector<Block> blocks;
    Block open;
    // Closes the open block: its text is collapsed, and the block is kept only if that text is not
    // empty, so an empty heading or button leaves nothing. Afterwards `open` is reset to a plain
    // Text block.
    auto flush = [&] {
        open.text = collapsed(open.text);
        if (!open.text.empty())
            blocks.push_back(open);
        open = Block {};
    };
    struct Step {
        xmlNode* node;
        bool leaving;
    };
    // A `leaving` step revisits a block element after all its children, so its block is closed
    // there. Children are pushed in reverse so they pop in document order.
    std::vector<Step> stack { { body, false } };
    // The walk stops once 400 blocks are collected, however much of the page is left.
    while (!stack.empty() && blocks.size() < 400) {
        Step step = stack.back();
        stack.pop_back();
        xmlNode* node = step.node;
        // Text joins whatever block is open, so inline elements such as links or spans run into
        // the surrounding paragraph.
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                open.text += reinterpret_cast<const char*>(node->content);
            continue;
        }
        if (node->type != XML_ELEMENT_NODE)
            continue;
        std::string name = reinterpret_cast<const char*>(node->name);
        bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
        bool block = heading || isOneOf(name, { "p", "div", "li", "button", "section", "article", "header", "footer",
                                              "br", "tr", "table", "ul", "ol", "label", "form", "body", "blockquote" });
        // Closing the block here means text after the element starts a fresh Text block. A block
        // element nested in a heading therefore splits it, and the heading's remaining text comes
        // out as plain text.
        if (step.leaving) {
            flush();
            continue;
        }
        // These elements are dropped with everything inside them, because their children are never
        // pushed.
        if (isOneOf(name, { "script", "style", "head", "template", "noscript" }))
            continue;
        // An image ends the open block. It becomes a Picture block pushed directly, so it bypasses
        // flush's empty-text check. An `img` without `src` adds nothing.
        if (name == "img") {
            flush();
            if (auto* source = libxml2.xmlGetProp(node, reinterpret_cast<const xmlChar*>("src"))) {
                blocks.push_back({ Block::Kind::Picture, 0, {}, reinterpret_cast<const char*>(source) });
                (*libxml2.xmlFree)(source);
            }
            continue;
        }
        if (block) {
            flush();
            open.kind = heading ? Block::Kind::Heading : name == "button" ? Block::Kind::Button : Block::Kind::Text;
            open.level = heading ? name[1] - '0' : 0;
            // Pushed before the children, so this step pops only after the whole subtree has been
            // walked.
            stack.push_back({ node, true });
        }
        std::vector<xmlNode*> children;
        for (xmlNode* child = node->children; child; child = child->next)
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back({ *child, false });
    }
    flush();
    return blocks;
}

ui::Font fontOf(const Block& block)
{
    // Indexed by heading level minus one; the clamp keeps a stray level inside the table.
    static constexpr double headingSizes[] = { 26, 22, 19, 17, 15, 14 };
    if (block.kind == Block::Kind::Heading)
        return ui::Font::boldSystemFont(headingSizes[std::clamp(block.level, 1, 6) - 1]);
    return ui::Font::systemFont(block.kind == Block::Kind::Button ? 16 : 17);
}

// A picture the page names, read only from inside the page's own folder.
std::optional<std::string> picturePath(const web::Document& document, const std::string& source)
{
    // A base URL names the folder itself, while the document's own URL names a file whose parent
    // is the folder. Without a file URL, no picture is read.
    const auto& base = document.baseURL ? document.baseURL : document.url;
    if (!base || !base->isFileURL())
        return std::nullopt;
    std::filesystem::path folder(base->path());
    if (!document.baseURL)
        folder = folder.parent_path();
    return base::pathInsideFolder(folder.string(), source);
}

void centredMessage(Canvas& canvas, const ui::Rect& bounds, const std::string& text)
{
    TextStyle style { ui::Font::systemFont(17), ui::Color::fromWhite(0.4), ui::TextAlignment::Center, false };
    // Leaves 24 points on each side, centres the text vertically and keeps the width at least 1 on
    // tiny views.
    double width = std::max(1.0, bounds.size.width - 48);
    double height = ui::TextMetrics::boundingHeight(text, style.font, width);
    canvas.drawText(text, style, { { 24, (bounds.size.height - height) / 2 }, { width, height } });
}

} // namespace

void paintWebPage(const web::WebView& view, Canvas& canvas)
{
    const ui::Rect bounds = view.bounds();
    const auto& document = view.document();
    // The last load's state wins over the document an earlier one left: what is on its way,
    // or why it did not come.
    if (!document || view.isLoading() || view.loadError()) {
        canvas.fillRect(bounds, ui::Color::white());
        if (view.isLoading())
            centredMessage(canvas, bounds, "Loading…");
        else if (view.loadError())
            centredMessage(canvas, bounds, "This page could not be shown.\n" + view.loadError()->localizedDescription());
        return;
    }
    canvas.fillRect(bounds, ui::Color::white());
    std::string unavailable;
    // libxml2 is opened when a web page is first painted: a process that never paints one does
    // not map it at start-up, nor what it brings.
    const media::Libxml2Library* libxml2 = media::libxml2Library(unavailable);
    // `unavailable` carries the reason the library could not be opened, and it is shown under the
    // message.
    if (!libxml2) {
        centredMessage(canvas, bounds, "This page could not be shown.\n" + unavailable);
        return;
    }
    // The length is capped at 1 << 24 bytes so it fits the int parameter; HTML beyond that is cut
    // off.
    htmlDocPtr parsed = libxml2->htmlReadMemory(document->html.data(), static_cast<int>(std::min<size_t>(document->html.size(), 1 << 24)),
        nullptr, "UTF-8", media::htmlReadingOptions);
    std::vector<Block> blocks;
    if (parsed) {
        if (xmlNode* root = libxml2->xmlDocGetRootElement(parsed))
            blocks = blocksOf(*libxml2, root);
        // The blocks hold copies of the text and sources, so the parsed tree can be freed here.
        libxml2->xmlFreeDoc(parsed);
    }
    // A page whose body has no heading shows its title as one, as a reader expects a page
    // to say what it is.
    bool hasHeading = std::any_of(blocks.begin(), blocks.end(), [](const Block& block) { return block.kind == Block::Kind::Heading; });
    if (!hasHeading && !view.title().empty())
        blocks.insert(blocks.begin(), Block { Block::Kind::Heading, 1, collapsed(view.title()), {} });

    const double margin = 16;
    const double width = std::max(1.0, bounds.size.width - 2 * margin);
    double y = margin;
    // `buttonRowEnd` is the x where the next button goes. It equals `margin` while the row is
    // empty. That is how `endButtonRow` tells whether to move `y` down by the row's height plus
    // 10.
    double buttonRowEnd = margin;
    double buttonRowHeight = 0;
    auto endButtonRow = [&] {
        if (buttonRowEnd > margin)
            y += buttonRowHeight + 10;
        buttonRowEnd = margin;
        buttonRowHeight = 0;
    };
    for (const auto& block : blocks) {
        // Any other block closes an open button row first, so it starts below the row.
        if (block.kind != Block::Kind::Button)
            endButtonRow();
        // Blocks that start past the bottom are not drawn. The last drawn block may overrun the
        // edge.
        if (y > bounds.size.height)
            break;
        if (block.kind == Block::Kind::Picture) {
            auto path = picturePath(*document, block.source);
            auto image = path ? ui::Image::fromFile(*path) : nullptr;
            // Missing, unreadable or zero-width pictures are skipped and take no space.
            if (!image || image->size().width <= 0)
                continue;
            // Pictures only shrink to fit, never grow. A 600-point-wide image in a 300-point
            // column gets scale 0.5 and half its height.
            double scale = std::min(1.0, width / image->size().width);
            ui::Rect frame { { margin, y }, { image->size().width * scale, image->size().height * scale } };
            canvas.drawImage(*image, frame, ui::ContentMode::ScaleAspectFit);
            y += frame.size.height + 12;
            continue;
        }
        TextStyle style { fontOf(block), ui::Color::fromWhite(0.1), ui::TextAlignment::Left, false };
        if (block.kind == Block::Kind::Button) {
            // Buttons are inline boxes: the next one stands beside this one while the line has room.
            double textWidth = std::min(width - 24, ui::TextMetrics::sizeOfText(block.text, style.font).width);
            ui::Size size { textWidth + 24, ui::TextMetrics::lineHeight(style.font) + 16 };
            // A button that would pass the right margin starts a new row; buttons on a row are 8
            // points apart.
            if (buttonRowEnd + size.width > margin + width)
                endButtonRow();
            ui::Rect frame { { buttonRowEnd, y }, size };
            canvas.fillRect(frame, ui::Color::fromRGB255(0xE8, 0xEE, 0xF6), 8);
            canvas.strokeRectInside(frame, ui::Color::fromRGB255(0x9A, 0xB0, 0xCC), 1, 8);
            style.color = ui::Color::fromRGB255(0x1F, 0x4E, 0x8C);
            canvas.drawText(block.text, style, { { frame.origin.x + 12, y + 8 }, { textWidth, size.height - 16 } });
            buttonRowEnd += size.width + 8;
            buttonRowHeight = std::max(buttonRowHeight, size.height);
            continue;
        }
        // Text wraps to the column width. A heading is followed by 10 points and other text by 12.
        double height = ui::TextMetrics::boundingHeight(block.text, style.font, width);
        canvas.drawText(block.text, style, { { margin, y }, { width, height } });
        y += height + (block.kind == Block::Kind::Heading ? 10 : 12);
    }
}

} // namespace print
