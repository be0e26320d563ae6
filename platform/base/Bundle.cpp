/*
 * Finds resource files and localized strings under a root folder. Two shared instances, main and
 * library, are created on first use and never deleted. Replacing a root drops every cached string
 * table. Each `.strings` file is parsed once per (folder, table) pair and cached, misses included.
 * A second cache maps each table name to the ordered list of tables a lookup walks; changing the
 * language clears only that list. One mutex guards all state, and the methods ending in Locked
 * expect the caller to hold it.
 */
#include "platform/base/Bundle.h"

#include "platform/base/FileManager.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr const char* languageFolderExtension = ".lproj";
// These are always added after the chosen language's folder, in this order, whether or not they
// exist on disk.
const char* const developmentLanguageFolders[] = { "Base.lproj", "en.lproj" };

// A relative path that stays inside the folder it is joined to: not from the root, and no
// ".." step. Read as text: a bundle answers many lookups as a screen opens.
bool isContained(std::string_view relative)
{
    // An empty path counts as contained, because pathForResource passes an empty inDirectory to
    // mean none.
    if (relative.empty())
        return true;
    if (relative.front() == '/')
        return false;
    // Checks each slash-separated component, so only an exact ".." fails: "a/../b" is rejected,
    // while "a..b" and "..x" pass.
    for (size_t start = 0;;) {
        size_t slash = relative.find('/', start);
        if (relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start) == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

// The parts joined by "/" as path joining joins relative parts (an empty part adds nothing,
// and no "/" is doubled after a root that ends in one).
std::string join(const std::string& root, const std::string& folder, const std::string& rest)
{
    // For example, join("/r/", "", "x") gives "/r/x", and join("/r", "en.lproj", "x") gives
    // "/r/en.lproj/x". With an empty root, the result starts with the first non-empty part.
    std::string path = root;
    for (const std::string* part : { &folder, &rest }) {
        if (part->empty())
            continue;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += *part;
    }
    return path;
}

std::string currentDirectory()
{
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string(".") : current.string();
}

// Order of choice: the compiled-in bundle folder if it exists, then the resources folder if one is
// defined, then the working directory.
std::string defaultLibraryBundlePath()
{
    std::error_code error;
#ifdef LECTORO_BUNDLE_DIR
    if (fs::is_directory(LECTORO_BUNDLE_DIR, error))
        return LECTORO_BUNDLE_DIR;
#endif
#ifdef LECTORO_RESOURCES_DIR
    return LECTORO_RESOURCES_DIR;
#else
    return currentDirectory();
#endif
}

} // namespace

Bundle::Bundle(std::string rootPath)
    : m_root(std::move(rootPath))
{
}

Bundle& Bundle::main()
{
    // Never deleted, so the returned reference stays valid for the rest of the process.
    static Bundle* bundle = new Bundle(currentDirectory());
    return *bundle;
}

void Bundle::setMainBundlePath(std::string path)
{
    main().setRootPath(std::move(path));
}

Bundle& Bundle::library()
{
    static Bundle* bundle = new Bundle(defaultLibraryBundlePath());
    return *bundle;
}

void Bundle::setLibraryBundlePath(std::string path)
{
    // An empty path restores the default root instead of setting an empty one.
    library().setRootPath(path.empty() ? defaultLibraryBundlePath() : std::move(path));
}

std::string Bundle::rootPath() const
{
    std::lock_guard lock(m_mutex);
    return m_root;
}

void Bundle::setRootPath(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_root = std::move(path);
    // The cached tables were read under the old root, so both caches must go.
    forgetTablesLocked();
}

void Bundle::forgetTablesLocked()
{
    m_tables.clear();
    m_lookupTables.clear();
}

// Language "en" gives ["en.lproj", "Base.lproj"]: duplicates are skipped. A language whose folder
// is missing, or whose code holds "..", adds nothing of its own.
std::vector<std::string> Bundle::searchFoldersLocked() const
{
    std::vector<std::string> folders;
    if (!m_language.empty() && isContained(m_language)) {
        std::string folder = m_language + languageFolderExtension;
        std::error_code error;
        if (fs::is_directory(join(m_root, folder, {}), error))
            folders.push_back(folder);
    }
    for (const char* folder : developmentLanguageFolders) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    }
    return folders;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForResource(name, type, {});
}

std::optional<std::string> Bundle::pathForResource(
    const std::string& name, const std::string& type, const std::string& inDirectory) const
{
    if (name.empty() || !isContained(name) || !isContained(inDirectory))
        return std::nullopt;
    // "png" and ".png" name the same extension.
    std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
    if (!isContained(extension) || extension.find('/') != std::string::npos)
        return std::nullopt;
    std::string file = extension.empty() ? name : name + "." + extension;
    std::string relative = inDirectory.empty() ? file : join(inDirectory, {}, file);

    std::lock_guard lock(m_mutex);
    FileManager& files = FileManager::defaultManager();
    std::string inRoot = join(m_root, {}, relative);
    // A file directly under the root wins over any language folder's copy.
    if (files.fileExists(inRoot))
        return inRoot;
    for (const auto& folder : searchFoldersLocked()) {
        std::string candidate = join(m_root, folder, relative);
        if (files.fileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::shared_ptr<const StringTable> Bundle::tableLocked(
    const std::string& folder, const std::string& table) const
{
    auto key = std::make_pair(folder, table);
    auto cached = m_tables.find(key);
    if (cached != m_tables.end())
        return cached->second;
    std::shared_ptr<const StringTable> loaded;
    if (auto bytes = FileManager::defaultManager().readFile(join(m_root, folder, table + ".strings")))
        loaded = std::make_shared<const StringTable>(StringTable::parse(*bytes));
    // Storing the null result keeps a missing file from being looked up again until
    // reloadStringTables or setRootPath.
    m_tables.emplace(std::move(key), loaded); // a missing file is remembered too
    return loaded;
}

const Bundle::LookupTables& Bundle::lookupTablesLocked(const std::string& table) const
{
    if (auto found = m_lookupTables.find(table); found != m_lookupTables.end())
        return found->second;
    LookupTables tables;
    // A table name with a slash or ".." gets an empty list, and that list is cached too, so
    // lookups fall back to the given value.
    if (isContained(table) && table.find('/') == std::string::npos) {
        std::vector<std::string> folders = searchFoldersLocked();
        folders.emplace_back(); // the root's own table comes last
        for (const auto& folder : folders) {
            if (auto strings = tableLocked(folder, table))
                tables.push_back(std::move(strings));
        }
    }
    // The returned reference points into the cache, so the caller must finish with it before the
    // mutex is released.
    return m_lookupTables.emplace(table, std::move(tables)).first->second;
}

std::string Bundle::localizedString(
    const std::string& key, const std::string& value, const std::string& table) const
{
    {
        std::lock_guard lock(m_mutex);
        // The first table that holds the key wins: language folder, then Base, then en, then the
        // root.
        for (const auto& strings : lookupTablesLocked(table.empty() ? std::string(defaultTable) : table)) {
            if (auto found = strings->lookup(key))
                return *found;
        }
    }
    // On a miss, the given value is returned, or the key itself when that value is empty.
    return value.empty() ? key : value;
}

void Bundle::setLanguage(std::string code)
{
    std::lock_guard lock(m_mutex);
    m_language = std::move(code);
    // The tables a lookup reads depend on the language; the tables themselves stay loaded.
    m_lookupTables.clear();
}

std::string Bundle::language() const
{
    std::lock_guard lock(m_mutex);
    return m_language;
}

std::vector<std::string> Bundle::availableLanguages() const
{
    std::vector<std::string> languages;
    auto names = FileManager::defaultManager().contentsOfDirectory(rootPath());
    if (!names)
        return languages;
    const std::string extension = languageFolderExtension;
    std::string root = rootPath();
    for (const auto& name : *names) {
        // The name must be longer than ".lproj" and end with it: "fr.lproj" yields "fr", and
        // ".lproj" alone is skipped.
        if (name.size() <= extension.size()
            || name.compare(name.size() - extension.size(), extension.size(), extension))
            continue;
        bool isDirectory = false;
        if (FileManager::defaultManager().fileExists(join(root, name, {}), &isDirectory) && isDirectory)
            languages.push_back(name.substr(0, name.size() - extension.size()));
    }
    return languages; // already sorted: the names were
}

void Bundle::reloadStringTables()
{
    std::lock_guard lock(m_mutex);
    // Later lookups re-read the `.strings` files from disk.
    forgetTablesLocked();
}

} // namespace base
