/*
 * Builds the reader theme's properties from two JSON documents, the host's theme file and a
 * default theme parsed once per process and cached by path, modification time and size. A load
 * first resolves every property of the shared descriptor table into a Resolved slot, looking in
 * the host's family path and then the default's fallback path. apply then converts the slots by
 * kind into the members, walking the same property table in the same order. A default-only build
 * uses each family's defaultOnly path and gives absent opacities 0.45 instead of 0.
 */
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"

#include "LectoroSDKWithReader/foundation/SystemInformation.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"

#include <mutex>
#include <sys/stat.h>

namespace lectoro {

// One property's outcome of the lookup: not set at all (the member keeps its value), or set
// from a value that may be absent.
struct LXMVThemeVO::Resolved {
    // Set marks that a load resolved this property, so apply overwrites the member even when value
    // stays null.
    bool set = false;
    // Points into the host or default document; it is only valid while that document lives, which
    // holds because apply runs before either goes away.
    const base::Value* value = nullptr;
};

namespace {

// The same name is asked of the bundle as "readerDefault_theme" with the "json" type, so the two
// must be kept in step.
constexpr const char* defaultThemeFileName = "readerDefault_theme.json";

// Follows keys through nested objects. An intermediate that is not an object, and a JSON null
// leaf, count as "no value" so that the fallback document answers instead.
const base::Value* lookup(const base::Value* root, const ThemeKeyPath& path)
{
    // Example: with path {"Reader","DayMode","Note"}, each key is found in the object reached so
    // far. A missing key makes current null, and the next round returns null before dereferencing
    // it.
    const base::Value* current = root;
    for (auto& key : path) {
        if (!current)
            return nullptr;
        auto* dictionary = current->asDictionary();
        if (!dictionary)
            return nullptr;
        current = dictionary->find(key);
    }
    // A null found at the end counts as missing, so a host writing null for a key falls through to
    // the default's value.
    if (current && current->isNull())
        return nullptr;
    return current;
}

const base::Value* lookup(const base::Value* root, const std::optional<ThemeKeyPath>& path)
{
    // A family without this path, or a document that failed to parse, simply yields no value
    // rather than an error.
    if (!root || !path)
        return nullptr;
    return lookup(root, *path);
}

// The same walk along a property's "/"-separated key path, its keys read where they stand:
// a first theme no longer splits some three hundred paths into strings of their own.
const base::Value* lookup(const base::Value* root, std::string_view keyPath)
{
    const base::Value* current = root;
    while (!keyPath.empty()) {
        if (!current)
            return nullptr;
        auto* dictionary = current->asDictionary();
        if (!dictionary)
            return nullptr;
        // Example: "bar/title" finds "bar", drops "bar/" and finds "title"; on the last key find
        // returns npos and the loop breaks. An empty keyPath returns root itself.
        auto slash = keyPath.find('/');
        current = dictionary->find(keyPath.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        keyPath.remove_prefix(slash + 1);
    }
    if (current && current->isNull())
        return nullptr;
    return current;
}

const base::Value* documentRoot(const std::optional<base::Value>& document)
{
    return document ? &*document : nullptr;
}

const base::Value* documentRoot(const std::shared_ptr<const base::Value>& document)
{
    return document.get();
}

ThemeValueColor toColor(const base::Value* value)
{
    if (!value)
        return std::nullopt;
    // Only strings become colours; a number or object under a colour key leaves the colour absent.
    auto text = value->asString();
    if (!text)
        return std::nullopt;
    return UIColorExpanded::colorWithHexString(*text);
}

bool isNumeric(const base::Value& value)
{
    // Strings and bools pass as numeric too; what doubleValue makes of them is up to base::Value.
    switch (value.type()) {
    case base::Value::Type::Bool:
    case base::Value::Type::Integer:
    case base::Value::Type::Double:
    case base::Value::Type::String:
        return true;
    default:
        return false;
    }
}

// The default theme is the same file for every reader screen of the process: it is parsed
// once and shared. A different path, or the file changed on disk (its modification time or
// size), parses it again.
std::shared_ptr<const base::Value> parsedDefaultTheme(const std::string& path, const struct stat& info)
{
    // The starting size of -1 never equals a real file size, so the first call always parses.
    struct Cached {
        std::string path;
        struct timespec modified {};
        off_t size = -1;
        std::shared_ptr<const base::Value> json;
    };
    static std::mutex mutex;
    static Cached cached;

    // The lock is held while reading and parsing, so concurrent first calls wait and then share
    // one parse instead of each parsing the file.
    std::lock_guard lock(mutex);
    if (cached.path == path && cached.size == info.st_size && cached.modified.tv_sec == info.st_mtim.tv_sec
        && cached.modified.tv_nsec == info.st_mtim.tv_nsec)
        return cached.json;
    std::shared_ptr<const base::Value> json;
    if (auto bytes = base::FileManager::defaultManager().readFile(path)) {
        if (auto parsed = base::parseJson(*bytes); parsed.ok())
            json = std::make_shared<const base::Value>(std::move(parsed.value()));
    }
    // A failed read or parse is cached as null too, so a broken file is not parsed again until its
    // time or size changes.
    cached = { path, info.st_mtim, info.st_size, json };
    return json;
}

} // namespace

LXMVThemeVO::LXMVThemeVO()
{
    readDefaultThemeFile();
}

namespace {

std::shared_ptr<const base::Value> currentDefaultTheme()
{
    // One stat tells whether the USERS folder has its own default and whether it changed.
    std::string path = SystemInformation::getInstance().getUsersFolderPath() + "/" + defaultThemeFileName;
    struct stat info {};
    std::optional<std::string> chosen;
    // The USERS folder's copy wins whenever it can be stat'ed. Otherwise the bundle's copy is
    // used, but only if it can be stat'ed as well.
    if (::stat(path.c_str(), &info) == 0)
        chosen = path;
    else if ((chosen = base::Bundle::library().pathForResource("readerDefault_theme", "json")))
        chosen = ::stat(chosen->c_str(), &info) == 0 ? chosen : std::nullopt;
    // With neither file there is no default theme: every fallback lookup then gives no value.
    return chosen ? parsedDefaultTheme(*chosen, info) : nullptr;
}

} // namespace

void LXMVThemeVO::readDefaultThemeFile()
{
    m_defaultJson = currentDefaultTheme();
}

void LXMVThemeVO::prepareDefaultTheme()
{
    // The result is dropped on purpose; the call only fills the shared cache.
    currentDefaultTheme();
}

void LXMVThemeVO::setDefaultJson(std::optional<base::Value> json)
{
    // An empty optional clears the default, leaving later loads with host values only.
    m_defaultJson = json ? std::make_shared<const base::Value>(std::move(*json)) : nullptr;
}

void LXMVThemeVO::updateThemeFromFileAtPath(const std::optional<std::string>& path)
{
    std::optional<std::string> bytes;
    if (path)
        bytes = base::FileManager::defaultManager().readFile(*path);
    // Both a missing file and an empty file take the default-only build with its 0.45 opacity.
    if (!bytes || bytes->empty()) {
        makeDefaultTheme();
        return;
    }
    updateThemeFromContents(*bytes);
}

void LXMVThemeVO::updateThemeFromContents(std::string_view hostFileBytes)
{
    if (hostFileBytes.empty()) {
        makeDefaultTheme();
        return;
    }
    std::optional<base::Value> hostJson;
    // Unparsable host bytes leave host null. Every property then takes the default's fallback path
    // with 0.0 opacity, which differs from the default-only build.
    if (auto parsed = base::parseJson(hostFileBytes); parsed.ok())
        hostJson = std::move(parsed.value());

    const base::Value* host = documentRoot(hostJson);
    const base::Value* fallback = documentRoot(m_defaultJson);
    auto& descriptors = themePropertyDescriptors();

    // One slot per descriptor, in table order. apply walks the same table and advances its index
    // by one per entry, so the two orders must match.
    std::vector<Resolved> resolved(descriptors.size());
    for (size_t i = 0; i < descriptors.size(); ++i) {
        auto& descriptor = descriptors[i];
        // Unset properties are left with set false, so their members keep whatever value they
        // already had.
        if (descriptor.kind == ThemeKind::Unset)
            continue;
        auto& family = themeFamilyPaths(descriptor.family);
        const base::Value* hostFamily = lookup(host, family.host);
        // Set is true even if neither document has the key, which resets the member to absent or
        // 0.0.
        resolved[i].set = true;
        if (const base::Value* value = lookup(hostFamily, std::string_view(descriptor.keyPath))) {
            resolved[i].value = value;
            continue;
        }
        // The fallback path can belong to another family. For example, Bookmark falls back to the
        // default's MyData object.
        resolved[i].value = lookup(lookup(fallback, family.fallback), std::string_view(descriptor.keyPath));
    }

    // The note text colour is chosen by the host's hint colour: a host that styles its hint
    // also styles its description; otherwise the default hint colour is used.
    static const size_t noteDescription = [] {
        auto& all = themePropertyDescriptors();
        for (size_t i = 0; i < all.size(); ++i) {
            if (std::string_view(all[i].name) == "note_description_color")
                return i;
        }
        return all.size();
    }();
    if (noteDescription < resolved.size()) {
        auto& family = themeFamilyPaths(ThemeFamily::Note);
        const base::Value* hostNote = lookup(host, family.host);
        // A host hint colour means the host's description-color is used, even when that is null
        // (absent). Without a host hint, the default's hint_text-color fills the description as
        // well.
        if (lookup(hostNote, ThemeKeyPath { "hint_text-color" }))
            resolved[noteDescription].value = lookup(hostNote, ThemeKeyPath { "description-color" });
        else
            resolved[noteDescription].value = lookup(lookup(fallback, family.fallback), ThemeKeyPath { "hint_text-color" });
    }

    apply(resolved, 0.0);
}

void LXMVThemeVO::makeDefaultTheme()
{
    const base::Value* root = documentRoot(m_defaultJson);
    auto& descriptors = themePropertyDescriptors();

    std::vector<Resolved> resolved(descriptors.size());
    for (size_t i = 0; i < descriptors.size(); ++i) {
        auto& descriptor = descriptors[i];
        if (descriptor.kind == ThemeKind::Unset)
            continue;
        auto& family = themeFamilyPaths(descriptor.family);
        // Families without a defaultOnly path leave their members untouched in this build.
        if (!family.defaultOnly)
            continue;
        resolved[i].set = true;
        resolved[i].value = lookup(lookup(root, family.defaultOnly), std::string_view(descriptor.keyPath));
    }
    apply(resolved, 0.45);
}

void LXMVThemeVO::apply(const std::vector<Resolved>& resolved, double absentOpacity)
{
    // Each converter is named convert plus a kind from the table, so the macro's convert##kind
    // picks it; a new kind needs a lambda here.
    auto convertColor = [](const Resolved& r) { return toColor(r.value); };
    auto convertUnset = [](const Resolved&) { return ThemeValueUnset {}; };
    auto convertOpacity = [absentOpacity](const Resolved& r) -> double {
        // Example: a missing key, or a value that is a list, gives 0.0 after a host load and 0.45
        // in the default-only build.
        if (!r.value || !isNumeric(*r.value))
            return absentOpacity;
        return r.value->doubleValue();
    };
    auto convertFloatOpacity = [absentOpacity](const Resolved& r) -> double {
        if (!r.value || !isNumeric(*r.value))
            return absentOpacity;
        // The value passes through float first, so 0.1 comes back as roughly 0.100000001.
        return static_cast<double>(r.value->floatValue());
    };
    // A missing or non-list value gives an empty list that is present, not nullopt.
    auto convertArray = [](const Resolved& r) -> ThemeValueArray {
        if (r.value) {
            if (auto* list = r.value->asList())
                return *list;
        }
        return base::Value::List {};
    };

    // Index counts table entries in the same order as themePropertyDescriptors, pairing each slot
    // with its member.
    size_t index = 0;
#define LECTORO_THEME_PROPERTY(name, setter, kind, family, path) \
    if (resolved[index].set)                                     \
        m_##name = convert##kind(resolved[index]);               \
    ++index;
#include "LectoroSDKWithReader/foundation/ThemePropertyTable.h"
}

std::vector<ThemePropertyValue> LXMVThemeVO::allPropertyValues() const
{
    std::vector<ThemePropertyValue> values;
    values.reserve(themePropertyDescriptors().size());
// Each member is wrapped as the matching variant alternative: both opacity kinds become double,
// and both colour kinds become an optional colour.
#define LECTORO_THEME_PROPERTY(name, setter, kind, family, path) values.emplace_back(m_##name);
#include "LectoroSDKWithReader/foundation/ThemePropertyTable.h"
    return values;
}

std::optional<ThemePropertyValue> LXMVThemeVO::propertyValue(std::string_view name) const
{
// Linear search by exact name; the first property whose name matches is returned.
#define LECTORO_THEME_PROPERTY(property, setter, kind, family, path) \
    if (name == #property)                                           \
        return ThemePropertyValue(m_##property);
#include "LectoroSDKWithReader/foundation/ThemePropertyTable.h"
    return std::nullopt;
}

} // namespace lectoro
