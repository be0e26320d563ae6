/*
 * Serves thumbnail images on the main thread from one shared instance. A page's named thumbnail
 * file is read from the book folder; otherwise a snapshot from the maker callback is cached by
 * source and display number.
 */
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailImages.h"

#include "platform/base/Thread.h"

namespace lectoro {

ThumbnailImages& ThumbnailImages::shared()
{
    static ThumbnailImages images;
    return images;
}

void ThumbnailImages::setSnapshotMaker(SnapshotMaker maker)
{
    BASE_ASSERT_MAIN_THREAD();
    m_maker = std::move(maker);
    // Clears the cache because cached snapshots came from the previous maker.
    m_snapshots.clear();
}

ui::ImagePtr ThumbnailImages::imageForPage(const base::Value& page)
{
    BASE_ASSERT_MAIN_THREAD();
    const std::string path = page["PageThumbnailPath"].asString().value_or("");
    if (!path.empty()) {
        // A thumbnail the book names is read only inside the book, every link on its way too.
        const std::string folder = page["BookFolder"].asString().value_or("");
        // For folder "B", the path "B/t.png" reads "t.png", while "Bx/t.png" gets nothing. A named
        // path never falls back to the maker.
        if (folder.empty() || !path.starts_with(folder + "/"))
            return nullptr;
        return ui::Image::fromFileInFolder(folder, path.substr(folder.size() + 1));
    }
    if (!m_maker)
        return nullptr;
    const std::string key = page["SRC"].asString().value_or("") + "#" + page["DisplayNumber"].description();
    auto found = m_snapshots.find(key);
    if (found != m_snapshots.end())
        return found->second;
    auto image = m_maker(page);
    // A null result is cached too, so that page is not retried until a new maker is set.
    m_snapshots.emplace(key, image);
    return image;
}

} // namespace lectoro
