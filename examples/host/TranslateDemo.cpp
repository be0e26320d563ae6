/*
 * Runs the translation sheet on a given text, under a companion framework of its own built over an
 * in-process service and a temporary store named after the process id. It shows the text on a host
 * screen, presents the sheet in the theme read from ReaderTheme.json, and waits for the source
 * language to be detected. It then picks the target from the sheet's dropdown, at the row whose
 * code matches, and prints the detected language, the translation and its alignment. Before
 * returning it dismisses the sheet, resets the framework and removes the store.
 */
#include "TranslateDemo.h"
#include "DemoRegistry.h"
#include "DemoWait.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "platform/base/Bundle.h"
#include "LectoroSDKWithReader/readingaids/MVDropdownController.h"
#include "LectoroSDKWithReader/readingaids/MVTranslationController.h"
#include "companion/Framework.h"
#include "companion/service/InProcessService.h"
#include "platform/base/FileManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Environment.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace host {

namespace {

std::string nameOf(const std::shared_ptr<lectoro::MVGoogleTranslationLanguage>& language)
{
    // A null language prints "(none)"; a missing name or code becomes "?", as in "? (fr)".
    if (!language)
        return "(none)";
    return language->name.value_or("?") + " (" + language->code.value_or("?") + ")";
}

} // namespace

int runTranslateDemo(const std::string& text, const std::string& targetCode, std::ostream& out)
{
    // The process id in the folder name keeps two runs at once from sharing a store.
    auto storage
        = std::filesystem::temp_directory_path() / ("lectoro-translate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    auto service = companion::InProcessService::create();
    // The framework must be set before the sheet is made, since the translation manager below is
    // read from it.
    lectoro::setCompanionFramework(companion::makeFramework({ storage.string(), service }));
    // 4 is the failure code; only the success check below sets 0.
    int result = 4;
    {
        // The host's screen holds the passage the reader chose to translate.
        auto root = ui::ViewController::create();
        setDemoScreen(root, "Translate\n\n\u201C" + text + "\u201D");

        // The sheet in the reader's theme, as the reader opens it: its edge takes the theme's colour.
        auto theme = std::make_shared<lectoro::LXMVThemeVO>();
        auto themePath = base::Bundle::main().pathForResource("ReaderTheme", "json");
        if (!themePath)
            themePath = base::Bundle::library().pathForResource("ReaderTheme", "json");
        theme->updateThemeFromFileAtPath(themePath);
        auto sheet = lectoro::MVTranslationController::create(text, theme);
        root->presentViewController(sheet, false);
        auto manager = lectoro::companionFramework()->translationManager();
        // A detected language is fixed as the source: its button takes no more taps. A
        // detection that failed says so in an alert.
        (void)waitFor(out, "the detected language", [&] {
            // Either outcome ends the wait: the first language button disabled (a source was
            // detected) or an alert on the sheet (detection failed).
            return ((!sheet->languageButtons().empty() && !sheet->languageButtons()[0]->isUserInteractionEnabled())
                       || std::dynamic_pointer_cast<ui::AlertController>(sheet->presentedViewController()))
                && screenIsStill();
        });
        out << "text: " << text << "\n";
        // A text in no language the service knows is not translated: the sheet says so and
        // the demo ends there rather than reaching for a list behind the alert.
        const bool undetected = std::dynamic_pointer_cast<ui::AlertController>(sheet->presentedViewController()) != nullptr;
        out << "detected: "
            << (undetected ? "(none)" : nameOf(sheet->languageData() ? sheet->languageData()->from : nullptr)) << "\n";

        // With no manager the list is empty, so row stays -1 and the "no language" branch is
        // taken.
        auto languages = manager ? manager->supportedLanguages() : decltype(manager->supportedLanguages()) {};
        int row = -1;
        // The loop does not stop at a match, so the last language with that code wins.
        for (size_t index = 0; index < languages.size(); ++index) {
            if (languages[index]->code == targetCode)
                row = static_cast<int>(index);
        }
        if (undetected) {
            out << "not translated: the service could not tell the text's language\n";
        } else if (row < 0) {
            out << "no language \"" << targetCode << "\" among the " << languages.size()
                << " the service offers\n";
        } else {
            // The second language button opens the list of targets; the first holds the fixed
            // source.
            sheet->tapOnDropDown(*sheet->languageButtons()[1]);
            (void)waitFor(out, "the language list", [&] {
                auto shown = std::dynamic_pointer_cast<lectoro::MVDropdownController>(sheet->presentedViewController());
                return isPresentedAndShown(shown) && screenIsStill();
            });
            auto list
                = std::dynamic_pointer_cast<lectoro::MVDropdownController>(sheet->presentedViewController());
            if (list) {
                // Selects row `row` of section 0, the position of targetCode in
                // supportedLanguages.
                list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath(0, row));
                // The output text is captured before translating, so the wait can tell when it
                // changes.
                std::string before = sheet->textViews()[1]->text();
                // A text already in the target language is not translated again.
                if (targetCode != sheet->languageData()->from->code.value_or(""))
                    (void)waitFor(out, "the translation", [&] { return sheet->textViews()[1]->text() != before; });
                auto alignment = sheet->textViews()[1]->textAlignment();
                out << "target: " << nameOf(sheet->languageData()->to) << "\n";
                out << "translation: " << sheet->textViews()[1]->text() << "\n";
                out << "aligned: " << (alignment == base::TextAlignment::Right ? "right" : "left") << "\n";
                // Success is a changed output, or a target equal to the source, where no
                // translation is expected.
                if (sheet->textViews()[1]->text() != before
                    || targetCode == sheet->languageData()->from->code.value_or(""))
                    result = 0;
            }
        }
        // Any alert still on the sheet is printed, whichever branch ran.
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(sheet->presentedViewController()))
            out << "alert: " << alert->message().value_or("") << "\n";
        root->dismissViewControllerAnimated(false);
        (void)waitFor(out, "the sheet to go", screenIsStill);
        // The window's root is cleared so no screen holds the sheet once the framework is
        // released.
        ui::setKeyWindowRootViewController(nullptr);
    }
    // Background work ends before the framework is reset and the store is deleted under it.
    finishBackgroundWork();
    lectoro::setCompanionFramework(nullptr);
    std::error_code ignored;
    // The error_code overload leaves a failed removal unreported instead of throwing.
    std::filesystem::remove_all(storage, ignored);
    return result;
}

namespace {

// With the Own setup, main runs this before making any store or framework of its own, passing an
// empty storage path.
const bool translateDemoRegistered = registerDemo({ "--demo-translate", "TEXT",
    "[--to CODE]   (the translation sheet on TEXT)", Demo::Setup::Own,
    [](const DemoRequest& request) { return runTranslateDemo(request.value, request.language, request.out); } });

} // namespace

} // namespace host
