/*
 * Describes images as values (a name, a file path, a point size with its scale, optional pixels or
 * drawn fills, and rendering settings) and reads a file's pixel size from its PNG or JPEG header
 * without decoding the picture. fromStream is the shared path for files: it reads the header,
 * takes the scale from an "@2x" or "@3x" name suffix and divides pixels by it to get points.
 * ImageCatalog answers a name from images registered in memory first, then from files searched in
 * its folders, and ImageRenderer collects fills into a drawn image. The with* methods copy the
 * image and change one setting.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Environment.h"

#include "platform/base/InsideFolder.h"
#include "platform/base/PictureOrientation.h"

#include <algorithm>
#include <cmath>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <fstream>

namespace ui {

namespace {

std::string fileName(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

double scaleFromFileName(const std::string& path)
{
    std::string name = fileName(path);
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0)
        return 3;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0)
        return 2;
    return 1;
}

// Width and height in pixels from a PNG header; false for anything else.
bool pngPixelSize(const std::string& header, uint32_t& width, uint32_t& height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // A PNG starts with its 8-byte signature, then the first chunk's length and its "IHDR" type at
    // 12, whose data begins with the big-endian width at 16 and height at 20, so 24 bytes suffice.
    if (header.size() < 24 || header.compare(0, 8, std::string(signature, 8)) != 0
        || header.compare(12, 4, "IHDR") != 0)
        return false;
    auto u32 = [&](size_t offset) {
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(header[offset + i])); };
        return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    };
    width = u32(16);
    height = u32(20);
    return true;
}

// Width and height in pixels from a JPEG's frame header, which follows any number of other
// segments (metadata, tables); false when the file is not a JPEG or ends before one. The sides
// are swapped for a photo whose camera tag (the first Exif segment) turns it a quarter, as the
// media layer turns its pixels.
bool jpegPixelSize(std::istream& file, uint32_t& width, uint32_t& height)
{
    auto orientation = base::PictureOrientation::Up;
    bool sawExif = false;
    auto next = [&] { return file.get(); };
    // fromStream has already read the first 24 bytes and may have hit end of file, so the state is
    // cleared and reading restarts at byte 0, which must hold the start-of-image marker.
    file.clear();
    file.seekg(0);
    if (next() != 0xFF || next() != 0xD8)
        return false;
    for (;;) {
        int code = next();
        if (code != 0xFF)
            return false;
        // Extra 0xFF bytes before a marker code are padding and are skipped.
        while (code == 0xFF)
            code = next();
        // End of image or start of scan before any frame header means no size can be found.
        if (code == EOF || code == 0xD9 || code == 0xDA)
            return false;
        // Restart markers and code 0x01 carry no length field, so there is nothing to skip after
        // them.
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue;
        const int high = next();
        const int low = next();
        if (high == EOF || low == EOF)
            return false;
        // The length counts its own two bytes, so anything below 2 is malformed and the payload is
        // length - 2 bytes.
        const int length = (high << 8) | low;
        if (length < 2)
            return false;
        // Frame headers: every 0xC0-0xCF but the tables (0xC4, 0xCC) and a reserved code (0xC8).
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            char frame[5];
            // The frame payload starts with a precision byte, then big-endian height and width; a
            // length of at least 7 keeps those five bytes inside this segment.
            if (length < 7 || !file.read(frame, sizeof frame))
                return false;
            auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(frame[i])); };
            height = (b(1) << 8) | b(2);
            width = (b(3) << 8) | b(4);
            // Only an orientation from an Exif segment met before the frame header can apply here.
            if (base::swapsSides(orientation))
                std::swap(width, height);
            return true;
        }
        if (code == 0xE1 && !sawExif) {
            // At most 64 KiB, the most a segment's length field can say.
            std::string segment(static_cast<size_t>(length - 2), '\0');
            if (!file.read(segment.data(), static_cast<std::streamsize>(segment.size())))
                return false;
            // An APP1 segment without the "Exif\0\0" prefix has been read past and changes
            // nothing; once one Exif segment is seen, later APP1 segments are skipped by seeking.
            if (segment.compare(0, 6, std::string("Exif\0\0", 6)) == 0) {
                sawExif = true;
                orientation = base::exifOrientation(segment);
            }
            continue;
        }
        // Any other segment is skipped by seeking over its payload; a failed seek ends the search.
        if (!file.seekg(length - 2, std::ios::cur))
            return false;
    }
}

} // namespace

ImagePtr Image::named(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return ImageCatalog::shared().lookup(name);
}

std::shared_ptr<Image> Image::fromStream(std::istream& file, const std::string& path)
{
    std::string header(24, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    // A file shorter than 24 bytes leaves a shorter header, which pngPixelSize refuses; clear()
    // lets the JPEG path read after the short read set the stream's fail bits.
    header.resize(static_cast<size_t>(file.gcount()));
    file.clear();

    uint32_t width = 0;
    uint32_t height = 0;
    double scale = scaleFromFileName(path);
    std::shared_ptr<Image> image(new Image());
    image->m_filePath = path;
    image->m_scale = scale;
    if (pngPixelSize(header, width, height) || jpegPixelSize(file, width, height))
        image->m_size = { width / scale, height / scale };
    return image;
}

ImagePtr Image::fromFile(const std::string& path)
{
    // Checked before opening: opening a FIFO for reading would wait for a writer.
    std::error_code error;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    return fromStream(file, path);
}

ImagePtr Image::fromFileInFolder(const std::string& folder, const std::string& name)
{
    auto opened = base::openInsideFolder(folder, name, base::FolderName::Plain);
    if (!opened)
        return nullptr;
    // The descriptor is released from the opened handle so the buffer is its only holder while the
    // stream reads through it.
    __gnu_cxx::stdio_filebuf<char> buffer(opened->descriptor.release(), std::ios::in | std::ios::binary);
    std::istream file(&buffer);
    auto image = fromStream(file, opened->path);
    // The folder and the name inside it are kept as well as the resolved path.
    image->m_folder = folder;
    image->m_nameInFolder = name;
    return image;
}

ImagePtr Image::make(std::string name, const Size& size, double scale)
{
    std::shared_ptr<Image> image(new Image());
    image->m_name = std::move(name);
    image->m_size = size;
    // A non-finite, zero or negative scale falls back to 1, as in fromPixels and drawn.
    image->m_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    return image;
}

ImagePtr Image::fromPixels(std::shared_ptr<const ImagePixels> pixels, const Size& size, double scale)
{
    // Refuses missing pixels, a side that is not positive, or fewer pixel values than width times
    // height; the sides are widened to size_t before multiplying.
    if (!pixels || pixels->width <= 0 || pixels->height <= 0
        || pixels->pixels.size() < static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height))
        return nullptr;
    std::shared_ptr<Image> image(new Image());
    image->m_size = size;
    image->m_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    // Opaque only when every pixel's top byte is 0xFF; one pixel with a lower top byte makes the
    // image not opaque.
    image->m_opaque = std::all_of(pixels->pixels.begin(), pixels->pixels.end(), [](uint32_t pixel) { return pixel >> 24 == 0xFF; });
    image->m_pixels = std::move(pixels);
    return image;
}

ImagePtr Image::drawn(const Size& size, double scale, bool opaque, std::vector<ImageFill> fills)
{
    std::shared_ptr<Image> image(new Image());
    image->m_size = size;
    image->m_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    image->m_drawn = true;
    image->m_opaque = opaque;
    image->m_fills = std::move(fills);
    return image;
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const
{
    std::shared_ptr<Image> image(new Image(*this));
    image->m_renderingMode = mode;
    return image;
}

ImagePtr Image::withTintColor(const Color& color) const
{
    std::shared_ptr<Image> image(new Image(*this));
    image->m_tintColor = color;
    // Setting a tint forces AlwaysTemplate, replacing any mode set earlier by withRenderingMode.
    image->m_renderingMode = ImageRenderingMode::AlwaysTemplate;
    return image;
}

ImagePtr Image::resizable(const EdgeInsets& capInsets) const
{
    std::shared_ptr<Image> image(new Image(*this));
    image->m_capInsets = capInsets;
    return image;
}

std::string Image::debugName() const
{
    // The name wins, then the file name from the path, then a label for the kind of image.
    if (!m_name.empty())
        return m_name;
    if (!m_filePath.empty())
        return fileName(m_filePath);
    if (m_pixels)
        return "(pixels)";
    return m_drawn ? "(drawn)" : "(image)";
}

bool operator==(const Image& a, const Image& b)
{
    // The cheap checks, including the fill count, come first, so the loop below only runs over two
    // lists of equal length.
    if (a.name() != b.name() || a.filePath() != b.filePath() || !(a.size() == b.size()) || a.scale() != b.scale()
        || a.renderingMode() != b.renderingMode() || a.tintColor() != b.tintColor() || a.isDrawn() != b.isDrawn()
        || a.fills().size() != b.fills().size() || a.pixels() != b.pixels())
        return false;
    for (size_t i = 0; i < a.fills().size(); ++i) {
        if (!(a.fills()[i].path == b.fills()[i].path) || !(a.fills()[i].color == b.fills()[i].color))
            return false;
    }
    return true;
}

// Catalog

ImageCatalog& ImageCatalog::shared()
{
    static ImageCatalog catalog;
    return catalog;
}

void ImageCatalog::registerImage(const std::string& name, const Size& size, double scale)
{
    if (name.empty())
        return;
    auto image = Image::make(name, size, scale);
    std::lock_guard lock(m_mutex);
    // A later registration under the same name replaces the earlier image.
    m_images[name] = image;
}

void ImageCatalog::addSearchPath(const std::string& folder)
{
    std::lock_guard lock(m_mutex);
    m_searchPaths.push_back(folder);
}

void ImageCatalog::reset()
{
    std::lock_guard lock(m_mutex);
    m_images.clear();
    m_searchPaths.clear();
}

ImagePtr ImageCatalog::lookup(const std::string& name) const
{
    std::vector<std::string> folders;
    {
        std::lock_guard lock(m_mutex);
        // Registered images win over files; the search paths are copied so the file checks and
        // reads below run without the lock.
        if (auto it = m_images.find(name); it != m_images.end())
            return it->second;
        folders = m_searchPaths;
    }
    // A name is a file name, never a path: nothing may escape the catalog's folders.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    // Any dot counts as an extension, so "logo.v2" is looked up as exactly that file name.
    bool hasExtension = name.find('.') != std::string::npos;
    int screenScale = static_cast<int>(std::lround(Environment::current().screenScale()));
    std::vector<std::string> candidates;
    if (hasExtension) {
        candidates.push_back(name);
    } else {
        // The screen's scale first, then the others from high to low.
        for (int scale : { screenScale, 3, 2, 1 }) {
            std::string candidate = scale == 1 ? name + ".png" : name + "@" + std::to_string(scale) + "x.png";
            if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
                candidates.push_back(candidate);
        }
    }
    // Folders are tried in the order they were added, and every candidate in one folder before the
    // next folder.
    for (const auto& folder : folders) {
        for (const auto& candidate : candidates) {
            std::string path = folder + "/" + candidate;
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error))
                continue;
            if (auto file = Image::fromFile(path)) {
                // The copy carries the requested name, so debugName and equality see it; found
                // files are not stored in m_images, so each lookup reads the file again.
                std::shared_ptr<Image> named(new Image(*file));
                named->m_name = name;
                return named;
            }
        }
    }
    return nullptr;
}

// Renderer

ImageRenderer::ImageRenderer(const Size& size, bool opaque, double scale)
    : m_size(size)
    , m_opaque(opaque)
    , m_scale(scale > 0 ? scale : Environment::current().screenScale())
{
}

void ImageRenderer::fill(const Rect& rect, const Color& color)
{
    // Only records the fill; nothing is drawn until image() is called.
    m_fills.push_back({ BezierPath::rect(rect), color });
}

void ImageRenderer::fillPath(const BezierPath& path, const Color& color)
{
    m_fills.push_back({ path, color });
}

ImagePtr ImageRenderer::image() const
{
    // Passes the current fills, so the renderer can keep adding and each call yields a snapshot of
    // what was filled so far.
    return Image::drawn(m_size, m_scale, m_opaque, m_fills);
}

} // namespace ui
