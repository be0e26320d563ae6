// The reading aids through the launcher, on a phone and a tablet held upright and turned:
// words selected on the sample page book are translated (the sheet, its language list, a
// new target language, closed with a tap beside it) and opened in the immersive reader
// (its page played, closed from the page).

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/readingaids/ImmersiveReaderViewController.h"
#include "LectoroSDKWithReader/readingaids/MVDropdownController.h"
#include "LectoroSDKWithReader/readingaids/MVTranslationController.h"
#include "LectoroSDKWithReader/readingaids/ReaderReadingAids.h"
#include "platform/testing/ScriptedWebPage.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"

#include <nlohmann/json.hpp>

namespace lectoro::journeys {
namespace {

class ReadingAidJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityWithSource(
            std::make_shared<testing::JourneyNetwork>(std::make_shared<bool>(true))));
        // The host offers both aids on the highlight pop-up, before the reader first appears.
        m_afterLaunch = [this] {
            if (auto reader = m_launcher->reader()) {
                reader->setIsGoogleTranslateEnabled(true);
                reader->setIsImmeresiveReaderEnabled(true);
                reader->setImmersiveReaderBaseURLString("https://immersive");
                reader->setGoogleAPIKey("key-1");
            }
            uitest::showInWindow(m_launcher);
        };
    }
    bool showsLauncherAtSetUp() const override { return false; }
    void TearDown() override
    {
        uitest::ScriptedWebPage::unplug();
        Journey::TearDown();
        // The network as a fresh process finds it, so the next test does not start offline.
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityForInternetConnection());
    }

    // The page book on the page with the words, on the device held as the test says.
    std::shared_ptr<ReaderViewController> openHeld()
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        turnDevice(m_launcher, GetParam().orientation);
        rendererOf(*reader)->navigateToPageNumber("103");
        settle();
        return reader;
    }

    // The words selected as a long press would, and the pop-up's tool of that kind.
    std::shared_ptr<ui::Button> selectAndFindTool(
        ReaderViewController& reader, HighlightItemType kind, const std::string& words = "drops of water")
    {
        auto renderer = rendererOf(reader);
        bool selected = false;
        for (const auto& page : renderer->getActivePages())
            selected = selected || renderer->selectText(page.pageID, words);
        settle();
        auto popup = reader.highlightRoad().highlightView();
        if (!selected || !popup || !popup->window())
            return nullptr;
        picture("selected");
        const auto tools = popup->horizontalStackForHighLightTools();
        for (const auto& item : tools ? tools->arrangedSubviews() : std::vector<std::shared_ptr<ui::View>> {}) {
            auto tool = std::dynamic_pointer_cast<HighLightToolView>(item);
            if (tool && tool->tag() == static_cast<int>(kind) && tool->subviews().size() > 1)
                return std::dynamic_pointer_cast<ui::Button>(tool->subviews().at(1));
        }
        return nullptr;
    }

    // The words selected and the pop-up's translation tool tapped.
    std::shared_ptr<ReaderViewController> openAndTranslate(const std::string& words)
    {
        auto reader = openHeld();
        auto translate = reader ? selectAndFindTool(*reader, HighlightItemType::Translation, words) : nullptr;
        EXPECT_TRUE(translate) << "the pop-up offers no translation";
        if (!translate || !tapAndSettle(*translate))
            return nullptr;
        return reader;
    }
};

TEST_P(ReadingAidJourney, SelectedWordsAreTranslatedIntoAPickedLanguage)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto translate = selectAndFindTool(*reader, HighlightItemType::Translation);
    ASSERT_TRUE(translate) << "the pop-up offers translation";
    ASSERT_TRUE(tapAndSettle(*translate));
    auto sheet = presentedScreen<MVTranslationController>(*reader);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->textViews().size(), 2u);
    EXPECT_EQ(sheet->textViews()[0]->text(), "drops of water");
    EXPECT_EQ(sheet->languageData()->from->code, "en");
    picture("translation");
    // The speakers show on the white card whatever the host's theme holds.
    for (const auto& speaker : sheet->speakerButtons())
        EXPECT_EQ(speaker->titleColorForState(ui::ControlState::Normal), ui::Color::black());

    // The target's language button opens the list; French translates the target box.
    ASSERT_TRUE(tapAndSettle(*sheet->languageButtons()[1]));
    auto list = std::dynamic_pointer_cast<MVDropdownController>(sheet->presentedViewController());
    ASSERT_TRUE(list && list->viewIfLoaded() && list->viewIfLoaded()->window());
    picture("languages");
    ASSERT_TRUE(uitest::tapRow(*list->tableView(), ui::IndexPath(0, 1)));
    settle();
    EXPECT_EQ(sheet->textViews()[1]->text(), "drops of eau");
    picture("translated");

    // A tap beside the sheet closes it; a sheet that fills the screen closes with its back button.
    if (sheet->isFullScreen()) {
        auto back = viewNamed(*sheet->navBar(), "backButton");
        ASSERT_TRUE(back);
        ASSERT_TRUE(tapAndSettle(*back));
    } else {
        auto beside = viewNamed(*sheet->view(), "backgroundDismissButton");
        ASSERT_TRUE(beside);
        ASSERT_TRUE(tapAndSettle(*beside, ui::Point { 8, 8 }));
    }
    EXPECT_FALSE(reader->readingAids().isTranslationOpen());
    picture("closed");
    expectReading(*reader);
}

// A word put into Arabic is set against its box's right edge, as Arabic is written; the
// target's speaker is marked while it reads the translation aloud.
TEST_P(ReadingAidJourney, AWordPutIntoArabicStandsFromTheRightAndIsReadAloud)
{
    auto reader = openAndTranslate("water");
    ASSERT_TRUE(reader);
    auto sheet = presentedScreen<MVTranslationController>(*reader);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tapAndSettle(*sheet->languageButtons()[1]));
    auto list = std::dynamic_pointer_cast<MVDropdownController>(sheet->presentedViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 4))->textLabel()->text(), "Arabic");
    ASSERT_TRUE(uitest::tapRow(*list->tableView(), ui::IndexPath(0, 4)));
    settle();
    EXPECT_EQ(sheet->textViews()[1]->text(), "\u0645\u0627\u0621");
    EXPECT_EQ(sheet->textViews()[1]->textAlignment(), base::TextAlignment::Right);
    picture("translated-arabic");

    // Pictured while the speech is under way, before the reading finishes.
    auto speaker = sheet->speakerButtons().at(1);
    ASSERT_TRUE(uitest::tap(*speaker));
    EXPECT_TRUE(speaker->isSelected()) << "the speaker is not marked as speaking";
    picture("speaking");
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    EXPECT_FALSE(speaker->isSelected()) << "the speaker stays marked after the reading";
}

// Words of no language the service knows are told as undetected over the sheet.
TEST_P(ReadingAidJourney, WordsOfNoKnownLanguageAreToldUndetected)
{
    auto reader = openAndTranslate("Warm air lifts");
    ASSERT_TRUE(reader);
    // The alert stands over the sheet.
    auto sheet = std::dynamic_pointer_cast<MVTranslationController>(reader->presentedViewController());
    ASSERT_TRUE(sheet);
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the undetected language was not told";
    EXPECT_EQ(alert->message().value_or(alert->alertTitle().value_or("")), localized("UNABLE_TO_DETECT_LANGUAGE"));
    picture("language-undetected");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
}

// The web view here runs no scripts (the page's own script is driven in a browser by the
// immersive page test): this does what the page's launch function does to its document,
// the title and each chunk written into their places, so the picture shows the words.
void showLaunchedWords(uitest::ScriptedWebPage& page, const std::string& script)
{
    auto view = page.webView();
    auto open = script.find('(');
    auto close = script.rfind(')');
    if (!view || !view->document() || open == std::string::npos || close == std::string::npos || close <= open)
        return;
    auto message = nlohmann::json::parse(script.substr(open + 1, close - open - 1), nullptr, false);
    if (message.is_discarded() || !message.contains("content"))
        return;
    auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
            }
        }
        return out;
    };
    const auto& content = message["content"];
    std::string chunks;
    for (const auto& chunk : content.value("chunks", nlohmann::json::array()))
        chunks += "<p class=\"chunk\">" + escaped(chunk.value("content", "")) + "</p>";
    std::string html = view->document()->html;
    auto fill = [&html](const std::string& emptyElement, const std::string& inner) {
        auto at = html.find(emptyElement);
        if (at != std::string::npos)
            html.insert(at + emptyElement.find("></") + 1, inner);
    };
    fill("<h1 id=\"title\"></h1>", escaped(content.value("title", "")));
    fill("<div id=\"chunks\"></div>", chunks);
    view->replaceDocumentHTML(std::move(html));
}

TEST_P(ReadingAidJourney, SelectedWordsOpenInTheImmersiveReaderUntilItsPageExits)
{
    auto page = uitest::ScriptedWebPage::create();
    page->onScript("launchImmersiveReader(", [&page](const std::string& script) -> base::Result<base::Value> {
        showLaunchedWords(*page, script);
        return base::Value();
    });
    page->plugIntoEveryWebView();
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto immersive = selectAndFindTool(*reader, HighlightItemType::ImmersiveReader);
    ASSERT_TRUE(immersive) << "the pop-up offers the immersive reader";
    ASSERT_TRUE(tapAndSettle(*immersive));
    auto screen = presentedScreen<ImmersiveReaderViewController>(*reader);
    ASSERT_TRUE(screen);
    ASSERT_EQ(page->evaluatedScripts().size(), 1u);
    EXPECT_NE(page->evaluatedScripts()[0].find("drops of water"), std::string::npos);
    picture("immersive-reader");

    page->post("onExit", base::Value());
    settle();
    EXPECT_FALSE(reader->presentedViewController());
    picture("closed");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadingAidJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
