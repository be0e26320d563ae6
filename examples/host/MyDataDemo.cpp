/*
 * Opens a page book with reachability forced online, writes three highlights (one with a note)
 * straight into the book's database at the UTF-16 offsets their words have in the renderer's text
 * layer, and redraws the pages on screen. It then opens My Data, prints both tabs, taps the last
 * row and checks that the reader lands on the second page with the highlight drawn. After that it
 * stores a demo class and ticks a student in the share settings. The reachability factory and
 * internet reachability are installed before the launch and cleared after the reader is
 * uninitialized. Exit status: 1 means no usable book or missing words, 3 means My Data or the jump
 * failed, and 5 means sharing or closing failed.
 */
#include "MyDataDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/Reachability.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/base/Json.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace host {

namespace {

// The folios on screen: one page, or the two of a spread on a tablet held turned.
std::vector<std::string> myDataDemoFolios(const lectoro::ReaderViewController& reader)
{
    // With no renderer the list is empty, which myDataDemoPage prints as "(no page)".
    auto renderer = reader.rendererView();
    std::vector<std::string> folios;
    for (const auto& page : renderer ? renderer->getActivePages() : std::vector<lectoro::RendererPage> {})
        folios.push_back(page.displayNum);
    return folios;
}

std::string myDataDemoPage(const std::vector<std::string>& folios)
{
    if (folios.empty())
        return "(no page)";
    // {"3"} gives "folio 3", and {"4","5"} gives "folios 4, 5".
    return (folios.size() == 1 ? "folio " : "folios ") + base::join(folios, ", ");
}

void printMyDataRows(std::ostream& out, lectoro::LXMyDataViewController& panel)
{
    auto& table = *panel.tableView();
    // The panel and then the table are laid out so the rows are counted and built from the current
    // data; only section 0 is read.
    panel.view()->layoutIfNeeded();
    table.layoutIfNeeded();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
        auto cell = table.cellForRowAtIndexPath({ 0, row });
        // Highlight and note cells use different labels, and both print as chapter | date | text;
        // cells of any other type are skipped.
        if (auto highlight = std::dynamic_pointer_cast<lectoro::LXMyDataHighlightCell>(cell))
            out << "  " << highlight->chapterTitleLabel()->text() << " | " << highlight->dateLabel()->text()
                << " | " << highlight->noteTextLabel()->text() << '\n';
        else if (auto note = std::dynamic_pointer_cast<lectoro::LXMyDataNoteCell>(cell))
            out << "  " << note->chapterNameLabel()->text() << " | " << note->dateLabel()->text() << " | "
                << note->noteTextLabel()->text() << '\n';
    }
}

// The demo's device is always online: the in-process service is its network.
class MyDataDemoOnline final : public lectoro::ReachabilitySource {
public:
    // Always reports Reachable, and start succeeds without keeping its callback, so no change is
    // ever announced.
    std::optional<uint32_t> flags() override { return lectoro::ReachabilityFlags::Reachable; }
    bool start(std::function<void()>) override { return true; }
    void stop() override { }
};

// Opens the class share settings from My Data's side, ticks the first student's share
// box and saves; prints what reached the store.
bool runShareSettingsStep(std::ostream& out, lectoro::ReaderViewController& reader)
{
    // The demo user's class, as a sync would have stored it.
    auto& context = reader.context();
    // The cast yields null for any other store type, which ends the step as a failure.
    auto store = std::dynamic_pointer_cast<companion::SqliteDatabaseManager>(context.dbManager.store());
    // A class with sharing enabled for teachers and students, holding one teacher and one learner.
    auto demoClass = lectoro::SDKBookClassInfoVO::fromDictionary(base::Value::Dictionary {
        { "classId", "demo-class" },
        { "classTitle", "Demo class" },
        { "shareHighlightConfiguration",
            base::Value::Dictionary {
                { "isSharingEnable", true }, { "isTeacherSharingEnable", true }, { "isStudentSharingEnable", true } } },
        { "teachers", base::Value::List { demoClassMember(9000000001, "Tess", "Teach") } },
        { "learners", base::Value::List { demoClassMember(6000000002, "Ben", "Ostrowe") } },
    });
    if (!store || !demoClass
        || !store->saveBookClassInfo(std::to_string(context.bookID), context.user->numericUserID(), { demoClass }).ok()) {
        out << "Could not store the demo class\n";
        return false;
    }
    reader.myData().didTapOnShareSettings();
    (void)waitFor(out, "the share settings", [&] { return isShown(reader.noteRoad().shareSettingsController()) && screenIsStill(); });
    auto dialog = reader.noteRoad().shareSettingsController();
    if (!dialog || !dialog->isViewLoaded()) {
        out << "Share settings did not open\n";
        return false;
    }
    auto& table = *dialog->shareUserListTable();
    table.layoutIfNeeded();
    std::shared_ptr<lectoro::LXShareSettingsCell> student;
    // Both loops stop at the first cell whose share button is visible, and that cell is taken as
    // the student.
    for (int section = 0; section < table.numberOfSections() && !student; ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section) && !student; ++row) {
            auto cell = std::dynamic_pointer_cast<lectoro::LXShareSettingsCell>(
                table.cellForRowAtIndexPath({ section, row }));
            if (cell && !cell->shareButton()->isHidden())
                student = cell;
        }
    }
    if (!student) {
        // Prints the class and section counts to show why no student was found.
        out << "Share settings list no student (" << dialog->classes().size() << " classes, " << table.numberOfSections() << " sections)\n";
        return false;
    }
    out << "Share settings: ticked " << student->shareUserNameLabel()->text() << '\n';
    // Ticks the box, then Done, which is expected to write the share lists to the store.
    student->shareButtonTapped();
    dialog->doneButtonTapped();
    auto storedClasses = [&] {
        return context.dbManager->bookClassInfoArrayForBookID(std::to_string(context.bookID), context.user->numericUserID());
    };
    auto saved = [&] {
        auto classes = storedClasses();
        // Only a non-empty list in the first stored class's shareList counts as saved; a value
        // that is not a list gives null.
        const auto* shared = classes.empty() ? nullptr : classes[0]->shareList.asList();
        return shared && !shared->empty();
    };
    (void)waitFor(out, "the share lists in the store and the settings gone", [&] { return saved() && screenIsStill(); });
    // The wait's result is ignored, so the classes are read again; this returns false only when
    // none are stored and prints whatever lists are there.
    auto classes = storedClasses();
    if (classes.empty())
        return false;
    out << "Share settings saved: share " << base::toJson(classes[0]->shareList) << ", receive "
        << base::toJson(classes[0]->receiveList) << '\n';
    return true;
}

} // namespace

int runMyDataDemo(std::ostream& out, const std::string& bookPath)
{
    // Listener callbacks collect here and are never printed.
    std::ostringstream callbacks;
    auto listener = std::make_shared<HostListener>(callbacks);
    // The factory ignores target and host and always hands out the online source; it must be set
    // before reachabilityForInternetConnection is called.
    lectoro::Reachability::setSourceFactory([](lectoro::ReachabilitySource::Target, const std::string&) {
        return std::make_shared<MyDataDemoOnline>();
    });
    lectoro::LectoroNetworkManager::getInstance().setInternetReachability(
        lectoro::Reachability::reachabilityForInternetConnection());
    auto launcher = launchDemoBook(out, bookPath, listener);
    auto reader = launcher->reader();
    auto book = reader ? std::dynamic_pointer_cast<lectoro::PXBookVO>(reader->currentBook()) : nullptr;
    // At least two pages are needed because the entries use pages 0 and 1 and the jump expects
    // pageList[1].
    if (!book || book->pageList.size() < 2 || !reader->context().dbManager) {
        out << "Could not open a page book\n";
        if (launcher)
            launcher->uninitializeReader();
        return 1;
    }
    auto settings = reader->userSettingsModel();
    settings->setIsHighLightEnabled(true);
    settings->setIsStickyNotesEnabled(true);
    settings->setIsContextualNoteEnabled(true);

    auto& context = reader->context();
    std::string bookID = std::to_string(context.bookID);
    int64_t userID = context.user->numericUserID();
    // page indexes book->pageList; an empty note means a plain highlight.
    struct Entry {
        const char* text;
        const char* note;
        const char* colour;
        size_t page;
    };
    // Words the pages hold (the sample book's first two pages), so the highlight My Data leads
    // to is drawn where it goes.
    const Entry entries[] = { { "journey of water", "", "#FFFF00", 0 }, { "one drop of water", "", "#00FF00", 1 },
        { "Clouds and Rain", "ask about rain", "#FFFF00", 1 } };
    // A null renderer gives no layout, so the loop exits below before renderer is dereferenced.
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    int index = 0;
    for (const auto& entry : entries) {
        auto record = std::make_shared<lectoro::SDKHighlightVO>();
        const auto& page = *book->pageList[entry.page];
        // Where the words lie in the page's text layer, in the UTF-16 offsets a highlight keeps.
        const auto* layout = renderer ? renderer->textLayoutForPage(page.pageID) : nullptr;
        // find gives a byte offset into the UTF-8 text, converted to UTF-16 below.
        size_t at = layout ? layout->text().find(entry.text) : std::string::npos;
        if (at == std::string::npos) {
            out << "Page " << page.pageID << " does not hold \"" << entry.text << "\"\n";
            launcher->uninitializeReader();
            return 1;
        }
        // The local IDs run demo-1 to demo-3.
        record->localID = "demo-" + std::to_string(++index);
        record->text = entry.text;
        // If the text before the words is "Ünd " (five bytes), startIndex is 4; endIndex then adds
        // the words' own length, 16 for "journey of water".
        record->startIndex = static_cast<int64_t>(base::utf16Length(std::string_view(layout->text()).substr(0, at)));
        record->endIndex = record->startIndex + static_cast<int64_t>(base::utf16Length(entry.text));
        record->noteText = entry.note;
        // A note's icon stands just after its words, where the reader puts one it makes (in
        // the page view's points; every page of the book is shown at page i's scale).
        auto rects = renderer->rectsForTextOnPage(page.pageID, record->startIndex, record->endIndex);
        // The rects are scaled by the first active page's view and size.
        auto shownView = renderer->pageView(renderer->getActivePages().front().pageID);
        const ui::Size shownPage = renderer->pageSize(renderer->getActivePages().front().pageID);
        // Only entries with a note get a noteRect, and a zero page size skips the scaling instead
        // of dividing by it.
        if (*entry.note && !rects.empty() && shownView && shownPage.width > 0 && shownPage.height > 0) {
            const double scaleX = shownView->bounds().size.width / shownPage.width;
            const double scaleY = shownView->bounds().size.height / shownPage.height;
            const ui::Rect& last = rects.back();
            // With last.maxX() 100 and scaleX 1.5, the 30 by 30 icon starts at x 154.
            record->noteRect = { { last.maxX() * scaleX + 4, last.origin.y * scaleY }, { 30, 30 } };
        }
        record->backgroundColor = entry.colour;
        record->pageIdentifier = std::to_string(page.pageID);
        record->displayNum = page.displayNum;
        auto chapter = book->getChapterForPageID(record->pageIdentifier);
        // Falls back to the book title when the page has no chapter.
        record->chapterName = chapter ? chapter->title : book->title;
        record->createdDate = lectoro::currentUGCDateString();
        context.dbManager->saveHighlight(record, bookID, userID);
    }
    // Records written beside the reader, as a sync brings them: the pages on screen draw them
    // now, not only once turned to (on a spread both pages stay on screen).
    reader->annotations().relaodPageUGCForActivePages();

    reader->didTapOnMyDataButton();
    (void)waitFor(out, "My Data", [&] {
        return reader->myData().myDataViewController() && isPresentedAndShown(reader->presentedViewController())
            && screenIsStill();
    });
    auto panel = reader->myData().myDataViewController();
    if (!panel) {
        out << "My Data did not open\n";
        launcher->uninitializeReader();
        return 3;
    }
    out << "My Data: " << panel->highlightCountLbl()->text() << " highlights, "
        << panel->noteCountLbl()->text() << " notes\n";
    out << "Highlights:\n";
    printMyDataRows(out, *panel);
    // A tab lists its rows once its reload has run.
    panel->segmentbuttonAction(*panel->notesButton());
    (void)waitFor(out, "the notes tab", screenIsStill);
    out << "Notes:\n";
    printMyDataRows(out, *panel);
    panel->segmentbuttonAction(*panel->highlightButton());
    (void)waitFor(out, "the highlights tab", screenIsStill);

    // Stays 3 unless the tapped row lands the reader on the highlight's page.
    int status = 3;
    auto& table = *panel->tableView();
    // An empty table gives -1 and skips the tap.
    int last = table.numberOfRowsInSection(0) - 1;
    if (last >= 0 && table.simulateTapOnRow({ 0, last })) {
        // The panel closes and the reader turns to the highlight's page, where it is drawn.
        // On a spread it is the right page, the first on screen being the one before it.
        const int64_t highlightPage = book->pageList[1]->pageID;
        const std::string highlightFolio = book->pageList[1]->displayNum;
        auto highlightOnScreen = [&] {
            auto folios = myDataDemoFolios(*reader);
            return std::find(folios.begin(), folios.end(), highlightFolio) != folios.end();
        };
        (void)waitFor(out, "My Data to close on the highlight's page", [&] {
            // The wait also requires the renderer's overlay for that page to hold highlights, so
            // the drawn highlight is in place before the page is printed.
            return !reader->presentedViewController() && demoPageSettled(*reader, highlightPage) && renderer
                && !renderer->overlayForPage(highlightPage).highlights.empty();
        });
        bool closed = !reader->presentedViewController();
        out << "Tapped the last highlight. Panel closed: " << (closed ? "yes" : "no") << "; now at "
            << myDataDemoPage(myDataDemoFolios(*reader)) << '\n';
        // Searching every folio on screen lets a spread pass when the highlight's page is its
        // right side.
        if (closed && highlightOnScreen())
            status = 0;
    }
    // Sharing runs only after the jump succeeded.
    if (status == 0 && !runShareSettingsStep(out, *reader))
        status = 5;
    // A failed close only changes a 0 status, so an earlier code is kept.
    if (!closeReaderAndWait(*reader, *listener, out) && status == 0)
        status = 5;
    launcher->uninitializeReader();
    // The hooks are cleared after the reader is uninitialized.
    lectoro::LectoroNetworkManager::getInstance().setInternetReachability(nullptr);
    lectoro::Reachability::setSourceFactory(nullptr);
    return status;
}

namespace {

// The constant runs registerDemo during static initialization.
const bool myDataDemoRegistered = registerDemo({ "--demo-mydata", "",
    "[--book PATH]   (lists stored highlights and notes in My Data, opens one)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runMyDataDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
