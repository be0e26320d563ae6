#include "companion/renderer/PagePictures.h"

#include "companion/books/XhtmlSvgDrawing.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "platform/base/RunLoop.h"
#include "platform/media/StillImage.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace companion {

PagePictures::PagePictures()
    : m_shared(std::make_shared<Shared>())
{
}

std::string PagePictures::key(const lectoro::EPUBPicture& picture)
{
    if (picture.drawing)
        return "\n\n" + std::to_string(picture.drawing->identity);
    // A data: URL's picture by its bytes' digest and length: the same picture named twice
    // is decoded once.
    if (picture.data)
        return "\n\n\n" + std::to_string(std::hash<std::string> {}(*picture.data)) + '\n' + std::to_string(picture.data->size());
    return picture.folder + '\n' + picture.name;
}

namespace {

// A picture's file by the one path rule, or a data: URL's bytes, within the still-picture
// limits.
base::Result<media::StillImageFile> readPicture(
    const std::string& folder, const std::string& name, const std::shared_ptr<const std::string>& data)
{
    return data ? media::inspectStillImage(*data) : media::readStillImageInFolder(folder, name);
}

// A drawing's shapes with its pictures at their places, each picture read by the one path
// rule and the still-picture limits and drawn between the shapes before it and those after
// (the drawing cut into layers there); one that cannot be read leaves its place empty.
std::shared_ptr<const print::DecodedPicture> decodeDrawing(const lectoro::EPUBDrawing& drawing, const ui::Size& shownPixels)
{
    const size_t count = drawing.pictures.size();
    std::vector<base::Result<media::StillImageFile>> layerFiles;
    layerFiles.reserve(count + 1);
    std::vector<const media::StillImageFile*> layers;
    size_t from = 0;
    for (size_t index = 0; index <= count; ++index) {
        const size_t to = index < count ? drawing.pictures[index].shapesBefore : std::numeric_limits<size_t>::max();
        // A drawing whose pictures all come before or after its shapes is one layer, drawn
        // from its markup as it is.
        std::string layer;
        if (from == 0 && to == std::numeric_limits<size_t>::max())
            layer = drawing.markup;
        else if (to > from)
            layer = svgDrawingLayer(drawing.markup, from, to);
        const bool drawn = !layer.empty();
        layerFiles.push_back(drawn ? media::inspectStillImage(std::move(layer))
                                   : base::Result<media::StillImageFile>(media::StillImageFile {}));
        layers.push_back(drawn && layerFiles.back().ok() ? &layerFiles.back().value() : nullptr);
        from = std::max(from, to);
    }
    std::vector<base::Result<media::StillImageFile>> files;
    files.reserve(count);
    std::vector<print::DecodedPicture::DrawingPart> parts;
    for (const auto& placed : drawing.pictures) {
        const auto& picture = placed.picture;
        const media::StillImageFile* file = nullptr;
        if (picture.data || !picture.name.empty()) {
            files.push_back(readPicture(picture.folder, picture.name, picture.data));
            file = files.back().ok() ? &files.back().value() : nullptr;
        }
        parts.push_back({ file, { placed.x, placed.y, placed.width, placed.height }, placed.transform,
            !picture.keepsShape, placed.alignX, placed.alignY, placed.slice });
    }
    ui::Rect viewBox { drawing.viewBoxX, drawing.viewBoxY, drawing.viewBoxWidth, drawing.viewBoxHeight };
    return print::DecodedPicture::decodeDrawing(layers, viewBox, parts, shownPixels);
}

// Whether a picture held (or being decoded) for one box is worth decoding again for
// `shownPixels`: the box grew on a side, and the pixels it would be held at grow past those
// held (a picture held whole, or as large as it is, gains nothing). A failed one stays failed.
bool asksForMore(const PagePictures::Entry& held, const lectoro::EPUBPicture& picture, const ui::Size& shownPixels)
{
    if (held.state == PagePictures::State::Failed)
        return false;
    const bool whole = !(held.asked.width > 0) || !(held.asked.height > 0);
    const bool wantsWhole = !(shownPixels.width > 0) || !(shownPixels.height > 0);
    if (whole || (!wantsWhole && shownPixels.width <= held.asked.width && shownPixels.height <= held.asked.height))
        return false;
    if (picture.drawing || !held.picture)
        return true;
    const auto wanted = wantsWhole ? media::PixelSize { picture.pixelWidth, picture.pixelHeight }
                                   : media::heldPictureSize(picture.pixelWidth, picture.pixelHeight, shownPixels.width, shownPixels.height);
    const ui::Size has = held.picture->pixelSize();
    return wanted.width > has.width || wanted.height > has.height;
}

// A picture left out of its page is told in the log, as the other pieces a book lacks are.
void logMissingPicture(const lectoro::EPUBPicture& picture, const std::string& why)
{
    const std::string name = picture.drawing ? "an inline drawing"
        : !picture.name.empty()                  ? picture.name
        : picture.alt.empty()                    ? "a picture"
                                                 : "the picture \"" + picture.alt + "\"";
    lectoro::LectoroDebugLog::logWithType(1, "PagePictures", "the page shows the alt text of " + name + ": " + why);
}

} // namespace

void PagePictures::request(const lectoro::EPUBPicture& picture, const ui::Size& shownPixels, std::function<void()> done)
{
    const std::string name = key(picture);
    uint64_t token = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        auto held = m_shared->entries.find(name);
        if (held != m_shared->entries.end() && !asksForMore(held->second, picture, shownPixels))
            return;
        if ((picture.name.empty() && !picture.drawing && !picture.data) || picture.pixelWidth <= 0 || picture.pixelHeight <= 0) {
            // Nothing the book holds, or a header that could not be read: its alt stands in.
            m_shared->entries[name] = Entry { State::Failed, nullptr, {} };
            logMissingPicture(picture, picture.name.empty() && !picture.drawing && !picture.data ? "the book holds no such file"
                                                                                  : "its header could not be read");
            return;
        }
        // A picture decoded again keeps showing what it held until the new pixels are in.
        Entry& entry = m_shared->entries[name];
        entry.asked = shownPixels;
        token = m_shared->nextToken++;
        m_shared->tokens[name] = token;
    }
    m_decoding.async(*m_queue,
        [shared = m_shared, name, token, picture, shownPixels, done = std::move(done)] {
            std::shared_ptr<const print::DecodedPicture> decoded;
            std::string why = "it could not be decoded";
            if (picture.drawing) {
                decoded = decodeDrawing(*picture.drawing, shownPixels);
            } else if (auto read = readPicture(picture.folder, picture.name, picture.data); read.ok()) {
                decoded = print::DecodedPicture::decode(read.value(), shownPixels);
            } else {
                why = read.error().localizedDescription();
            }
            if (!decoded)
                logMissingPicture(picture, why);
            {
                std::lock_guard lock(shared->mutex);
                auto entry = shared->entries.find(name);
                auto started = shared->tokens.find(name);
                if (entry == shared->entries.end() || started == shared->tokens.end() || started->second != token)
                    return;
                if (decoded)
                    entry->second = Entry { State::Ready, std::move(decoded), entry->second.asked };
                else if (!entry->second.picture)
                    entry->second.state = State::Failed;
            }
            if (done)
                base::RunLoop::main().post(std::move(done));
        });
}

std::optional<PagePictures::Entry> PagePictures::find(const lectoro::EPUBPicture& picture) const
{
    std::lock_guard lock(m_shared->mutex);
    auto found = m_shared->entries.find(key(picture));
    if (found == m_shared->entries.end())
        return std::nullopt;
    return found->second;
}

void PagePictures::keepOnly(const std::unordered_set<std::string>& keys)
{
    std::lock_guard lock(m_shared->mutex);
    std::erase_if(m_shared->entries, [&](const auto& entry) { return !keys.count(entry.first); });
    std::erase_if(m_shared->tokens, [&](const auto& entry) { return !keys.count(entry.first); });
}

void PagePictures::waitForDecoding() const
{
    auto decoding = m_decoding;
    decoding.wait();
}

} // namespace companion
