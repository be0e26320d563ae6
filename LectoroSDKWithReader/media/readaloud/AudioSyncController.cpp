/*
 * Turns timing entries into one flat list of words, cut into stretches (runs of consecutive words
 * heard from one audio file), and narrates one stretch at a time through a NarrationPlayback. Both
 * create overloads parse the entries, group them by resolved audio path, sort each stretch by
 * start time and mark sentence starts before the private constructor runs. beginStretch tries the
 * file's audio, then speech, then bare timings. listenerFor binds each playback's callbacks to a
 * stretch index. wordReached, stretchEnded and stretchFailed act only while m_playing is set and
 * the stretch is current, and they advance m_next and m_stretch and send reports to the delegate.
 */
#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"
#include "platform/media/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lectoro {

namespace {

bool readAloudEndsSentence(const std::string& text)
{
    // Trailing whitespace and the quote and bracket characters in the set are skipped, so text
    // like said." still ends a sentence on its full stop.
    auto end = text.find_last_not_of(" \t\n\"'\u00bb)");
    // Empty text, or text made only of skipped characters, never ends a sentence.
    if (end == std::string::npos)
        return false;
    char c = text[end];
    return c == '.' || c == '!' || c == '?';
}

// A timing entry, or none when it has no start in seconds. A clip (a chapter's entry)
// without an end runs to the end of its audio.
std::optional<AudioSyncController::Word> readAloudWord(const base::Value& entry, bool clip)
{
    // Entries that are not dictionaries are dropped.
    if (!entry.asDictionary())
        return std::nullopt;
    const base::Value& start = entry["start"];
    if (start.isNull())
        return std::nullopt;
    AudioSyncController::Word word;
    word.start = start.doubleValue();
    // A NaN, infinite or negative start drops the entry, because start times drive sorting and
    // playback.
    if (!std::isfinite(word.start) || word.start < 0)
        return std::nullopt;
    // Only a clip may lack an end; the infinite end lets it run to the end of its audio file.
    if (clip && entry["end"].isNull()) {
        word.end = std::numeric_limits<double>::infinity();
    } else {
        word.end = entry["end"].doubleValue();
        // An unusable end, or one before the start, collapses to the start: start 2.0 with end 1.5
        // gives a word of zero length at 2.0.
        if (!std::isfinite(word.end) || word.end < word.start)
            word.end = word.start;
    }
    word.text = entry["text"].description();
    // A null text is cleared rather than kept as whatever description() renders for a null value.
    if (entry["text"].isNull())
        word.text.clear();
    // A word without an id keeps an empty wordId, and report then falls back to rectangle-based
    // reports.
    if (!entry["wordId"].isNull())
        word.wordId = entry["wordId"].description();
    return word;
}

// Finds the link's words in its page's text, in order, each after the one before: where a
// word is set is where the renderer laid that text out.
void readAloudFindInPageText(std::vector<AudioSyncController::Word>& words, const PXLinkVO& link, const LectoroBookVO* book)
{
    // Only a PXBookVO has pages to search; for other books the words stay unlocated.
    const auto* pageBook = dynamic_cast<const PXBookVO*>(book);
    const int64_t pageNumber = base::integerValue(link.pageID);
    auto page = pageBook ? pageBook->pageForPagenumber(pageNumber) : nullptr;
    if (!page || page->text.empty())
        return;
    const std::string& text = page->text;
    size_t from = 0;
    for (auto& word : words) {
        const std::string wanted = base::trimWhitespace(word.text);
        if (wanted.empty())
            continue;
        // The search resumes after the previous match, so a repeated word maps to its next
        // occurrence. A word that is not found leaves from unchanged, so the words after it can
        // still match.
        const size_t at = text.find(wanted, from);
        if (at == std::string::npos)
            continue;
        word.page = pageNumber;
        // Byte offsets become UTF-16 units for TextLocator. In "café x", the word x sits at byte 6
        // but at unit 5, which gives textStart 5 and textEnd 6.
        word.textStart = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
        word.textEnd = word.textStart + static_cast<int64_t>(base::utf16Length(wanted));
        from = at + wanted.size();
    }
}

void readAloudMarkSentences(std::vector<AudioSyncController::Word>& words)
{
    // The first word always starts a sentence; after that, a word starts one only when the word
    // before it ends in . ! or ?.
    bool next = true;
    for (auto& word : words) {
        word.startsSentence = next;
        next = readAloudEndsSentence(word.text);
    }
}

} // namespace

std::string AudioSyncController::bookFolder(const LectoroBookVO* book)
{
    // The absolute path is preferred and path is the fallback; a null book gives an empty folder.
    return !book ? std::string() : !book->absolutePath.empty() ? book->absolutePath : book->path;
}

std::string AudioSyncController::audioPathForLink(const PXLinkVO& link, const LectoroBookVO* book)
{
    // An audio path that pathInsideFolder rejects becomes an empty string, which still forms its
    // own stretch.
    return base::pathInsideFolder(bookFolder(book), base::trimWhitespace(link.url)).value_or(std::string());
}

std::shared_ptr<AudioSyncController> AudioSyncController::create(const std::vector<std::shared_ptr<PXLinkVO>>& links,
    std::weak_ptr<AudioSyncControllerDelegate> delegate, std::shared_ptr<LectoroBookVO> book, bool playerUIEnable)
{
    std::vector<Word> words;
    std::vector<Stretch> stretches;
    std::string pageId;
    for (const auto& link : links) {
        if (!link)
            continue;
        // The page id comes from the first non-null link, even if that link has no timings.
        if (pageId.empty())
            pageId = link->pageID;
        std::vector<Word> linkWords;
        if (const auto* list = link->audioSync.asList()) {
            for (const auto& entry : *list) {
                if (auto word = readAloudWord(entry, false))
                    linkWords.push_back(std::move(*word));
            }
        }
        // The link's box holds its words on one line; each takes a share by its length.
        ui::Rect box = link->boxTansformedRect.isEmpty() ? link->transformedRect : link->boxTansformedRect;
        // Each word weighs its UTF-16 length plus one for the gap after it. In a box 100 wide, "a"
        // and "bcd" weigh 2 and 4 out of 6, so they get widths of about 33.3 and 66.7.
        double units = 0;
        for (const auto& word : linkWords)
            units += double(base::utf16Length(word.text)) + 1;
        double x = box.origin.x;
        for (auto& word : linkWords) {
            // units is zero only when the link has no words, so the guard just avoids dividing by
            // zero.
            double share = units > 0 ? box.size.width * (double(base::utf16Length(word.text)) + 1) / units : 0;
            word.frame = ui::Rect { { x, box.origin.y }, { share, box.size.height } };
            x += share;
        }
        readAloudFindInPageText(linkWords, *link, book.get());
        // Links naming the same file in a row are one stretch of it; a link of its own file
        // starts a new stretch, its timings counting from that file's beginning.
        std::string audioPath = audioPathForLink(*link, book.get());
        // A new stretch starts only when the path differs from the previous link's. Links naming
        // files A, A, B, A therefore make three stretches, and the second A starts over in its
        // file.
        if (stretches.empty() || stretches.back().audioPath != audioPath)
            stretches.push_back(Stretch { words.size(), words.size(), std::move(audioPath) });
        words.insert(words.end(), linkWords.begin(), linkWords.end());
        // The stretch's end is pushed forward after each link, so a stretch covers every link that
        // shares its file.
        stretches.back().end = words.size();
    }
    for (const auto& stretch : stretches) {
        // Sorting happens only inside each stretch, so stretches keep link order; the stable sort
        // keeps entries with equal starts in list order.
        std::stable_sort(words.begin() + std::ptrdiff_t(stretch.begin), words.begin() + std::ptrdiff_t(stretch.end),
            [](const Word& a, const Word& b) { return a.start < b.start; });
    }
    // Sentences are marked after sorting, so they follow the order in which the words are heard.
    readAloudMarkSentences(words);
    // The constructor is private, so the object is built with new rather than make_shared.
    return std::shared_ptr<AudioSyncController>(new AudioSyncController(
        std::move(words), std::move(stretches), std::move(delegate), std::move(book), pageId, playerUIEnable));
}

std::shared_ptr<AudioSyncController> AudioSyncController::create(const base::Value& audioSyncArray,
    std::weak_ptr<AudioSyncControllerDelegate> delegate, std::shared_ptr<LectoroBookVO> book, const std::string& pageId,
    bool playerUIEnable)
{
    std::vector<Word> words;
    std::vector<Stretch> stretches;
    if (const auto* list = audioSyncArray.asList()) {
        for (const auto& entry : *list) {
            auto word = readAloudWord(entry, true);
            if (!word)
                continue;
            // Entries naming the same file in a row are one stretch of it, their times
            // positions in it; the file is found by the same rule as a link's.
            PXLinkVO clip;
            // An entry without an "audio" string is resolved as a link with an empty url.
            clip.url = entry["audio"].asString().value_or("");
            std::string audioPath = audioPathForLink(clip, book.get());
            if (stretches.empty() || stretches.back().audioPath != audioPath)
                stretches.push_back(Stretch { words.size(), words.size(), std::move(audioPath), NarrationBounds::Clips });
            words.push_back(std::move(*word));
            stretches.back().end = words.size();
        }
    }
    for (const auto& stretch : stretches) {
        std::stable_sort(words.begin() + std::ptrdiff_t(stretch.begin), words.begin() + std::ptrdiff_t(stretch.end),
            [](const Word& a, const Word& b) { return a.start < b.start; });
    }
    readAloudMarkSentences(words);
    return std::shared_ptr<AudioSyncController>(new AudioSyncController(
        std::move(words), std::move(stretches), std::move(delegate), std::move(book), pageId, playerUIEnable));
}

AudioSyncController::AudioSyncController(std::vector<Word> words, std::vector<Stretch> stretches,
    std::weak_ptr<AudioSyncControllerDelegate> delegate, std::shared_ptr<LectoroBookVO> book, std::string pageId,
    bool playerUIEnable)
    : m_words(std::move(words))
    , m_stretches(std::move(stretches))
    , m_delegate(std::move(delegate))
    , m_book(std::move(book))
    , m_pageId(std::move(pageId))
    , m_playerUIEnable(playerUIEnable)
{
    // A page of links without timings still has its one (empty) stretch, which ends at once.
    if (m_stretches.empty())
        m_stretches.push_back(Stretch {});
}

// Destroying the controller stops any playback still running.
AudioSyncController::~AudioSyncController() { silence(); }

void AudioSyncController::locateWords(const TextLocator& locate)
{
    if (!locate)
        return;
    for (auto& word : m_words) {
        // Only words found in their page's text carry a page to look up.
        if (!word.page)
            continue;
        auto rects = locate(*word.page, word.textStart, word.textEnd);
        // When no rectangle comes back, the word keeps its share of the link's box.
        if (!rects.empty())
            word.frame = rects.front();
    }
}

double AudioSyncController::position() const { return m_playback ? m_playback->position() : 0; }

std::optional<NarrationPlayback::Kind> AudioSyncController::narrationKind() const
{
    if (!m_playback)
        return std::nullopt;
    return m_playback->kind();
}

std::shared_ptr<media::Player> AudioSyncController::audioPlayer() const
{
    return m_playback ? m_playback->player() : nullptr;
}

void AudioSyncController::silence()
{
    // m_playback is cleared before stop is called, so nothing that runs during stop sees the old
    // playback as current.
    if (auto playback = std::exchange(m_playback, nullptr))
        playback->stop();
}

NarrationPlayback::Listener AudioSyncController::listenerFor(size_t stretch)
{
    // The callbacks hold only a weak reference, so the playback that keeps the listener does not
    // keep the controller alive; once the controller is gone, the callbacks do nothing.
    std::weak_ptr<AudioSyncController> weak = weak_from_this();
    NarrationPlayback::Listener listener;
    listener.word = [weak, stretch](size_t index) {
        if (auto self = weak.lock())
            self->wordReached(stretch, index);
    };
    listener.end = [weak, stretch] {
        if (auto self = weak.lock())
            self->stretchEnded(stretch);
    };
    listener.failed = [weak, stretch](size_t index) {
        if (auto self = weak.lock())
            self->stretchFailed(stretch, index);
    };
    listener.paused = [weak, stretch] {
        auto self = weak.lock();
        // A pause from another stretch, or one that arrives while already paused, is ignored.
        if (!self || !self->m_playing || stretch != self->m_stretch)
            return;
        // Paused by the system: the narration says so, and playing again resumes it.
        self->m_playing = false;
        if (auto delegate = self->m_delegate.lock())
            delegate->audioSyncDidPaused();
    };
    return listener;
}

void AudioSyncController::beginStretch(size_t stretchIndex, size_t fromWord, bool audioAndSpeech)
{
    // The old playback is stopped first, so at most one playback is live.
    silence();
    m_stretch = stretchIndex;
    const Stretch& stretch = m_stretches[stretchIndex];
    // The start word is clamped into the stretch: for stretch [5, 9), fromWord 2 becomes 5 and
    // fromWord 12 becomes 9, which is the stretch's end.
    m_next = std::clamp(fromWord, stretch.begin, stretch.end);
    std::vector<NarrationWord> words;
    // The playback sees only this stretch, so its word 0 is stretch.begin and every index passed
    // to or from it is local.
    for (size_t i = stretch.begin; i < stretch.end; ++i)
        words.push_back(NarrationWord { m_words[i].text, m_words[i].start, m_words[i].end });
    std::shared_ptr<NarrationPlayback> playback;
    // After a failure, audioAndSpeech is false and the stretch goes straight to timing-driven
    // playback.
    if (audioAndSpeech) {
        playback = NarrationPlayback::audio(
            stretch.audioPath, bookFolder(m_book.get()), words, listenerFor(stretchIndex), stretch.bounds);
        if (!playback) {
            // A chapter is spoken in its book's language.
            const auto* epub = dynamic_cast<const EPUBBookVO*>(m_book.get());
            // Books other than EPUB pass an empty language.
            playback = NarrationPlayback::speech(words, listenerFor(stretchIndex), epub ? epub->meta.language : std::string());
        }
    }
    if (!playback)
        playback = NarrationPlayback::timings(std::move(words), listenerFor(stretchIndex));
    m_playback = playback;
    // The chosen rate carries over to every new stretch.
    playback->setRate(m_rate);
    playback->play(m_next - stretch.begin);
}

void AudioSyncController::start()
{
    // A word chosen while stopped is used once; without one, narration starts at word 0.
    const size_t from = std::exchange(m_startWord, std::nullopt).value_or(0);
    m_playing = true;
    // start always builds a fresh playback, even if one is already playing.
    beginStretch(stretchOfWord(from), from, true);
}

void AudioSyncController::stop()
{
    silence();
    m_playing = false;
    m_stretch = 0;
    m_next = 0;
    m_startWord.reset();
}

void AudioSyncController::pause()
{
    // Pausing while not playing does nothing and sends no report.
    if (!m_playing)
        return;
    m_playing = false;
    if (m_playback)
        m_playback->pause();
    if (auto delegate = m_delegate.lock())
        delegate->audioSyncDidPaused();
}

void AudioSyncController::resume()
{
    if (m_playing)
        return;
    m_playing = true;
    // Clearing m_startWord keeps a later start from reusing the chosen word; resume still begins
    // there, because moveTo also set m_next.
    m_startWord.reset();
    // A paused playback continues where it stopped. After moveTo while paused there is none, so a
    // new one begins at m_next.
    if (m_playback)
        m_playback->resume();
    else
        beginStretch(m_stretch, m_next, true);
}

void AudioSyncController::playPauseAction()
{
    if (m_playing)
        pause();
    else
        resume();
}

void AudioSyncController::changeAudioPlayingSpeed(float rate)
{
    // The negated comparison also rejects NaN.
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    m_rate = rate;
    if (m_playback)
        m_playback->setRate(rate);
}

void AudioSyncController::playAudioFromWordId(const std::string& wordId)
{
    for (size_t i = 0; i < m_words.size(); ++i) {
        // An empty id never matches, not even words that have no id.
        if (!wordId.empty() && m_words[i].wordId == wordId)
            return moveTo(i);
    }
}

void AudioSyncController::playAudioFromWordRect(const ui::Rect& rect, const std::string& wordText)
{
    std::optional<size_t> touched;
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (!m_words[i].frame.intersects(rect))
            continue;
        // The first word touching the rectangle is kept unless a later touching word has exactly
        // the given text; the first such match ends the search.
        if (!touched || m_words[i].text == wordText)
            touched = i;
        if (m_words[i].text == wordText)
            break;
    }
    if (touched)
        moveTo(*touched);
}

size_t AudioSyncController::stretchOfWord(size_t wordIndex) const
{
    size_t stretch = 0;
    // Linear scan; an index past every stretch maps to the last one. The constructor guarantees at
    // least one stretch.
    while (stretch + 1 < m_stretches.size() && wordIndex >= m_stretches[stretch].end)
        ++stretch;
    return stretch;
}

void AudioSyncController::moveTo(size_t wordIndex)
{
    const size_t stretch = stretchOfWord(wordIndex);
    if (m_playing) {
        // Within the current stretch, a live playback just seeks; any other stretch needs a new
        // playback.
        if (m_playback && stretch == m_stretch) {
            // m_next is set to the word itself, not past it, so the word is reported when the
            // playback reaches it.
            m_next = wordIndex;
            m_playback->play(wordIndex - m_stretches[stretch].begin);
        } else {
            beginStretch(stretch, wordIndex, true);
        }
        return;
    }
    // Not playing: the word is where resuming, or starting, begins.
    silence();
    m_stretch = stretch;
    m_next = wordIndex;
    m_startWord = wordIndex;
}

void AudioSyncController::wordReached(size_t stretch, size_t localIndex)
{
    // Callbacks from a stretch that has been replaced, or that arrive after pause or stop, are
    // ignored.
    if (!m_playing || stretch != m_stretch)
        return;
    const size_t index = m_stretches[stretch].begin + localIndex;
    if (index >= m_stretches[stretch].end)
        return;
    // m_next points just past the reported word, which is why reportCurrentWord reports m_next -
    // 1.
    m_next = index + 1;
    // Sentence frames are sent only when this word opens a sentence.
    report(index, m_words[index].startsSentence);
}

void AudioSyncController::reportCurrentWord()
{
    // Nothing is reported until the current stretch has reached its first word.
    if (m_next > m_stretches[m_stretch].begin && m_next <= m_words.size())
        report(m_next - 1, true);
}

void AudioSyncController::report(size_t index, bool withSentence)
{
    // The delegate may release this controller from inside a report.
    auto protect = shared_from_this();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    const Word word = m_words[index];
    // A word with an id is reported by id alone, with no sentence or frame.
    if (!word.wordId.empty()) {
        delegate->didJumpToTextWithWordId(word.wordId, m_pageId);
    } else {
        if (withSentence) {
            size_t first = index;
            // The loop walks back to the sentence's first word; it stops at index 0 at the latest,
            // since word 0 always starts a sentence.
            while (first > 0 && !m_words[first].startsSentence)
                --first;
            delegate->didJumpToSentenceWithWordFrames(sentenceFrames(first), m_pageId);
        }
        delegate->didJumpToTextWithFrame(word.frame, m_pageId);
    }
}

void AudioSyncController::stretchEnded(size_t stretch)
{
    if (!m_playing || stretch != m_stretch)
        return;
    // The next stretch starts from its own first word.
    if (stretch + 1 < m_stretches.size()) {
        beginStretch(stretch + 1, m_stretches[stretch + 1].begin, true);
        return;
    }
    // The last stretch has finished, so narration stops and the page is reported complete.
    m_playing = false;
    auto protect = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->audioSyncdidCompleteForPageIdentifier(m_pageId);
}

void AudioSyncController::stretchFailed(size_t stretch, size_t localIndex)
{
    if (!m_playing || stretch != m_stretch)
        return;
    // Audio that broke off or a text no voice speaks: the rest of the stretch follows its
    // timings, so the page still ends and autoplay goes on.
    beginStretch(stretch, m_stretches[stretch].begin + localIndex, false);
}

std::vector<ui::Rect> AudioSyncController::sentenceFrames(size_t wordIndex) const
{
    std::vector<ui::Rect> frames;
    for (size_t i = wordIndex; i < m_words.size(); ++i) {
        // Frames are gathered from the given word up to, but not including, the next word that
        // starts a sentence.
        if (i > wordIndex && m_words[i].startsSentence)
            break;
        frames.push_back(m_words[i].frame);
    }
    return frames;
}

} // namespace lectoro
