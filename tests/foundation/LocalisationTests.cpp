/*
 * Tests how localized strings and accessibility labels are resolved from the library bundle, a
 * host-supplied reader bundle and a stored language choice, and checks the shipped English string
 * tables. Each fixture test points the library bundle at a fixture folder and clears the reader
 * language bundle, the accessibility bundle and the accessibility language. Teardown clears them
 * again, together with the application language, because these settings are process-wide and would
 * otherwise carry from one test into the next. The ShippedStringTablesTest cases read the real
 * resource tables and use no fixture.
 */
#include "FoundationTestSupport.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/LocalizeHelper.h"
#include "LectoroSDKWithReader/foundation/MVLanguageBundle.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Strings.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace lectoro {
namespace {

// Fixture folder installed as the library bundle; under the application language "fr" it answers
// "OK" with "D'accord".
const char* languageBundle = LECTORO_TESTS_DIR "/foundation/fixtures/LanguageBundle";
// Fixture folder used both as a reader language bundle and as the main bundle; its German
// "GREETING" is "Hallo", and in the main bundle's own language it is "Hello".
const char* hostBundle = LECTORO_TESTS_DIR "/foundation/fixtures/HostBundle";

class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any lookup in the test, so library lookups read the fixture rather than the
        // shipped resources.
        base::Bundle::setLibraryBundlePath(languageBundle);
        // Cleared before the test as well as after, so a reader bundle or language left by an
        // earlier test cannot take over this test's lookups.
        LocalizationHelper::setReaderLanguageBundle(nullptr);
        AccessibilityHelper::setReaderAccessibilityBundle(nullptr);
        AccessibilityHelper::setLanguage({});
    }
    void TearDown() override
    {
        // The application language is reset only here. LocalizeHelper's stored "CurrentLanguage"
        // is not reset by the fixture, so the test that sets it removes it itself.
        MVLanguageBundle::setApplicationLanguage({});
        LocalizationHelper::setReaderLanguageBundle(nullptr);
        AccessibilityHelper::setReaderAccessibilityBundle(nullptr);
        AccessibilityHelper::setLanguage({});
    }

    testing::FoundationScope scope;
};

TEST_F(LocalisationTest, ApplicationLanguageSwitchesTheLibraryBundle)
{
    // No application language is set yet, so the key comes back unchanged.
    EXPECT_EQ(LocalizationHelper::localizedString("OK"), "OK");

    MVLanguageBundle::setApplicationLanguage("fr");
    // "fr" attaches a language folder, so the lookups below read the fixture's French table.
    EXPECT_TRUE(MVLanguageBundle::attachedLanguagePath().has_value());
    EXPECT_EQ(LocalizationHelper::localizedString("OK"), "D'accord");
    // The WithKey variant must give the same answer as localizedString.
    EXPECT_EQ(LocalizationHelper::localizedStringWithKey("OK"), "D'accord");
    // The line after a broken one still counts.
    EXPECT_EQ(LocalizationHelper::localizedString("INTERNET_UNAVAILABLE_MESSAGE"), "Pas de connexion");
    // A key the language lacks falls back to the development language, then to the key.
    EXPECT_EQ(LocalizationHelper::localizedString("ONLY_ENGLISH"), "Only in English");
    // Neither the French table nor the development-language table has this key, so the key itself
    // is the answer.
    EXPECT_EQ(LocalizationHelper::localizedString("NO_SUCH_KEY"), "NO_SUCH_KEY");

    // Switching to "de" leaves no attached path, and lookups go back to the untranslated "OK".
    MVLanguageBundle::setApplicationLanguage("de");
    EXPECT_FALSE(MVLanguageBundle::attachedLanguagePath().has_value());
    EXPECT_EQ(LocalizationHelper::localizedString("OK"), "OK");
}

TEST_F(LocalisationTest, ReaderLanguageBundleWins)
{
    // A German host bundle installed as the reader language bundle answers the keys it holds, such
    // as "GREETING".
    auto host = std::make_shared<base::Bundle>(hostBundle);
    host->setLanguage("de");
    LocalizationHelper::setReaderLanguageBundle(host);
    EXPECT_EQ(LocalizationHelper::localizedString("GREETING"), "Hallo");
    // "OK" is not translated here, whether it is looked up through the reader bundle or, on the
    // next line, with the library bundle and "Localizable" table named explicitly.
    EXPECT_EQ(LocalizationHelper::localizedString("OK"), "OK");
    EXPECT_EQ(LocalizationHelper::localizedString("OK", "Localizable", libraryBundleRef()), "OK");
}

TEST_F(LocalisationTest, LocalizeHelperStoresTheLanguage)
{
    // LocalizeHelper reads the main bundle, so that bundle is pointed at the host fixture before
    // the shared helper is used.
    base::Bundle::setMainBundlePath(hostBundle);
    auto& helper = LocalizeHelper::shared();

    helper.setLanguage("de");
    // setLanguage persists the choice under "CurrentLanguage" in the standard user defaults.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("CurrentLanguage"), "de");
    EXPECT_EQ(helper.localizedStringForKey("GREETING"), "Hallo");

    // A language without a folder answers in the main bundle's own language, but is kept.
    helper.setLanguage("xx");
    // "xx" is stored even though no folder answers for it.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("CurrentLanguage"), "xx");
    EXPECT_EQ(helper.localizedStringForKey("GREETING"), "Hello");
    EXPECT_EQ(helper.localizedStringForKey("MISSING"), "MISSING");

    // The stored choice is applied again before every lookup.
    base::UserDefaults::standard().setString("CurrentLanguage", "de");
    // Writing the default directly changes the language of the next lookup, because the stored
    // value is applied again before each lookup.
    EXPECT_EQ(helper.localizedStringForKey("GREETING"), "Hallo");
    // A stored value that is not a string leaves lookups in German.
    base::UserDefaults::standard().setObject("CurrentLanguage", base::Value(12));
    EXPECT_EQ(helper.localizedStringForKey("GREETING"), "Hallo");

    auto library = libraryBundleRef();
    EXPECT_EQ(helper.localizedStringForKey("OK", "Localizable", library), "OK");
    // The helper and the user defaults outlive the test, so both are returned to English here for
    // the tests that follow.
    base::UserDefaults::standard().removeObjectForKey("CurrentLanguage");
    helper.setLanguage("en");
}

TEST_F(LocalisationTest, AccessibilityBundleAndLabels)
{
    auto hostChoice = std::make_shared<base::Bundle>(hostBundle);
    // setAccessibilityBundle keeps a bundle the host has already chosen.
    AccessibilityHelper::setReaderAccessibilityBundle(hostChoice);
    AccessibilityManager::sharedObject().setAccessibilityBundle();
    EXPECT_EQ(AccessibilityHelper::readerAccessibilityBundle(), hostChoice);

    // With no host choice, setAccessibilityBundle installs the library bundle.
    AccessibilityHelper::setReaderAccessibilityBundle(nullptr);
    AccessibilityManager::sharedObject().setAccessibilityBundle();
    EXPECT_EQ(AccessibilityHelper::readerAccessibilityBundle().get(), &base::Bundle::library());

    auto view = ui::View::create();
    // The identifier is the element name. The label fills the element's table entry with the given
    // text, so "Selected 3" becomes "Selected 3 pen colour".
    addReaderAccessibilityOn(*view, "PenToolColorButton", "Selected 3");
    EXPECT_EQ(view->accessibilityIdentifier(), "PenToolColorButton");
    EXPECT_EQ(view->accessibilityLabel(), "Selected 3 pen colour");
    // With empty text the label is the entry alone ("Search"); with "now" it becomes "Search now".
    addReaderAccessibilityOn(*view, "SearchIcon", "");
    EXPECT_EQ(view->accessibilityLabel(), "Search");
    addReaderAccessibilityOn(*view, "SearchIcon", "now");
    EXPECT_EQ(view->accessibilityLabel(), "Search now");

    // Changing the accessibility language changes the table the next label comes from.
    AccessibilityManager::sharedObject().setAccessibilityLanguage("fr");
    addReaderAccessibilityOn(*view, "SearchIcon", "");
    EXPECT_EQ(view->accessibilityLabel(), "Rechercher");
    // An element that has no entry is labelled with its own name.
    addReaderAccessibilityOn(*view, "UnknownElement", "");
    EXPECT_EQ(view->accessibilityLabel(), "UnknownElement");
}

TEST(ShippedStringTablesTest, EveryLineParses)
{
    // Both shipped tables must parse without warnings and hold more than 40 entries, which catches
    // a file that parses to almost nothing.
    for (auto* table : { "Localizable", "ReaderLectoroAccessibility" }) {
        auto bytes = base::FileManager::defaultManager().readFile(std::string(LECTORO_RESOURCES_DIR "/en.lproj/") + table + ".strings");
        ASSERT_TRUE(bytes) << table;
        auto parsed = base::StringTable::parse(*bytes);
        EXPECT_TRUE(parsed.warnings().empty()) << table;
        EXPECT_GT(parsed.size(), 40u) << table;
    }
}

// Keys the screens look up by name. A key the table lacks would show as the raw key, so the
// ones that do not follow the upper-case convention (and are easy to miss) are listed here.
TEST(ShippedStringTablesTest, KeysTheScreensLookUp)
{
    // A missing file is parsed as empty text, so every key check below fails and names its key
    // instead of the test stopping early.
    auto shipped = [](const char* table) {
        auto bytes = base::FileManager::defaultManager().readFile(std::string(LECTORO_RESOURCES_DIR "/en.lproj/") + table + ".strings");
        return base::StringTable::parse(bytes.value_or(""));
    };
    auto localizable = shipped("Localizable");
    auto accessibility = shipped("ReaderLectoroAccessibility");
    // These keys must match exactly, including the two that contain spaces.
    const char* texts[] = { "OK", "FONT_FILE_MISSING", "INTERNET_UNAVAILABLE_MESSAGE", "YOUR_SESSION_HAS_EXPIRED",
        "PLEASE_SIGN_IN_AGAIN", "YES_ALERT_BUTTON", "NO_ALERT_BUTTON", "MIN_LEFT", "LOADING_DATA", "Back", "Content",
        "Contextual_notes", "Delete_Highlight", "Delete_note", "Do_you_wish_to_delete_highlight", "Do_you_wish_to_save_changes",
        "Enter_Note", "Filter_All", "Highlight_text_to_add_a_note_or_mark them_as_important", "Highlights_filter_by", "Me",
        "Resources", "Save_Changes", "Standards", "Table_of_Content", "Table_of_Resources",
        "Your_added_bookmarks_will_be_listed_here", "search_result_not_found", "ALL TEACHERS" };
    for (auto* key : texts)
        EXPECT_TRUE(localizable.entries().count(key)) << key;

    // Element names that the accessibility table must have an entry for.
    const char* elements[] = { "SearchIcon", "SearchTF", "SearchCancelButton", "NextSearchButton", "PreviousSearchButton",
        "OpenSearchResultButton", "CloseSearchResultButton", "MyDataHighlightsButton", "MyDataHighlightsCount",
        "MyDataNotesButton", "MyDataNotesCount", "MyDataFilterButton", "MyDataShareSettingButton", "MyDataNotificationButton",
        "MyDataDragUpButton", "MyDataFilterHighLightButton", "MyDataFilterNotesButton", "MyDataFilterContextualNotesButton",
        "MyDataFilterShareButton", "MyDataFilterOtherTextButton", "TOCContentButton", "TOCBookMarkButton", "TOCResourcesButton",
        "TOCStandardButton", "TOCELPSButton", "TOCTEKSButton", "TOCInternalResourcesButton", "TOCExternalResourcesButton",
        "TextAnnotationAlignment", "TextAnnotationTextColor", "TextAnnotationAddText", "TextAnnotationDelete",
        "TextAnnotationSave", "TextAnnotationKeyboard", "TextAnnotationPalleteColor", "TextAnnotationAlignmentAction",
        "ReaderShareSettingsCancelButton", "StudentListBackButton", "ChangeClassButton", "AnnotationSwitchOnStatus",
        "AnnotationSwitchOffStatus", "MediaBSleepButton", "MediaBNextButton", "MediaBPreviousButton", "MediaBPlayButton",
        "MediaBPauseButton" };
    for (auto* key : elements)
        EXPECT_TRUE(accessibility.entries().count(key)) << key;
}

// Entries are filled by replacing "%@" only: any other conversion, or a second argument,
// would be spoken as it stands.
TEST(ShippedStringTablesTest, FormatsTakeTheirOneArgument)
{
    auto bytes = base::FileManager::defaultManager().readFile(LECTORO_RESOURCES_DIR "/en.lproj/ReaderLectoroAccessibility.strings");
    ASSERT_TRUE(bytes);
    auto table = base::StringTable::parse(*bytes);
    for (auto& [key, value] : table.entries()) {
        // The search for a second "%@" starts two characters past the first. For "Selected %@ %@"
        // the first is at index 9 and the search from 11 finds the second. With no "%@" at all,
        // the search starts at 0 and finds nothing.
        auto first = value.find("%@");
        EXPECT_EQ(value.find("%@", first == std::string::npos ? 0 : first + 2), std::string::npos) << key;
        // After every "%@" is removed, any '%' that is left is some other conversion.
        std::string rest = base::replaceAll(value, "%@", "");
        EXPECT_EQ(rest.find('%'), std::string::npos) << key;
    }
    base::Bundle library(LECTORO_RESOURCES_DIR);
    // The formatted entry keeps its two leading spaces.
    EXPECT_EQ(base::format(library.localizedString("MY_DATA_COMMENTS"), "3"), "  Comments (3)");
}

} // namespace
} // namespace lectoro
