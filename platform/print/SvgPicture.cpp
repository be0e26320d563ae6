#include "platform/print/SvgPicture.h"

#include "platform/base/SharedLibrary.h"
#include "platform/media/AssetLimits.h"
#include "platform/media/StillImage.h"
#include "platform/media/SvgElements.h"
#include "platform/print/CairoLibrary.h"
#include "platform/ui/Geometry.h"

#include <librsvg/rsvg.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace print::detail {

namespace {

struct RsvgLibrary {
    decltype(&::rsvg_handle_new_from_data) rsvg_handle_new_from_data = nullptr;
    decltype(&::rsvg_handle_render_document) rsvg_handle_render_document = nullptr;
    decltype(&::g_object_unref) g_object_unref = nullptr;
    decltype(&::g_error_free) g_error_free = nullptr;
};

const RsvgLibrary* rsvgLibrary()
{
    static const std::optional<RsvgLibrary> loaded = []() -> std::optional<RsvgLibrary> {
        RsvgLibrary functions;
        std::string error;
        // librsvg maps GObject and GLib itself; they are looked up by their own names.
        if (!base::openSharedLibrary("librsvg-2.so.2",
                { { "rsvg_handle_new_from_data", &functions.rsvg_handle_new_from_data },
                    { "rsvg_handle_render_document", &functions.rsvg_handle_render_document } },
                error)
            || !base::openSharedLibrary("libgobject-2.0.so.0", { { "g_object_unref", &functions.g_object_unref } }, error)
            || !base::openSharedLibrary("libglib-2.0.so.0", { { "g_error_free", &functions.g_error_free } }, error))
            return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

bool isDataAddress(std::string_view value)
{
    while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ')
        value.remove_prefix(1);
    constexpr std::string_view scheme = "data:";
    if (value.size() < scheme.size())
        return false;
    for (size_t at = 0; at < scheme.size(); ++at) {
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(value[at]))) != scheme[at])
            return false;
    }
    return true;
}

// An attribute's name without its prefix ("xlink:href" is "href").
std::string_view localName(const char* name)
{
    std::string_view full(name);
    auto colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

} // namespace

bool svgIsSelfContained(std::string_view bytes)
{
    // Checked on the text as written too: a declaration the parser below reads past still
    // reaches librsvg's.
    if (bytes.find("<!ENTITY") != std::string_view::npos)
        return false;
    // Counted on the bytes before any tree is built: a drawing refused for its size costs
    // about its bytes, not a tree of them.
    if (media::svgHoldsMoreElementsThan(bytes))
        return false;
    pugi::xml_document document;
    // Character references are read (so "&#100;ata:" is seen as "data:"), the doctype is kept.
    if (!document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype))
        return false;
    for (auto node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype && std::string_view(node.value()).find("ENTITY") != std::string_view::npos)
            return false;
    }
    struct DataAddressFinder : pugi::xml_tree_walker {
        bool found = false;
        bool for_each(pugi::xml_node& node) override
        {
            for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                if (localName(attribute.name()) == "href" && isDataAddress(attribute.value())) {
                    found = true;
                    return false;
                }
            }
            return true;
        }
    } finder;
    document.traverse(finder);
    return !finder.found;
}

namespace {

// Whether any pixel of the surface shows: a drawing whose every part named something outside
// it, or that has no area, renders as nothing.
bool drawsAnything(const CairoLibrary& cairo, cairo_surface_t* surface)
{
    const int width = cairo.cairo_image_surface_get_width(surface);
    const int height = cairo.cairo_image_surface_get_height(surface);
    const int stride = cairo.cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo.cairo_image_surface_get_data(surface);
    for (int row = 0; row < height; ++row) {
        // ARGB32 is premultiplied: a transparent pixel is all zero.
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        for (int column = 0; column < width; ++column) {
            if (pixels[column] != 0)
                return true;
        }
    }
    return false;
}

cairo_surface_t* renderSvg(std::string_view bytes, int width, int height)
{
    // A drawing refused on its bytes maps no library.
    if (width <= 0 || height <= 0 || !svgIsSelfContained(bytes))
        return nullptr;
    const RsvgLibrary* rsvg = rsvgLibrary();
    const CairoLibrary* cairo = loadCairo();
    if (!rsvg || !cairo)
        return nullptr;
    GError* error = nullptr;
    // No base file: see the top of SvgPicture.h.
    RsvgHandle* handle = rsvg->rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle) {
        if (error)
            rsvg->g_error_free(error);
        return nullptr;
    }
    std::unique_ptr<RsvgHandle, void (*)(RsvgHandle*)> ownedHandle(
        handle, [](RsvgHandle* h) { rsvgLibrary()->g_object_unref(h); });
    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> surface(
        cairo->cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo->cairo_surface_destroy);
    if (cairo->cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> context(cairo->cairo_create(surface.get()), cairo->cairo_destroy);
    const RsvgRectangle viewport { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    const bool drawn = rsvg->rsvg_handle_render_document(handle, context.get(), &viewport, &error);
    if (error)
        rsvg->g_error_free(error);
    if (!drawn || cairo->cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    context.reset();
    cairo->cairo_surface_flush(surface.get());
    if (!drawsAnything(*cairo, surface.get()))
        return nullptr;
    return surface.release();
}

} // namespace

cairo_surface_t* renderSvgPicture(const media::StillImageFile& file, const ui::Size& shownPixels)
{
    // A drawing has no pixels of its own: it is rendered as large as it is shown (as declared
    // when that is not known), in its own shape (the surface is drawn into the picture's box,
    // which stretches it only where the book does), within the pixels any picture may hold.
    const media::AssetLimits limits;
    double width = file.width, height = file.height;
    if (shownPixels.width > 0 && shownPixels.height > 0 && width > 0 && height > 0) {
        const double scale = std::min(shownPixels.width / width, shownPixels.height / height);
        width = std::ceil(width * scale);
        height = std::ceil(height * scale);
    } else if (shownPixels.width > 0 && shownPixels.height > 0) {
        width = std::ceil(shownPixels.width);
        height = std::ceil(shownPixels.height);
    }
    const double side = limits.maxImageSide;
    double fit = std::min({ 1.0, side / width, side / height,
        std::sqrt(static_cast<double>(limits.maxImagePixels) / (width * height)) });
    width = std::max(1.0, std::floor(width * fit));
    height = std::max(1.0, std::floor(height * fit));
    return renderSvg(file.bytes, static_cast<int>(width), static_cast<int>(height));
}

} // namespace print::detail
