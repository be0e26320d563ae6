/*
 * Checks a resource bundle rooted at a folder of ".lproj" language subfolders. It covers string
 * lookup by language and table with its fallbacks, resource paths, the list of languages, the
 * table cache, lookups racing language switches, and the process-wide main and library bundles. A
 * fixture builds a fresh folder in the system temp directory for each test, plus one file beside
 * it, and removes both afterwards. Any lookup that would leave the root through ".." or an
 * absolute path must come back empty or with the default, never with the outside file.
 */
#include "platform/base/Bundle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using base::Bundle;

// A bundle with English, French and German tables, an accessibility table, and
// resources placed at the root, in one language only, and in Base.lproj.
class BundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the buffer then
        // holds the unique root; a null result fails setup.
        std::string pattern = (fs::temp_directory_path() / "lectoro-bundle-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        write("en.lproj/Localizable.strings",
            "\"CANCEL\" = \"Cancel\";\n\"DONE\" = \"Done\";\n\"ONLY_EN\" = \"English only\";\n");
        write("fr.lproj/Localizable.strings",
            "/* French */\n\"CANCEL\" = \"Annuler\";\n\"DONE\" = \"Termin\xC3\xA9\";\n");
        // The German table is UTF-16LE behind its FF FE byte-order mark, so that encoding is read
        // as well as UTF-8.
        write("de.lproj/Localizable.strings",
            std::string("\xFF\xFE", 2) + utf16le("\"CANCEL\" = \"Abbrechen\";\n"));
        write("fr.lproj/ReaderLectoroAccessibility.strings", "\"close_button\" = \"Fermer\";\n");
        write("en.lproj/ReaderLectoroAccessibility.strings", "\"close_button\" = \"Close\";\n");
        // A table at the root holding a key that no language folder has, reached when the language
        // folders miss it.
        write("Localizable.strings", "\"ROOT_ONLY\" = \"from the root\";\n");
        write("readerDefault_theme.json", "{}");
        write("fr.lproj/help.html", "fr");
        write("Base.lproj/Main.layout", "base");
        write("icons/close.png", "png");
        write("fr.lproj/icons/flag.png", "fr flag");
        // An .lproj folder with no tables, and next a file with an .lproj name, which is not a
        // folder and must not be listed as a language.
        fs::create_directories(m_root + "/empty.lproj");
        write("notalanguage.lproj", "a file, not a folder");
        // A file placed next to the root and named after it, so the traversal cases have a real
        // target outside the bundle.
        write("../outside-" + fs::path(m_root).filename().string(), "secret");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_root, error);
        // The outside file lives in the temp directory, not in the root, so it is removed on its
        // own; both removals take an error code and ignore failure.
        fs::remove(
            fs::path(m_root).parent_path() / ("outside-" + fs::path(m_root).filename().string()), error);
    }

    // Widens ASCII to UTF-16LE by following each byte with a zero byte; this is only right for
    // ASCII input.
    static std::string utf16le(const std::string& ascii)
    {
        std::string out;
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    }
    void write(const std::string& relative, const std::string& content) const
    {
        fs::path path = fs::path(m_root) / relative;
        fs::create_directories(path.parent_path());
        // Binary mode writes the bytes exactly as given, including the zero bytes of the UTF-16
        // table.
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string at(const std::string& relative) const { return (fs::path(m_root) / relative).string(); }

    std::string m_root;
};

TEST_F(BundleTest, LocalizedStringFollowsTheLanguage)
{
    Bundle bundle(m_root);
    struct Case {
        const char* language;
        const char* key;
        std::string value;
        const char* table;
        std::string expected;
    };
    // Fields: language, key, default, table, expected; an empty table reads Localizable. The cases
    // show the fallback order: the chosen language, then English, then the root table, then the
    // default, then the key itself. A table or language containing ".." never reads outside its
    // place.
    const std::vector<Case> cases {
        { "", "CANCEL", "", "", "Cancel" },
        { "fr", "CANCEL", "", "", "Annuler" },
        { "fr", "DONE", "", "Localizable", "Termin\xC3\xA9" },
        { "de", "CANCEL", "", "", "Abbrechen" }, // UTF-16 table
        { "fr", "ONLY_EN", "", "", "English only" }, // missing in French: development language
        { "fr", "ROOT_ONLY", "", "", "from the root" },
        { "fr", "MISSING", "", "", "MISSING" }, // no default: the key
        { "fr", "MISSING", "Fallback", "", "Fallback" },
        { "fr", "close_button", "", "ReaderLectoroAccessibility", "Fermer" },
        { "de", "close_button", "", "ReaderLectoroAccessibility", "Close" },
        { "fr", "CANCEL", "", "NoSuchTable", "CANCEL" },
        { "fr", "CANCEL", "x", "../fr.lproj/Localizable", "x" },
        { "xx", "CANCEL", "", "", "Cancel" }, // no such folder
        { "empty", "CANCEL", "", "", "Cancel" }, // folder without tables
        { "../fr", "CANCEL", "", "", "Cancel" },
    };
    for (const auto& c : cases) {
        bundle.setLanguage(c.language);
        EXPECT_EQ(bundle.localizedString(c.key, c.value, c.table), c.expected)
            << "language " << c.language << " key " << c.key << " table " << c.table;
    }
}

TEST_F(BundleTest, SwitchingLanguageNeverKeepsTheOldOne)
{
    Bundle bundle(m_root);
    // Switches back and forth so a cached table from one language cannot answer for another; "xx"
    // has no folder and "" is the default, and both give the English text.
    const std::vector<std::pair<std::string, std::string>> sequence {
        { "fr", "Annuler" },
        { "de", "Abbrechen" },
        { "fr", "Annuler" },
        { "xx", "Cancel" },
        { "de", "Abbrechen" },
        { "", "Cancel" },
        { "en", "Cancel" },
        { "fr", "Annuler" },
    };
    for (const auto& [language, expected] : sequence) {
        bundle.setLanguage(language);
        EXPECT_EQ(bundle.language(), language);
        EXPECT_EQ(bundle.localizedString("CANCEL"), expected) << language;
    }
}

TEST_F(BundleTest, PathForResource)
{
    Bundle bundle(m_root);
    struct Case {
        const char* language;
        std::string name;
        std::string type;
        std::string directory;
        std::optional<std::string> expected;
    };
    // A type is accepted with or without its dot, or as part of the name. A localized resource is
    // found in the chosen language's folder, or in Base.lproj. A name, type or directory that is
    // absolute or has ".." as a path part gives nothing, while a trailing slash on the directory
    // is allowed.
    const std::vector<Case> cases {
        { "", "readerDefault_theme", "json", "", at("readerDefault_theme.json") },
        { "", "readerDefault_theme", ".json", "", at("readerDefault_theme.json") },
        { "", "readerDefault_theme.json", "", "", at("readerDefault_theme.json") },
        { "", "readerDefault_theme", "plist", "", std::nullopt },
        { "", "help", "html", "", std::nullopt }, // only in French
        { "fr", "help", "html", "", at("fr.lproj/help.html") },
        { "fr", "Main", "layout", "", at("Base.lproj/Main.layout") },
        { "", "fr", "lproj", "", at("fr.lproj") }, // folders are resources too
        { "", "close", "png", "icons", at("icons/close.png") },
        { "fr", "flag", "png", "icons", at("fr.lproj/icons/flag.png") },
        { "", "flag", "png", "icons", std::nullopt },
        { "", "", "json", "", std::nullopt },
        { "", "../outside-" + fs::path(m_root).filename().string(), "", "", std::nullopt },
        { "", "close", "png", "../" + fs::path(m_root).filename().string() + "/icons", std::nullopt },
        { "", at("readerDefault_theme"), "json", "", std::nullopt }, // absolute
        { "", "x", "../y", "", std::nullopt },
        { "", "icons/../readerDefault_theme", "json", "", std::nullopt }, // ".." on the way
        { "", "close", "png", "icons/..", std::nullopt },
        { "", "close", "png", "icons/", at("icons/close.png") },
        { "", "..close", "png", "icons", std::nullopt }, // not a "..": a name, which is missing
    };
    for (const auto& c : cases) {
        bundle.setLanguage(c.language);
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.expected)
            << c.language << " " << c.name << "." << c.type << " in " << c.directory;
    }
}

TEST_F(BundleTest, AvailableLanguagesAreTheLanguageFolders)
{
    Bundle bundle(m_root);
    // Sorted folder names without ".lproj", including Base and the empty folder but not the file
    // with that suffix; a root that does not exist gives none.
    EXPECT_EQ(bundle.availableLanguages(), (std::vector<std::string> { "Base", "de", "empty", "en", "fr" }));
    EXPECT_TRUE(Bundle(m_root + "/missing").availableLanguages().empty());
}

TEST_F(BundleTest, TablesAreReadOnceUntilReloaded)
{
    Bundle bundle(m_root);
    bundle.setLanguage("fr");
    EXPECT_EQ(bundle.localizedString("CANCEL"), "Annuler");
    // Rewriting the file does not change lookups until reloadStringTables is called. setRootPath
    // drops the cached tables too, so at a missing root the key comes back.
    write("fr.lproj/Localizable.strings", "\"CANCEL\" = \"Changed\";\n");
    EXPECT_EQ(bundle.localizedString("CANCEL"), "Annuler") << "served from the cache";
    bundle.reloadStringTables();
    EXPECT_EQ(bundle.localizedString("CANCEL"), "Changed");

    bundle.setRootPath(m_root + "/missing");
    EXPECT_EQ(bundle.localizedString("CANCEL"), "CANCEL") << "a new root forgets the old tables";
}

TEST_F(BundleTest, ConcurrentLookupsWhileSwitching)
{
    Bundle bundle(m_root);
    // Atomic because the four reader threads may set it at the same time.
    std::atomic<bool> wrong { false };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                std::string text = bundle.localizedString("CANCEL");
                // The language starts empty, so "Cancel" is valid before the first switch; any
                // other text fails the test.
                if (text != "Annuler" && text != "Abbrechen" && text != "Cancel")
                    wrong = true;
            }
        });
    }
    // The main thread alternates between de and fr 300 times while the readers run.
    for (int i = 0; i < 300; ++i)
        bundle.setLanguage(i % 2 ? "fr" : "de");
    for (auto& reader : readers)
        reader.join();
    EXPECT_FALSE(wrong);
}

TEST(BundleShared, MainAndLibraryBundlesCanBeRepointed)
{
    // The library bundle's root defaults to one of the two build-time directories, and setting an
    // empty path restores that default.
    std::string originalLibrary = Bundle::library().rootPath();
    EXPECT_FALSE(originalLibrary.empty());
    EXPECT_TRUE(originalLibrary == LECTORO_BUNDLE_DIR || originalLibrary == LECTORO_RESOURCES_DIR);
    Bundle::setLibraryBundlePath("/somewhere/else");
    EXPECT_EQ(Bundle::library().rootPath(), "/somewhere/else");
    Bundle::setLibraryBundlePath("");
    EXPECT_EQ(Bundle::library().rootPath(), originalLibrary);

    std::string originalMain = Bundle::main().rootPath();
    // The main bundle starts at the working directory; it is put back at the end because the
    // bundle is shared with other tests.
    EXPECT_EQ(originalMain, fs::current_path().string());
    Bundle::setMainBundlePath("/host/app");
    EXPECT_EQ(Bundle::main().rootPath(), "/host/app");
    Bundle::setMainBundlePath(originalMain);
}

} // namespace
