// A chapter read in steps: as far as its first pages need, then on from there when its whole
// is wanted (EpubLoadState::parseChapterAsFarAs, ::parseChapter).

#include "companion/books/EpubLoadState.h"

#include <exception>
#include <utility>

namespace companion {

using lectoro::EPUBChapterContent;

namespace {

// What a step's content is made of: the records as the whole has them, less what the whole
// reading alone settles (its limits, its account in the log and the counters).
std::shared_ptr<const EPUBChapterContent> partOf(XhtmlText&& extracted)
{
    auto part = EpubLoadState::contentOf(std::move(extracted));
    const EPUBChapterContent unsettled;
    part->viewportWidth = unsettled.viewportWidth;
    part->viewportHeight = unsettled.viewportHeight;
    part->stylesLeftOut.clear();
    part->partial = true;
    return part;
}

} // namespace

EpubLoadState::Parsed EpubLoadState::parseChapterAsFarAs(const std::string& path, size_t textBytes)
{
    std::shared_ptr<ChapterInSteps> steps;
    {
        std::lock_guard lock(m_mutex);
        // Read whole, or being read whole by another thread: that answer.
        if (m_parsed.contains(path))
            steps = nullptr;
        else if (auto& begun = m_inSteps[path])
            steps = begun;
        else
            steps = begun = std::make_shared<ChapterInSteps>();
    }
    if (!steps)
        return parseChapter(path);
    {
        std::unique_lock stepLock(steps->mutex);
        if (steps->soFar && steps->soFar->text.size() >= textBytes)
            return steps->soFar;
        if (!steps->unreadable && !steps->whole && !steps->reading) {
            auto document = chapterDocument(path);
            if (document.ok()) {
                steps->document = std::move(document.value());
                steps->kept = std::make_shared<lectoro::EPUBFixedPageSource>();
                XhtmlResources resources = resourcesOf(path, steps->kept.get());
                resources.maxBlocks = budget.maxBlocksPerChapter;
                resources.maxElements = budget.maxElementsPerChapter;
                steps->reading = std::make_unique<XhtmlChapterReading>(steps->document, resources);
            } else {
                steps->unreadable = true;
            }
        }
        if (steps->reading && !steps->whole) {
            XhtmlText read = steps->reading->readAsFarAs(textBytes);
            if (!steps->reading->done()) {
                steps->soFar = partOf(std::move(read));
                return steps->soFar;
            }
            steps->whole = std::move(read);
            steps->reading.reset();
        }
    }
    // The whole is read (or the file cannot be): parseChapter makes its content, from these
    // steps unless another thread took them first.
    return parseChapter(path);
}

EpubLoadState::Parsed EpubLoadState::finishSteps(
    const std::string& path, const std::shared_ptr<ChapterInSteps>& steps)
{
    std::lock_guard stepLock(steps->mutex);
    if (steps->unreadable || (!steps->whole && !steps->reading))
        return parseUnlocked(path);
    XhtmlText whole = steps->whole ? std::move(*steps->whole) : steps->reading->finish();
    steps->whole.reset();
    steps->reading.reset();
    steps->soFar.reset();
    return wholeContent(path, std::move(whole), steps->document, std::move(steps->kept));
}

} // namespace companion
