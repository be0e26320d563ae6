#include "companion/books/EpubLoadState.h"

#include "companion/books/BookErrors.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImage.h"

#include <optional>
#include <string_view>
#include <utility>

namespace companion {

using lectoro::EPUBChapterContent;

EpubLoadState::EpubLoadState(std::string folder, BookBudget budget)
    : folder(folder)
    , budget(budget)
    , m_files(std::move(folder))
{
}

base::Result<std::string> EpubLoadState::readFile(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    return readLocked(path);
}

base::Result<size_t> EpubLoadState::fileSize(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // A chapter looked at for what it is was opened then: its size is not asked again.
    if (auto seen = m_sniffedSizes.find(path); seen != m_sniffedSizes.end())
        return seen->second;
    return m_files.fileSize(path);
}

namespace {

// Every picture, sound and archive format says what it is within its first bytes.
constexpr size_t sniffedBytes = 4096;

} // namespace

void EpubLoadState::lookAtChapterFiles(const std::vector<std::string>& paths)
{
    std::lock_guard lock(m_mutex);
    auto judged = m_files.judgeHeads(paths, sniffedBytes, [](std::string_view head) { return isMarkupText(head); });
    for (size_t index = 0; index < paths.size(); ++index) {
        if (!judged[index])
            continue;
        m_sniffedSizes.emplace(paths[index], judged[index]->size);
        m_markup.emplace(paths[index], judged[index]->verdict);
    }
}

bool EpubLoadState::opensAsMarkup(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    if (auto known = m_markup.find(path); known != m_markup.end())
        return known->second;
    size_t size = 0;
    auto head = m_files.head(path, sniffedBytes, &size);
    if (!head.ok())
        return true;
    m_sniffedSizes.emplace(path, size);
    return isMarkupText(head.value());
}

EpubLoadState::Parsed EpubLoadState::parseChapter(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_parsed.find(path); found != m_parsed.end())
        return found->second;
    Parsed parsed = parseLocked(path);
    m_parsed.emplace(path, parsed);
    return parsed;
}

base::Result<std::string> EpubLoadState::readLocked(const std::string& path)
{
    auto content = m_files.read(path, budget.maxFileBytes);
    if (!content.ok())
        return content.error();
    size_t total = counters.bytesRead + content.value().size();
    if (total > budget.maxBytesRead)
        return makeBookError(BookError::TooLarge,
            budgetExceededDescription("The book", total, "bytes read", budget.maxBytesRead, "maxBytesRead"));
    counters.bytesRead = total;
    ++counters.filesRead;
    return content;
}

XhtmlResources EpubLoadState::resourcesOf(const std::string& chapterPath)
{
    XhtmlResources resources;
    std::string directory = directoryOf(chapterPath);
    resources.styleSheet = [this, directory](std::string_view href) -> std::optional<std::string> {
        auto resolved = resolveBookPath(directory, href);
        if (!resolved)
            return std::nullopt;
        auto css = readLocked(*resolved);
        return css.ok() ? std::optional<std::string>(std::move(css.value())) : std::nullopt;
    };
    resources.picture = [this, directory](std::string_view href) {
        XhtmlPictureFile file;
        auto resolved = resolveBookPath(directory, href);
        if (!resolved)
            return file;
        // Its header only, by the one path rule: the pixels are decoded when its page is
        // shown, off the main thread.
        auto picture = media::probeStillImageInFolder(folder, *resolved);
        if (!picture.ok()) {
            const auto& error = picture.error();
            const bool nowhere = (error.domain == media::avFoundationErrorDomain && error.code == media::errorUnsafePath)
                || (error.domain == media::urlErrorDomain && error.code == media::urlErrorFileDoesNotExist);
            if (nowhere)
                return file;
        }
        file.folder = folder;
        file.name = *resolved;
        if (picture.ok()) {
            file.width = picture.value().width;
            file.height = picture.value().height;
        }
        return file;
    };
    return resources;
}

EpubLoadState::Parsed EpubLoadState::parseLocked(const std::string& path)
{
    auto content = readLocked(path);
    if (!content.ok())
        return content.error();
    // Its first bytes opened as markup when the book was read; binary further on is no text
    // either, and shows nothing.
    if (!isMarkupText(content.value()))
        return makeBookError(BookError::Malformed, "The chapter " + path + " is not a text document");
    auto extracted = extractXhtmlText(content.value(), resourcesOf(path));
    ++counters.chaptersParsed;
    if (extracted.topLevelBlocks > budget.maxBlocksPerChapter)
        return makeBookError(BookError::TooLarge,
            budgetExceededDescription("The chapter " + path, extracted.topLevelBlocks, "blocks",
                budget.maxBlocksPerChapter, "maxBlocksPerChapter"));
    auto parsed = std::make_shared<EPUBChapterContent>();
    parsed->text = std::move(extracted.text);
    parsed->anchors = std::move(extracted.anchors);
    parsed->topLevelBlocks = extracted.topLevelBlocks;
    parsed->blockStarts = std::move(extracted.blockStarts);
    parsed->headings = std::move(extracted.headings);
    parsed->emphasis = std::move(extracted.emphasis);
    parsed->paragraphs = std::move(extracted.paragraphs);
    parsed->pictures = std::move(extracted.pictures);
    parsed->viewportWidth = extracted.viewportWidth;
    parsed->viewportHeight = extracted.viewportHeight;
    parsed->bodyMargin = extracted.bodyMargin;
    return std::shared_ptr<const EPUBChapterContent>(std::move(parsed));
}

} // namespace companion
