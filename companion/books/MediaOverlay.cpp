/*
 * Reads an EPUB 3 SMIL media overlay and turns one chapter's share of it into that chapter's list
 * of narration clips. MediaOverlayDocument::read parses the SMIL with pugixml and walks its tree.
 * It keeps each par's fragment and audio attributes, grouped under the resolved path of the file
 * the par narrates, and stops at the clip budget. narrationFor hands one chapter's pars to a
 * ChapterNarration. That object drops pars whose fragment the chapter lacks, checks each audio
 * file once through the MediaOverlayFiles callbacks, parses the clip times, and gives up at the
 * first refusal. readMediaOverlay chains both steps for a single chapter.
 */
#include "companion/books/MediaOverlay.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/XmlTree.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "platform/base/Strings.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace companion {

namespace {

bool allDigits(std::string_view text)
{
    // Empty text is not digits, so callers reject an empty hours, minutes or fraction part.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "12" or "12.05": digits, then optionally a point and more digits.
std::optional<double> plainDecimal(std::string_view text)
{
    // With no point, substr(0, npos) is the whole text, so "12" is checked whole; ".5" and "12."
    // fail because one side is empty, and signs or exponents fail the digit check before
    // from_chars sees them.
    auto point = text.find('.');
    if (!allDigits(text.substr(0, point)) || (point != std::string_view::npos && !allDigits(text.substr(point + 1))))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The end check makes from_chars consume every character; a range error from from_chars is
    // caught by the errc test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> clockValue(std::string_view text)
{
    // "1:02:03.5" splits into "1", "02" and "03.5" and gives 3600 + 120 + 3.5 = 3723.5; "02:03.5"
    // gets hours "0". ":02:03" fails, because its empty hours are not digits.
    auto parts = base::split(text, ":");
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    const std::string& minutes = parts[parts.size() - 2];
    const std::string& seconds = parts.back();
    const std::string hours = parts.size() == 3 ? parts[0] : "0";
    // Minutes and whole seconds are two digits each.
    if (!allDigits(hours) || minutes.size() != 2 || !allDigits(minutes) || seconds.size() < 2
        || (seconds.size() > 2 && seconds[2] != '.'))
        return std::nullopt;
    auto h = plainDecimal(hours);
    auto m = plainDecimal(minutes);
    auto s = plainDecimal(seconds);
    // Minutes and seconds are held below 60, so "1:60:00" and "00:59.99" differ: the first fails
    // and the second gives 59.99.
    if (!h || !m || !s || *m >= 60 || *s >= 60)
        return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

std::optional<double> timecount(std::string_view text)
{
    // Longest units first: "ms" and "min" end like "s" and "n".
    static const std::pair<std::string_view, double> units[]
        = { { "ms", 0.001 }, { "min", 60 }, { "h", 3600 }, { "s", 1 } };
    double scale = 1;
    for (const auto& [unit, factor] : units) {
        // Requiring text longer than the unit keeps a bare "s" or "h" from becoming an empty
        // number. With "ms" first, "120ms" gives 120 × 0.001 = 0.12 instead of leaving "120m", and
        // "1.5min" gives 90.
        if (text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit) {
            text.remove_suffix(unit.size());
            scale = factor;
            break;
        }
    }
    // Text with no unit keeps scale 1, so "12.3" is 12.3 seconds.
    auto value = plainDecimal(text);
    if (!value)
        return std::nullopt;
    return *value * scale;
}

base::Error refused(const std::string& overlayPath, const std::string& why)
{
    return makeBookError(BookError::Malformed, "The media overlay " + overlayPath + " " + why);
}

pugi::xml_node firstChild(const pugi::xml_node& node, std::string_view name)
{
    for (auto candidate : node.children()) {
        if (candidate.type() == pugi::node_element && xmlLocalName(candidate.name()) == name)
            return candidate;
    }
    return {};
}

// "https://…", "file:…": a scheme before any slash.
bool srcHasScheme(std::string_view src)
{
    auto colon = src.find(':');
    auto slash = src.find('/');
    return colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash);
}

std::string secondsText(double value)
{
    char buffer[32];
    // to_chars without a format writes the shortest text that reads back as the same double; "?"
    // only appears if 32 bytes were too few.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

// A clip's file checked once however many clips (and chapters) name it: inside the book, and a
// recording that can be played, with its length.
struct Recording {
    std::string path;
    std::optional<double> seconds;
};

// Holds references to the overlay path, chapter path and callbacks, so it must not outlive them;
// narrationFor builds one per call as a temporary. Whenever readPar returns false, m_failure is
// set first.
class ChapterNarration {
public:
    ChapterNarration(const std::string& overlayPath, const std::string& chapterPath, const MediaOverlayFiles& files)
        : m_overlayPath(overlayPath)
        , m_directory(directoryOf(overlayPath))
        , m_chapterPath(chapterPath)
        , m_files(files)
    {
    }

    base::Result<base::Value> read(const std::vector<MediaOverlayDocument::Par>& pars);

private:
    // Adds the par's clip; false once the overlay is refused.
    bool readPar(const MediaOverlayDocument::Par& par);
    // Returns a pointer into m_recordings; unordered_map keeps element addresses across later
    // inserts, so the pointer stays good while readPar uses it.
    const Recording* recording(const std::string& src);

    const std::string& m_overlayPath;
    const std::string m_directory;
    const std::string& m_chapterPath;
    const MediaOverlayFiles& m_files;
    base::Value::List m_clips;
    // Keyed by the raw src, so "a.mp3" and "./a.mp3" are checked separately even when they resolve
    // to the same file.
    std::unordered_map<std::string, Recording> m_recordings;
    std::optional<base::Error> m_failure;
};

base::Result<base::Value> ChapterNarration::read(const std::vector<MediaOverlayDocument::Par>& pars)
{
    // No ids, whether from an unset callback or an unreadable chapter, means every par is kept.
    const auto ids = m_files.fragmentIds ? m_files.fragmentIds(m_chapterPath) : std::nullopt;
    size_t skipped = 0;
    std::string named;
    for (const auto& par : pars) {
        // The fragment is percent-decoded before the lookup, with the raw text used when decoding
        // fails, so "w%201" is matched as "w 1".
        if (ids && !ids->contains(base::percentDecode(par.fragment).value_or(par.fragment))) {
            // Only the first three skipped fragments are named: five skips log "#a, #b, #c, …"
            // with the count 5.
            if (++skipped <= 3)
                named += (named.empty() ? "#" : ", #") + par.fragment;
            continue;
        }
        if (!readPar(par))
            return *m_failure;
    }
    if (skipped) {
        lectoro::LectoroDebugLog::logWithType(1, "MediaOverlay",
            "the media overlay " + m_overlayPath + " names " + std::to_string(skipped) + " fragment"
                + (skipped == 1 ? "" : "s") + " " + m_chapterPath + " does not hold (" + named
                + (skipped > 3 ? ", …" : "") + "): not narrated");
    }
    // If every par was skipped, the log line is followed by a refusal, since an empty list
    // narrates nothing.
    if (m_clips.empty())
        return refused(m_overlayPath, "narrates nothing of " + m_chapterPath);
    // Moves the clips out, so each object yields its list once.
    return base::Value(std::move(m_clips));
}

bool ChapterNarration::readPar(const MediaOverlayDocument::Par& par)
{
    // The audio is checked before the times, so an unusable src is reported even when the times
    // are also bad.
    const Recording* audio = recording(par.audioSrc);
    if (!audio)
        return false;
    base::Value::Dictionary clip;
    clip.set("wordId", base::percentDecode(par.fragment).value_or(par.fragment));
    double begin = 0;
    if (par.clipBegin) {
        auto value = parseClockValue(*par.clipBegin);
        if (!value) {
            m_failure = refused(m_overlayPath, "has a clip beginning at \"" + *par.clipBegin + "\", no clock value");
            return false;
        }
        begin = *value;
    }
    // A clip that begins where its recording has ended would be narrated over silence.
    if (audio->seconds && begin >= *audio->seconds) {
        m_failure = refused(m_overlayPath, "has a clip beginning at " + secondsText(begin) + " s, past the end of "
                + audio->path + " (" + secondsText(*audio->seconds) + " s)");
        return false;
    }
    clip.set("start", begin);
    // A clip without an end plays to the end of its file.
    if (par.clipEnd) {
        auto value = parseClockValue(*par.clipEnd);
        // An end equal to its beginning is accepted as a zero-length clip; the end is not compared
        // with the recording's length.
        if (!value || *value < begin) {
            m_failure = refused(m_overlayPath, "has a clip ending at \"" + *par.clipEnd + "\", "
                    + (value ? "before it begins" : "no clock value"));
            return false;
        }
        clip.set("end", *value);
    }
    // The address is the resolved book-relative path, encoded again, while wordId holds the
    // decoded fragment.
    clip.set("audio", base::percentEncode(audio->path, base::PercentEncodeSet::UrlPathAllowed));
    m_clips.push_back(std::move(clip));
    return true;
}

const Recording* ChapterNarration::recording(const std::string& src)
{
    // Only successful checks are cached; a failure ends the whole read anyway.
    if (auto known = m_recordings.find(src); known != m_recordings.end())
        return &known->second;
    if (srcHasScheme(src)) {
        m_failure = makeBookError(BookError::UnsafePath, "The media overlay " + m_overlayPath + " plays " + src + ", which is not in the book");
        return nullptr;
    }
    auto path = resolveBookPath(m_directory, src);
    if (!path) {
        m_failure = makeBookError(BookError::UnsafePath, "The media overlay " + m_overlayPath + " plays " + src + ", outside the book folder");
        return nullptr;
    }
    // Without a size callback the file cannot be confirmed, so the overlay is refused; only
    // success matters, not the size itself.
    auto size = m_files.size ? m_files.size(*path) : base::Result<size_t>(refused(m_overlayPath, "cannot check " + *path));
    if (!size.ok()) {
        m_failure = size.error();
        return nullptr;
    }
    Recording found { *path, std::nullopt };
    if (m_files.recording) {
        auto seconds = m_files.recording(*path);
        if (!seconds.ok()) {
            m_failure = refused(m_overlayPath, "plays " + *path + ", which is not a playable recording ("
                    + seconds.error().localizedDescription() + ")");
            return nullptr;
        }
        // A length the container does not give (0) leaves the clips unchecked against it.
        if (seconds.value() > 0)
            found.seconds = seconds.value();
    }
    return &m_recordings.emplace(src, std::move(found)).first->second;
}

} // namespace

// A forgiving scan in place of a parser: it reads tag names and attributes directly, so unclosed
// tags and stray text do not stop it.
std::unordered_set<std::string> fragmentIdsOf(std::string_view markup)
{
    std::unordered_set<std::string> ids;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    size_t at = 0;
    const size_t size = markup.size();
    while ((at = markup.find('<', at)) != std::string_view::npos) {
        ++at;
        // A comment is skipped to its "-->", so ids written inside comments are not collected.
        if (markup.substr(at, 3) == "!--") {
            at = markup.find("-->", at);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        // A '<' at the very end, a declaration, a processing instruction or an end tag is passed
        // over; the next search starts after its '<'.
        if (at >= size || markup[at] == '!' || markup[at] == '?' || markup[at] == '/')
            continue;
        while (at < size && !isSpace(markup[at]) && markup[at] != '>' && markup[at] != '/')
            ++at;
        // Attributes, to the tag's end.
        while (at < size && markup[at] != '>') {
            if (isSpace(markup[at]) || markup[at] == '/') {
                ++at;
                continue;
            }
            const size_t nameStart = at;
            while (at < size && !isSpace(markup[at]) && markup[at] != '=' && markup[at] != '>' && markup[at] != '/')
                ++at;
            const std::string_view name = markup.substr(nameStart, at - nameStart);
            while (at < size && isSpace(markup[at]))
                ++at;
            // An attribute with no value, such as "hidden", is passed over. The scan resumes just
            // after its name, so it always moves forward.
            if (at >= size || markup[at] != '=')
                continue;
            ++at;
            while (at < size && isSpace(markup[at]))
                ++at;
            size_t valueStart = at, valueEnd = at;
            if (at < size && (markup[at] == '"' || markup[at] == '\'')) {
                const char quote = markup[at];
                valueStart = at + 1;
                valueEnd = markup.find(quote, valueStart);
                if (valueEnd == std::string_view::npos)
                    valueEnd = size;
                // An unclosed quote takes the rest of the markup as its value and ends the scan
                // there.
                at = std::min(size, valueEnd + 1);
            } else {
                while (at < size && !isSpace(markup[at]) && markup[at] != '>')
                    ++at;
                valueEnd = at;
            }
            // Names compare exactly, so "ID" is not collected, and values are kept undecoded:
            // id="a&amp;b" is stored as written.
            if (name == "id" || name == "xml:id")
                ids.emplace(markup.substr(valueStart, valueEnd - valueStart));
        }
    }
    return ids;
}

std::optional<double> parseClockValue(std::string_view value)
{
    const std::string text = base::trimWhitespaceAndNewlines(value);
    if (text.empty())
        return std::nullopt;
    // Any colon chooses the clock form: "1:30" is 90 seconds, while "1.5min" goes to timecount.
    auto seconds = text.find(':') != std::string::npos ? clockValue(text) : timecount(text);
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    return seconds;
}

base::Result<std::shared_ptr<const MediaOverlayDocument>> MediaOverlayDocument::read(
    const std::string& overlayPath, const MediaOverlayFiles& files, const BookBudget& budget)
{
    // Without a read callback the overlay cannot be reached and is refused.
    auto content = files.read ? files.read(overlayPath) : base::Result<std::string>(refused(overlayPath, "cannot be read"));
    if (!content.ok())
        return content.error();
    pugi::xml_document document;
    const auto& text = content.value();
    auto parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return refused(overlayPath, std::string("cannot be parsed (") + parsed.description() + ")");
    auto root = document.document_element();
    if (xmlLocalName(root.name()) != "smil")
        return refused(overlayPath, "is not a SMIL document");
    // The constructor is private, so the object is made with new rather than make_shared.
    auto overlay = std::shared_ptr<MediaOverlayDocument>(new MediaOverlayDocument(overlayPath));
    const std::string directory = directoryOf(overlayPath);
    size_t pars = 0;
    std::optional<base::Error> failure;
    walkXmlTree(root, [&](const pugi::xml_node& node, size_t) {
        // Once failure is set, every later node gets false, so nothing more is counted or added.
        if (failure || node.type() != pugi::node_element)
            return false;
        if (xmlLocalName(node.name()) != "par")
            return true;
        // Every par counts toward maxOverlayClips, including pars later left out for lacking text,
        // audio or a fragment.
        if (++pars > budget.maxOverlayClips) {
            failure = makeBookError(BookError::TooLarge, budgetExceededDescription("The media overlay " + overlayPath,
                                                             pars, "clips", budget.maxOverlayClips, "maxOverlayClips"));
            return false;
        }
        auto text = firstChild(node, "text");
        auto audio = firstChild(node, "audio");
        if (!text || !audio)
            return false;
        // Pars that narrate no fragment of a file of the book are left out.
        auto target = splitHref(text.attribute("src").value());
        auto textPath = resolveBookPath(directory, target.path);
        // A text src outside the book, or one without a fragment, drops only that par and does not
        // refuse the overlay.
        if (!textPath || target.fragment.empty())
            return false;
        Par par;
        par.fragment = target.fragment;
        par.audioSrc = audio.attribute("src").value();
        if (auto begin = audio.attribute("clipBegin"))
            par.clipBegin = begin.value();
        if (auto end = audio.attribute("clipEnd"))
            par.clipEnd = end.value();
        // Pars are grouped by the path resolveBookPath gives, so narrationFor only finds a chapter
        // named by that exact string.
        overlay->m_parsByChapter[*textPath].push_back(std::move(par));
        return false;
    });
    if (failure)
        return *failure;
    return std::shared_ptr<const MediaOverlayDocument>(std::move(overlay));
}

base::Result<base::Value> MediaOverlayDocument::narrationFor(const std::string& chapterPath, const MediaOverlayFiles& files) const
{
    auto pars = m_parsByChapter.find(chapterPath);
    // A chapter this overlay never names is refused, rather than given an empty list.
    if (pars == m_parsByChapter.end())
        return refused(m_path, "narrates nothing of " + chapterPath);
    return ChapterNarration(m_path, chapterPath, files).read(pars->second);
}

base::Result<base::Value> readMediaOverlay(const std::string& overlayPath, const std::string& chapterPath,
    const MediaOverlayFiles& files, const BookBudget& budget)
{
    // Each call reads and parses the overlay again; a caller narrating several chapters can
    // instead keep one MediaOverlayDocument and call narrationFor for each.
    auto overlay = MediaOverlayDocument::read(overlayPath, files, budget);
    if (!overlay.ok())
        return overlay.error();
    return overlay.value()->narrationFor(chapterPath, files);
}

} // namespace companion
