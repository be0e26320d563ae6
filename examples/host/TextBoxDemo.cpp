/*
 * Runs a scripted text-box walkthrough on a book. It places a box on the first page shown, types
 * into it, taps items on its bar, and saves it. It then checks the stored record, turns away and
 * back to see the box drawn again, reopens the box, and deletes it through a confirmation.
 * runTextBoxDemo first points the main bundle at a written folder holding a small theme when the
 * app bundle has no ReaderTheme.json, and restores the previous bundle root afterwards. The result
 * is 0 on success, 3 when the book did not open, and 4 for any failed step.
 */
#include "TextBoxDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationAlignmentActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationPalleteActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationRoad.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/base/Bundle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TextView.h"

#include <filesystem>
#include <fstream>

namespace host {

namespace {

// The text-box colours come from the default theme only beside a host theme.
constexpr const char* textBoxDemoTheme
    = R"({"Text_Annotation": {"color_popup": {"color4": {"background": "#FDD835"}}}})";

// run performs its steps in a fixed order, each one relying on the box that earlier steps created
// and saved.
class TextBoxDemo {
public:
    TextBoxDemo(std::ostream& out, std::string bookPath)
        : m_out(out)
        , m_bookPath(std::move(bookPath))
    {
    }

    int run()
    {
        auto listener = std::make_shared<HostListener>(m_out);
        auto launcher = launchDemoBook(m_out, m_bookPath, listener);
        auto reader = launcher->reader();
        if (!reader || !reader->currentBook()) {
            m_out << "Text box demo: the book did not open\n";
            return 3;
        }
        // A reflowable page moves with the type size, so a box placed on it would lose its place:
        // the reader offers boxes on page books and fixed-layout EPUBs only.
        if (auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(reader->currentBook());
            epub && !epub->isFixedLayout()) {
            m_out << "Text box demo: text boxes are placed on page books and fixed-layout EPUBs; this "
                     "book is reflowable, so the reader offers none\n";
            // A reflowable book is not a failure: the demo only closes the book and returns 0 if
            // it closed.
            return closeReaderAndWait(*reader, *listener, m_out) ? 0 : fail("the book did not close");
        }
        auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
        if (!renderer || renderer->getActivePages().empty())
            return fail("no page on screen");
        // Text annotation is switched on in the user settings, when the launcher has a settings
        // model, before a box is started.
        if (launcher->userSettingsModel())
            launcher->userSettingsModel()->setIsTextAnnotationEnabled(true);
        // The first active page is both the box's page and the key used to read storage and the
        // overlay later.
        const int64_t page = renderer->getActivePages().front().pageID;
        auto& road = reader->textAnnotationRoad();

        // Starting a box must leave the renderer with a text view and the reader in
        // text-annotation mode; otherwise nothing can be typed.
        reader->annotations().actionForTextAnnotation();
        auto textView = renderer->textAnnotationTextView();
        if (!textView || reader->activeMode() != lectoro::ReaderActiveModeTextAnnotation)
            return fail("no box started editing");
        // The action bar is read only after the keyboard is up and the screen has settled.
        keyboard(true);
        auto bar = road.textAnnotationPlayerBottomActionBarView();
        if (!bar)
            return fail("no action bar above the keyboard");
        m_out << "Box placed on page " << page << "; bar with " << bar->numberOfItems() << " items\n";
        textView->insertText("Water boils at 100 degrees");
        // The alignment and colour bars are used only if they appeared, and their taps are not
        // checked; only the save tap decides failure.
        bar->tapItemWithTag(2);
        if (auto alignment = road.textAnnotationAlignmentActionBarView())
            alignment->tapItemWithTag(2);
        bar->tapItemWithTag(3);
        if (auto palette = road.textAnnotationColorActionBarView())
            palette->tapItemWithTag(4);
        if (!bar->tapItemWithTag(5))
            return fail("the save item did not take the tap");
        keyboard(false);

        // Exactly one stored box is required, so a box already stored on this page would also fail
        // the demo.
        auto stored = storedBoxes(*reader, page);
        if (stored.size() != 1)
            return fail("expected one stored box, found " + std::to_string(stored.size()));
        const auto& box = *stored.front();
        // A box with no background colour in its metadata prints "none".
        m_out << "Stored: \"" << box.text << "\", alignment " << box.textAlignment << ", text colour "
              << box.textColor << ", background "
              << box.metaData["backgroundColor"].asString().value_or("none") << '\n';

        // A swipe shows the page before it returns; the page's boxes are drawn as it loads.
        renderer->swipe(companion::RendererSwipe::Next);
        renderer->swipe(companion::RendererSwipe::Previous);
        (void)waitFor(m_out, "page " + std::to_string(page) + " again", [&] { return demoPageShown(*reader, page); });
        // The redrawn overlay must hold exactly one box whose text matches the stored one.
        auto drawn = renderer->overlayForPage(page).textAnnotations;
        if (drawn.size() != 1 || drawn.front()->text != box.text)
            return fail("the box is not drawn again on its page");
        m_out << "Page " << page << " shown again: box drawn again\n";

        // A tap at the middle of the stored rect reopens the box, e.g. a rect at x 100 with width
        // 200 gives midX 200.
        const auto centre = ui::Point(box.rect.midX(), box.rect.midY());
        renderer->tapPoint(page, centre);
        keyboard(true);
        bar = road.textAnnotationPlayerBottomActionBarView();
        if (!bar || !bar->tapItemWithTag(6))
            return fail("the stored box did not open with a delete item");
        // The confirmation is taken from the road and tapped only once it is presented and the
        // screen is still.
        auto confirmation = road.actionSheet();
        (void)waitFor(m_out, "the delete confirmation", [&] { return isPresentedAndShown(confirmation) && screenIsStill(); });
        if (!confirmation || !confirmation->tapActionWithTitle("Delete"))
            return fail("no delete confirmation");
        // The box is deleted once the confirmation has gone, and the keyboard goes with the box
        // it served: nothing is left to type into.
        (void)waitFor(m_out, "the delete confirmation to go", [&] {
            return !confirmation->presentingViewController() && !ui::Environment::current().isKeyboardShown()
                && screenIsStill();
        });
        // Both counts are printed; only the stored count decides the result.
        const size_t left = storedBoxes(*reader, page).size();
        m_out << "Deleted after \"" << confirmation->message().value_or("") << "\": " << left
              << " boxes stored, " << renderer->overlayForPage(page).textAnnotations.size() << " drawn\n";
        if (!closeReaderAndWait(*reader, *listener, m_out))
            return fail("the book did not close");
        return left == 0 ? 0 : fail("the box is still stored");
    }

private:
    // The keyboard frame is 300 tall at the bottom of the screen: with a screen height of 1024 its
    // top is at y 724.
    void keyboard(bool up)
    {
        auto& environment = ui::Environment::current();
        if (up)
            environment.showKeyboard(
                { { 0, environment.screenSize().height - 300 }, { environment.screenSize().width, 300 } });
        else
            environment.hideKeyboard();
        // The reader moves its views along with the keyboard.
        (void)waitFor(m_out, up ? "the keyboard to show" : "the keyboard to hide", screenIsStill);
    }

    // Looks up the page's boxes in the reader's database by page id, the first active page's
    // display number (empty when no page is active), the book id and the user's numeric id.
    static std::vector<std::shared_ptr<lectoro::SDKTextAnnotationVO>> storedBoxes(
        lectoro::ReaderViewController& reader, int64_t page)
    {
        const auto pages = reader.rendererView()->getActivePages();
        const std::string display = pages.empty() ? std::string() : pages.front().displayNum;
        return reader.context().dbManager->textAnnotationVOForPageID(
            std::to_string(page), display, std::to_string(reader.bookID()), reader.user()->numericUserID());
    }

    // Prints the reason and returns 4, the code for a failed step.
    int fail(const std::string& why)
    {
        m_out << "Text box demo failed: " << why << '\n';
        return 4;
    }

    std::ostream& m_out;
    std::string m_bookPath;
};

} // namespace

int runTextBoxDemo(std::ostream& out, const std::string& bookPath, const std::string& storageRoot)
{
    // The current root is saved first so it can be put back once the demo ends.
    const std::string previousMain = base::Bundle::main().rootPath();
    const bool themed = base::Bundle::main().pathForResource("ReaderTheme", "json").has_value();
    if (!themed) {
        // If the folder cannot be written, the main bundle stays as it was and the demo runs
        // unthemed.
        if (auto folder = writeDemoHostBundle(storageRoot, "demo-textbox-bundle", textBoxDemoTheme))
            base::Bundle::setMainBundlePath(*folder);
    }
    const int status = TextBoxDemo(out, bookPath).run();
    // The restore happens whenever no theme was found, including when no bundle was written; the
    // root is then set back to its own value.
    if (!themed)
        base::Bundle::setMainBundlePath(previousMain);
    return status;
}

namespace {

// Takes no value. The storage path is where the temporary bundle folder is written.
const bool textBoxDemoRegistered = registerDemo({ "--demo-textbox", "",
    "[--book PATH]   (a text box typed, coloured, saved, drawn again, deleted)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runTextBoxDemo(request.out, request.bookPath, request.storagePath); } });

} // namespace

} // namespace host
