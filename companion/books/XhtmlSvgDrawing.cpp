#include "companion/books/XhtmlSvgDrawing.h"

#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XhtmlText.h"
#include "companion/books/XmlTree.h"
#include "platform/base/Strings.h"
#include "platform/media/StillImage.h"

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

namespace {

// A cover holds one or two; past this many a drawing is a mosaic better shown picture by
// picture, each read only when its page comes on screen.
constexpr size_t mostPlacedPictures = 16;

std::string lowercased(const char* name)
{
    std::string local(xmlLocalName(name));
    for (char& c : local)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return local;
}

bool isShape(std::string_view local)
{
    static constexpr std::string_view shapes[] = { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
        "text", "use" };
    for (auto shape : shapes) {
        if (local == shape)
            return true;
    }
    return false;
}

// Elements whose content is not drawn where it stands (or is drawn in a viewport of its own).
bool placesElsewhere(std::string_view local)
{
    static constexpr std::string_view elsewhere[] = { "defs", "symbol", "pattern", "clippath", "mask", "marker", "svg",
        "switch", "foreignobject" };
    for (auto name : elsewhere) {
        if (local == name)
            return true;
    }
    return false;
}

// "min-x min-y width height", spaces or commas between.
std::optional<std::array<double, 4>> viewBoxOf(std::string_view text)
{
    std::array<double, 4> numbers {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (double& number : numbers) {
        while (at < end && (media::isSvgSpace(*at) || *at == ','))
            ++at;
        auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || !std::isfinite(number))
            return std::nullopt;
        at = next;
    }
    if (!viewBoxSize(text))
        return std::nullopt;
    return numbers;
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

struct Writer : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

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
    // Whether the element at each depth (the root's children at 0) moves or hides what it holds.
    std::vector<bool> moved;
    std::vector<pugi::xml_node> pictureNodes;
    walkXmlTree(root, [&](const pugi::xml_node& node, size_t depth) {
        if (!placeable || node.type() != pugi::node_element)
            return false;
        moved.resize(depth);
        const std::string local = lowercased(node.name());
        const bool movedHere = (depth > 0 && moved[depth - 1]) || placesElsewhere(local) || node.attribute("transform");
        moved.push_back(movedHere);
        if (local == "title" && depth == 0 && alt.empty())
            alt = base::validUtf8BySequence(base::trimWhitespaceAndNewlines(node.text().get()));
        if (local == "image") {
            if (movedHere || drawing->pictures.size() >= mostPlacedPictures) {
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
                placed.picture.pixelWidth = file.width;
                placed.picture.pixelHeight = file.height;
            }
            placed.x = userLength(node.attribute("x").value(), box[2], 0);
            placed.y = userLength(node.attribute("y").value(), box[3], 0);
            placed.width = userLength(node.attribute("width").value(), box[2], placed.picture.pixelWidth);
            placed.height = userLength(node.attribute("height").value(), box[3], placed.picture.pixelHeight);
            const std::string aspect = base::trimWhitespace(node.attribute("preserveAspectRatio").value());
            placed.picture.keepsShape = aspect.rfind("none", 0) != 0;
            placed.underShapes = !shapes;
            drawing->pictures.push_back(std::move(placed));
            pictureNodes.push_back(node);
            return false;
        }
        if (isShape(local) && !movedHere)
            shapes = true;
        return true;
    });
    if (!shapes || !placeable)
        return std::nullopt;
    // The markup without its pictures: what the renderer of drawings is given.
    pugi::xml_document copy;
    pugi::xml_node own = copy.append_copy(root);
    if (!pictureNodes.empty()) {
        std::vector<pugi::xml_node> inCopy;
        walkXmlTree(own, [&](const pugi::xml_node& node, size_t) {
            if (node.type() != pugi::node_element)
                return false;
            if (lowercased(node.name()) == "image") {
                inCopy.push_back(node);
                return false;
            }
            return true;
        });
        for (auto& node : inCopy)
            node.parent().remove_child(node);
    }
    Writer writer;
    copy.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    auto file = media::inspectStillImage(writer.bytes);
    if (!file.ok() || file.value().format != media::StillImageFormat::Svg)
        return std::nullopt;
    drawing->markup = std::move(writer.bytes);
    std::string identity = drawing->markup;
    for (const auto& placed : drawing->pictures)
        identity += '\n' + placed.picture.folder + '\n' + placed.picture.name;
    drawing->identity = std::hash<std::string> {}(identity);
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

} // namespace companion
