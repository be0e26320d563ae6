#include "companion/books/XhtmlSvgDrawing.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XhtmlText.h"
#include "companion/books/XmlTree.h"
#include "platform/base/Strings.h"
#include "platform/media/StillImage.h"
#include "platform/media/SvgElements.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace companion {

namespace {

// A cover holds one or two; past this many a drawing is a mosaic better shown picture by
// picture, and each would split the drawing once more.
constexpr size_t mostPlacedPictures = 16;

using Transform = std::array<double, 6>;
constexpr Transform identity { 1, 0, 0, 1, 0, 0 };

std::string lowercased(const char* name)
{
    std::string local(xmlLocalName(name));
    for (char& c : local)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return local;
}

// What the walks over a drawing meet, by an element's lowercase local name.
enum class Part {
    Group, // drawn where it stands, holding what it holds (g, a, the root's own children)
    Shape, // drawn where it stands, one layer's worth (a shape, a text, a use; a nested
           // viewport or switch counts as one shape, and nothing inside it is placed here)
    Picture,
    Hidden, // not drawn where it stands (definitions, patterns, masks, markers)
};

Part partOf(std::string_view local)
{
    static constexpr std::string_view shapes[] = { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
        "text", "use", "svg", "switch", "foreignobject" };
    static constexpr std::string_view hidden[] = { "defs", "symbol", "pattern", "clippath", "mask", "marker", "title",
        "desc", "metadata", "style", "script", "lineargradient", "radialgradient", "filter" };
    if (local == "image")
        return Part::Picture;
    for (auto name : shapes) {
        if (local == name)
            return Part::Shape;
    }
    for (auto name : hidden) {
        if (local == name)
            return Part::Hidden;
    }
    return Part::Group;
}

// Numbers separated by spaces or commas, as many as fit; how many were read.
size_t readNumbers(std::string_view text, double* numbers, size_t most)
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    size_t read = 0;
    while (read < most) {
        while (at < end && (media::isSvgSpace(*at) || *at == ','))
            ++at;
        double number = 0;
        auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || !std::isfinite(number))
            break;
        numbers[read++] = number;
        at = next;
    }
    while (at < end && (media::isSvgSpace(*at) || *at == ','))
        ++at;
    return at == end ? read : 0;
}

// "min-x min-y width height".
std::optional<std::array<double, 4>> viewBoxOf(std::string_view text)
{
    std::array<double, 4> numbers {};
    if (readNumbers(text, numbers.data(), 4) != 4 || !viewBoxSize(text))
        return std::nullopt;
    return numbers;
}

Transform times(const Transform& m, const Transform& n)
{
    return { m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
        m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5] };
}

// An SVG transform list ("translate(10 20) rotate(30)"); absent for one that does not read.
std::optional<Transform> transformOf(std::string_view text)
{
    Transform total = identity;
    size_t at = 0;
    while (true) {
        while (at < text.size() && (media::isSvgSpace(text[at]) || text[at] == ','))
            ++at;
        if (at == text.size())
            return total;
        const size_t open = text.find('(', at), close = text.find(')', at);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        std::string name(base::trimWhitespace(text.substr(at, open - at)));
        double n[6] = {};
        const size_t count = readNumbers(text.substr(open + 1, close - open - 1), n, 6);
        Transform step = identity;
        const double radians = n[0] * std::numbers::pi / 180;
        if (name == "matrix" && count == 6)
            step = { n[0], n[1], n[2], n[3], n[4], n[5] };
        else if (name == "translate" && (count == 1 || count == 2))
            step = { 1, 0, 0, 1, n[0], count == 2 ? n[1] : 0 };
        else if (name == "scale" && (count == 1 || count == 2))
            step = { n[0], 0, 0, count == 2 ? n[1] : n[0], 0, 0 };
        else if (name == "rotate" && (count == 1 || count == 3)) {
            step = { std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0 };
            if (count == 3)
                step = times(times({ 1, 0, 0, 1, n[1], n[2] }, step), { 1, 0, 0, 1, -n[1], -n[2] });
        } else if (name == "skewX" && count == 1)
            step = { 1, 0, std::tan(radians), 1, 0, 0 };
        else if (name == "skewY" && count == 1)
            step = { 1, std::tan(radians), 0, 1, 0, 0 };
        else
            return std::nullopt;
        total = times(total, step);
        at = close + 1;
    }
}

// A coordinate or length of a picture in the drawing: user units, or a share of the
// viewBox's side; `fallback` when it names none.
double userLength(std::string_view written, double side, double fallback)
{
    const std::string text = base::trimWhitespace(written);
    if (text.empty())
        return fallback;
    double value = 0;
    auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > 1e6)
        return fallback;
    std::string_view unit(next, static_cast<size_t>(text.data() + text.size() - next));
    if (unit == "%")
        return value / 100 * side;
    if (unit.empty() || unit == "px")
        return value;
    return fallback;
}

// preserveAspectRatio: "none", or an alignment ("xMidYMid", "xMinYMax"…) and "meet" or "slice".
void readAspect(std::string_view written, lectoro::EPUBDrawing::Placed& placed)
{
    const std::string aspect = base::trimWhitespace(written);
    placed.picture.keepsShape = aspect.rfind("none", 0) != 0;
    auto share = [](std::string_view word) { return word == "Min" ? 0.0 : word == "Max" ? 1.0 : 0.5; };
    if (aspect.size() >= 8 && aspect[0] == 'x' && aspect[4] == 'Y') {
        placed.alignX = share(std::string_view(aspect).substr(1, 3));
        placed.alignY = share(std::string_view(aspect).substr(5, 3));
    }
    placed.slice = aspect.find("slice") != std::string::npos;
}

struct Writer : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// Walks the drawing's elements in document order, numbering its shapes as both the reading
// of the drawing and the cutting of its layers count them. `visit(node, part, shape, moved)`
// (`shape`: the number a Shape gets, the count of shapes before a Picture) answers whether to
// go into a Group; `moved` is the transform down to the node's parent, the root's own being
// the viewBox's.
template <typename Visit>
void walkDrawing(const pugi::xml_node& root, Visit&& visit)
{
    size_t shapes = 0;
    std::vector<Transform> transforms;
    walkXmlTree(
        root,
        [&](const pugi::xml_node& node, size_t depth) {
            if (node.type() != pugi::node_element)
                return false;
            transforms.resize(depth);
            const Transform& above = depth > 0 ? transforms[depth - 1] : identity;
            const Part part = partOf(lowercased(node.name()));
            const size_t number = part == Part::Shape ? shapes++ : shapes;
            if (!visit(node, part, number, above) || part != Part::Group)
                return false;
            std::optional<Transform> own = identity;
            if (auto written = node.attribute("transform"))
                own = transformOf(written.value());
            // A transform that does not read leaves what it holds at an unknown place.
            constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
            transforms.push_back(own ? times(above, *own) : Transform { unknown, unknown, unknown, unknown, unknown, unknown });
            return true;
        },
        [](const pugi::xml_node&, size_t) { });
}

} // namespace

std::optional<lectoro::EPUBPicture> svgDocumentDrawing(const pugi::xml_node& root, const XhtmlResources& resources)
{
    std::array<double, 4> box {};
    if (auto viewBox = viewBoxOf(root.attribute("viewBox").value())) {
        box = *viewBox;
    } else {
        double width = sizeNumber(root.attribute("width").value()), height = sizeNumber(root.attribute("height").value());
        if (width <= 0 || height <= 0)
            return std::nullopt;
        box = { 0, 0, width, height };
    }
    auto drawing = std::make_shared<lectoro::EPUBDrawing>();
    drawing->viewBoxX = box[0];
    drawing->viewBoxY = box[1];
    drawing->viewBoxWidth = box[2];
    drawing->viewBoxHeight = box[3];
    bool shapes = false;
    bool placeable = true;
    std::string alt;
    walkDrawing(root, [&](const pugi::xml_node& node, Part part, size_t number, const Transform& above) {
        if (!placeable)
            return false;
        if (part == Part::Hidden) {
            if (alt.empty() && node.parent() == root && lowercased(node.name()) == "title")
                alt = base::validUtf8BySequence(base::trimWhitespaceAndNewlines(node.text().get()));
            return false;
        }
        if (part == Part::Shape) {
            shapes = true;
            // What a nested viewport or a switch holds is drawn by it; a picture in it would
            // have no known place.
            walkXmlTree(node, [&](const pugi::xml_node& inner, size_t) {
                if (inner.type() == pugi::node_element && lowercased(inner.name()) == "image")
                    placeable = false;
                return placeable && inner.type() == pugi::node_element;
            });
            return false;
        }
        if (part == Part::Group)
            return true;
        std::optional<Transform> own = identity;
        if (auto written = node.attribute("transform"))
            own = transformOf(written.value());
        if (!own || !std::isfinite(above[0]) || drawing->pictures.size() >= mostPlacedPictures) {
            placeable = false;
            return false;
        }
        std::string_view href = node.attribute("xlink:href").value();
        if (href.empty())
            href = node.attribute("href").value();
        lectoro::EPUBDrawing::Placed placed;
        if (resources.picture && !href.empty()) {
            XhtmlPictureFile file = resources.picture(href);
            placed.picture.folder = std::move(file.folder);
            placed.picture.name = std::move(file.name);
            placed.picture.data = std::move(file.data);
            placed.picture.pixelWidth = file.width;
            placed.picture.pixelHeight = file.height;
        }
        placed.x = userLength(node.attribute("x").value(), box[2], 0);
        placed.y = userLength(node.attribute("y").value(), box[3], 0);
        placed.width = userLength(node.attribute("width").value(), box[2], placed.picture.pixelWidth);
        placed.height = userLength(node.attribute("height").value(), box[3], placed.picture.pixelHeight);
        placed.transform = times(above, *own);
        readAspect(node.attribute("preserveAspectRatio").value(), placed);
        placed.shapesBefore = number;
        drawing->pictures.push_back(std::move(placed));
        return false;
    });
    if (!shapes || !placeable)
        return std::nullopt;
    // The markup without its pictures: what the renderer of drawings is given. A drawing
    // without pictures is written as it was read, with no copy of its tree.
    pugi::xml_document copy;
    pugi::xml_node own = root;
    if (!drawing->pictures.empty()) {
        own = copy.append_copy(root);
        std::vector<pugi::xml_node> pictures;
        walkXmlTree(own, [&](const pugi::xml_node& node, size_t) {
            if (node.type() != pugi::node_element)
                return false;
            if (lowercased(node.name()) == "image") {
                pictures.push_back(node);
                return false;
            }
            return true;
        });
        for (auto& node : pictures)
            node.parent().remove_child(node);
    }
    Writer writer;
    own.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    auto file = media::inspectStillImage(writer.bytes);
    if (!file.ok() || file.value().format != media::StillImageFormat::Svg)
        return std::nullopt;
    drawing->markup = std::move(writer.bytes);
    // The markup's digest folded with the pictures' names, without a second copy of the markup.
    std::string named;
    for (const auto& placed : drawing->pictures)
        named += '\n' + placed.picture.folder + '\n' + placed.picture.name + '\n'
            + (placed.picture.data ? std::to_string(std::hash<std::string> {}(*placed.picture.data)) : std::string());
    const size_t markupDigest = std::hash<std::string> {}(drawing->markup);
    drawing->identity = markupDigest ^ (std::hash<std::string> {}(named) + 0x9e3779b97f4a7c15ULL + (markupDigest << 6) + (markupDigest >> 2));
    lectoro::EPUBPicture picture;
    picture.alt = std::move(alt);
    picture.pixelWidth = file.value().width;
    picture.pixelHeight = file.value().height;
    double width = sizeNumber(root.attribute("width").value()), height = sizeNumber(root.attribute("height").value());
    picture.width = width > 0 && height > 0 ? width : 0;
    picture.height = width > 0 && height > 0 ? height : 0;
    picture.keepsShape = true;
    picture.drawing = std::move(drawing);
    return picture;
}

namespace {

// What a chapter's rules may add to one drawing: for each of its elements as much as a
// shape's fill, stroke and stroke width take, and this much more all told, so a drawing of
// thousands of shapes is styled whole while a hostile sheet's long values on every shape (up
// to 256 bytes each, of fifteen properties) cannot make it many times its own size. Past it,
// the rest are left off.
constexpr size_t styleBytesPerElement = 64;
constexpr size_t mostStyleBytesBeyond = 64 * 1024;

// The chapter's rules for the drawing's elements, each element's written on its copy (the two
// trees walked side by side): its fills and strokes as attributes, which in a drawing give
// way to its own style sheet and style attributes, as a page's rules do there.
void styleDrawingCopy(const pugi::xml_node& svg, pugi::xml_node copy, const StyleSheet& sheet)
{
    size_t added = 0;
    size_t allowed = mostStyleBytesBeyond;
    pugi::xml_node from = svg, to = copy;
    while (from && to && added < allowed) {
        if (from.type() == pugi::node_element) {
            allowed += styleBytesPerElement;
            CssStyle style = sheet.styleOf(from);
            style.settleImportant();
            for (const auto& [name, value] : style.drawing) {
                added += name.size() + value.size();
                if (added > allowed)
                    break;
                pugi::xml_attribute attribute = to.attribute(name.c_str());
                if (!attribute)
                    attribute = to.append_attribute(name.c_str());
                attribute = value.c_str();
            }
        }
        if (from.first_child() && from.type() == pugi::node_element) {
            from = from.first_child();
            to = to.first_child();
            continue;
        }
        while (from != svg && !from.next_sibling()) {
            from = from.parent();
            to = to.parent();
        }
        if (from == svg)
            break;
        from = from.next_sibling();
        to = to.next_sibling();
    }
}

// What a drawing may take from the chapter's other svg elements: this many rounds of
// definitions naming definitions, this many elements in all.
constexpr size_t mostBorrowingRounds = 8;
constexpr size_t mostBorrowedElements = 4096;
// How far up from a borrowed definition its namespaces are looked for.
constexpr size_t mostNamespaceLevels = 256;

// The ids a value names: url(#id) (quoted or not) anywhere in it, or a link "#id".
void idsNamedBy(std::string_view value, bool link, std::vector<std::string>& ids)
{
    if (link) {
        const std::string trimmed = base::trimWhitespace(value);
        if (trimmed.size() > 1 && trimmed[0] == '#')
            ids.push_back(trimmed.substr(1));
        return;
    }
    size_t at = 0;
    while ((at = value.find("url(", at)) != std::string_view::npos) {
        at += 4;
        while (at < value.size() && (media::isSvgSpace(value[at]) || value[at] == '\'' || value[at] == '"'))
            ++at;
        if (at >= value.size() || value[at] != '#')
            continue;
        size_t end = ++at;
        while (end < value.size() && !media::isSvgSpace(value[end]) && value[end] != ')' && value[end] != '\''
            && value[end] != '"')
            ++end;
        if (end > at)
            ids.emplace_back(value.substr(at, end - at));
        at = end;
    }
}

// The ids the elements of a tree name, in their attributes and <style> elements; the ids
// they define go to `defined`.
void readIds(const pugi::xml_node& root, std::vector<std::string>& named, std::unordered_set<std::string>* defined)
{
    auto read = [&](const pugi::xml_node& node, size_t) {
        if (node.type() != pugi::node_element)
            return false;
        for (const auto& attribute : node.attributes()) {
            const std::string_view name = xmlLocalName(attribute.name());
            if (name == "id") {
                if (defined)
                    defined->insert(attribute.value());
                continue;
            }
            idsNamedBy(attribute.value(), name == "href", named);
        }
        if (lowercased(node.name()) == "style") {
            for (const auto& text : node.children())
                idsNamedBy(text.value(), false, named);
        }
        return true;
    };
    read(root, 0);
    walkXmlTree(root, read);
}

void readChapterDefinitions(const pugi::xml_node& anywhere, SvgChapterDefinitions& definitions)
{
    definitions.read = true;
    const pugi::xml_node top = anywhere.root();
    for (pugi::xml_node node = top.first_child(); node;) {
        if (node.type() == pugi::node_element && lowercased(node.name()) == "svg") {
            // What the svg holds, not the svg itself (no definition of another drawing).
            walkXmlTree(node, [&](const pugi::xml_node& inner, size_t) {
                if (inner.type() != pugi::node_element)
                    return false;
                if (auto id = inner.attribute("id"); id && *id.value())
                    definitions.byId.try_emplace(id.value(), inner);
                return true;
            });
        } else if (node.first_child() && node.type() == pugi::node_element) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling())
            node = node.parent();
        node = !node || node == top ? pugi::xml_node() : node.next_sibling();
    }
}

// The definitions the copy `own` of the chapter's `svg` names and does not hold, copied into
// a <defs> of its own from the chapter's other svg elements, and what those name in turn.
// The drawing's own ids win; an id is taken once, so names naming each other end.
void borrowDefinitions(const pugi::xml_node& svg, pugi::xml_node own, size_t elements, const StyleSheet* sheet,
    SvgChapterDefinitions& definitions)
{
    std::vector<std::string> named;
    std::unordered_set<std::string> defined;
    readIds(own, named, &defined);
    size_t budget = std::min(mostBorrowedElements, media::mostSvgElements - std::min(elements, media::mostSvgElements));
    pugi::xml_node defs;
    for (size_t round = 0; round < mostBorrowingRounds && !named.empty() && budget > 0; ++round) {
        std::vector<std::string> next;
        for (const auto& id : named) {
            if (!defined.insert(id).second)
                continue;
            if (!definitions.read)
                readChapterDefinitions(svg, definitions);
            auto found = definitions.byId.find(id);
            if (found == definitions.byId.end())
                continue;
            const pugi::xml_node from = found->second;
            // Counted before it is copied, stopping past what is left; one that holds the
            // drawing itself is never taken.
            size_t count = 1;
            bool holdsDrawing = false;
            walkXmlTree(from, [&](const pugi::xml_node& inner, size_t) {
                if (inner.type() != pugi::node_element || count > budget || holdsDrawing)
                    return false;
                ++count;
                holdsDrawing = inner == svg;
                return true;
            });
            if (count > budget || holdsDrawing)
                continue;
            budget -= count;
            if (!defs)
                defs = own.append_child("defs");
            pugi::xml_node copied = defs.append_copy(from);
            if (sheet && !sheet->isEmpty())
                styleDrawingCopy(from, copied, *sheet);
            size_t levels = 0;
            for (pugi::xml_node outer = from.parent(); outer && outer.type() == pugi::node_element
                 && levels < mostNamespaceLevels;
                 outer = outer.parent(), ++levels) {
                for (const auto& attribute : outer.attributes()) {
                    if (std::string_view(attribute.name()).starts_with("xmlns:") && !own.attribute(attribute.name()))
                        own.append_attribute(attribute.name()) = attribute.value();
                }
            }
            readIds(copied, next, &defined);
        }
        named = std::move(next);
    }
}

} // namespace

std::optional<lectoro::EPUBPicture> svgElementDrawing(const pugi::xml_node& svg, const XhtmlResources& resources,
    const StyleSheet* sheet, SvgChapterDefinitions* definitions)
{
    // A walk that stops at the first element past the limit, so a crowd of shapes costs no
    // more than the limit's worth here; an svg holding pictures only (a page's picture set
    // in an svg) is not copied.
    size_t elements = 1;
    bool shapes = false;
    for (pugi::xml_node node = svg.first_child(); node && elements <= media::mostSvgElements;) {
        if (node.type() == pugi::node_element) {
            ++elements;
            shapes = shapes || partOf(lowercased(node.name())) == Part::Shape;
        }
        if (node.first_child() && node.type() == pugi::node_element) {
            node = node.first_child();
            continue;
        }
        while (node != svg && !node.next_sibling())
            node = node.parent();
        node = node == svg ? pugi::xml_node() : node.next_sibling();
    }
    if (elements > media::mostSvgElements) {
        // Left out of its page as a picture past its limits is: told where the host reads
        // what a book lacks.
        lectoro::LectoroDebugLog::logWithType(1, "XhtmlSvgDrawing",
            "the page leaves out an inline drawing of more than " + std::to_string(media::mostSvgElements)
                + " elements (the most a drawing may hold)");
        return std::nullopt;
    }
    if (!shapes)
        return std::nullopt;
    // The drawing is written out on its own: the namespaces it names must be declared in it,
    // and a chapter most often declares the links' one on its root.
    pugi::xml_document copy;
    pugi::xml_node own = copy.append_copy(svg);
    // (The page's own default namespace is not the drawing's: an svg without one of its own
    // is given the drawings' one.)
    for (pugi::xml_node outer = svg.parent(); outer && outer.type() == pugi::node_element; outer = outer.parent()) {
        for (const auto& attribute : outer.attributes()) {
            if (std::string_view(attribute.name()).starts_with("xmlns:") && !own.attribute(attribute.name()))
                own.append_attribute(attribute.name()) = attribute.value();
        }
    }
    if (!own.attribute("xmlns"))
        own.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
    if (sheet && !sheet->isEmpty())
        styleDrawingCopy(svg, own, *sheet);
    SvgChapterDefinitions once;
    borrowDefinitions(svg, own, elements, sheet, definitions ? *definitions : once);
    return svgDocumentDrawing(own, resources);
}

bool startsAsDrawing(std::string_view markup)
{
    size_t at = 0;
    while ((at = markup.find('<', at)) != std::string_view::npos) {
        ++at;
        if (at < markup.size() && (markup[at] == '?' || markup[at] == '!'))
            continue;
        size_t end = at;
        while (end < markup.size() && !media::isSvgSpace(markup[end]) && markup[end] != '>' && markup[end] != '/')
            ++end;
        return lowercased(std::string(markup.substr(at, end - at)).c_str()) == "svg";
    }
    return false;
}

std::string svgDrawingLayer(std::string_view markup, size_t from, size_t to)
{
    pugi::xml_document document;
    if (from >= to || !document.load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8))
        return {};
    std::vector<pugi::xml_node> others;
    bool kept = false;
    walkDrawing(document.document_element(), [&](const pugi::xml_node& node, Part part, size_t number, const Transform&) {
        if (part == Part::Shape) {
            if (number >= from && number < to)
                kept = true;
            else
                others.push_back(node);
        }
        return part == Part::Group;
    });
    if (!kept)
        return {};
    for (auto& node : others)
        node.parent().remove_child(node);
    Writer writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.bytes);
}

} // namespace companion
