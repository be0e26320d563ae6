#include "companion/renderer/PagePictures.h"

#include "platform/base/RunLoop.h"
#include "platform/media/StillImage.h"

#include <utility>

namespace companion {

PagePictures::PagePictures()
    : m_shared(std::make_shared<Shared>())
{
}

std::string PagePictures::key(const lectoro::EPUBPicture& picture)
{
    return picture.folder + '\n' + picture.name;
}

void PagePictures::request(const lectoro::EPUBPicture& picture, const ui::Size& shownPixels, std::function<void()> done)
{
    const std::string name = key(picture);
    uint64_t token = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->entries.count(name))
            return;
        if (picture.name.empty() || picture.pixelWidth <= 0 || picture.pixelHeight <= 0) {
            // Nothing the book holds, or a header that could not be read: its alt stands in.
            m_shared->entries[name] = Entry { State::Failed, nullptr };
            return;
        }
        m_shared->entries[name] = Entry {};
        token = m_shared->nextToken++;
        m_shared->tokens[name] = token;
    }
    m_decoding.async(*m_queue,
        [shared = m_shared, name, token, folder = picture.folder, file = picture.name, shownPixels, done = std::move(done)] {
            std::shared_ptr<const print::DecodedPicture> decoded;
            if (auto read = media::readStillImageInFolder(folder, file); read.ok())
                decoded = print::DecodedPicture::decode(read.value(), shownPixels);
            {
                std::lock_guard lock(shared->mutex);
                auto entry = shared->entries.find(name);
                auto started = shared->tokens.find(name);
                if (entry == shared->entries.end() || started == shared->tokens.end() || started->second != token)
                    return;
                entry->second = Entry { decoded ? State::Ready : State::Failed, std::move(decoded) };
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
