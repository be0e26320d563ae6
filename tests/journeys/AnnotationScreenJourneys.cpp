// The annotation screens on a phone and a tablet, each held upright and turned: the
// selection pop-up, the note editor (new, reopened, with its share/save pop-up), the text box
// with its bar, colours and alignment, the pen with its colour and thickness pop-overs and
// its delete confirmation, and the bookmark pop-over. Each screen is reached with a finger,
// pictured, must lay out without a conflicting constraint, and is used so that its effect
// shows where the user looks (the store, the page).

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"
#include "LayoutConflictLog.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/annotations/pen/LectoroPenToolThicknessPalleteViewController.h"
#include "LectoroSDKWithReader/annotations/pen/PenRoad.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationAlignmentActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationPalleteActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationRoad.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/chrome/LectoroPenToolColorPalleteViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PenColorSwatchItem.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkController.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "platform/base/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/AlertController.h"

#include <set>

namespace lectoro::journeys {
namespace {

// A device and how it is held while the screens open.
using AnnotationHolding = HeldDevice;

class AnnotationScreenJourney : public HostThemedJourney, public ::testing::WithParamInterface<AnnotationHolding> {
protected:
    // The page book opened on the device, held as the journey says.
    std::shared_ptr<ReaderViewController> openHeld()
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().orientation);
        return reader;
    }

    // Words 1 to 3 of the first page selected: the pop-up over them, in the window.
    std::shared_ptr<HighlightView> selectPassage(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        if (!renderer->selectWords(renderer->getActivePages().front().pageID, 1, 3))
            return nullptr;
        settle();
        auto popup = reader.highlightRoad().highlightView();
        if (!popup || !popup->window())
            return nullptr;
        return popup;
    }

    // The button over the pop-up's tool of that kind.
    static std::shared_ptr<ui::Button> toolButton(HighlightView& popup, HighlightItemType kind)
    {
        for (const auto& view : popup.horizontalStackForHighLightTools()->arrangedSubviews()) {
            auto item = std::dynamic_pointer_cast<HighLightToolView>(view);
            if (item && item->tag() == static_cast<int>(kind) && item->subviews().size() > 1)
                return std::dynamic_pointer_cast<ui::Button>(item->subviews().at(1));
        }
        return nullptr;
    }

    // Every item of the pop-up stands whole inside its panel, under a finger.
    static void expectItemsInsideThePanel(HighlightView& popup)
    {
        uitest::settleLayout();
        auto* window = ui::Environment::current().keyWindow().get();
        const ui::Rect panel = popup.contentView()->convertRectTo(popup.contentView()->bounds(), window);
        for (const auto& view : popup.horizontalStackForHighLightTools()->arrangedSubviews()) {
            const ui::Rect item = view->convertRectTo(view->bounds(), window);
            EXPECT_TRUE(panel.contains(item)) << "item " << view->accessibilityIdentifier() << " leaves the panel";
            EXPECT_GT(item.size.width, 0);
            if (view->isUserInteractionEnabled() && view->subviews().size() > 1) {
                EXPECT_TRUE(uitest::isTouchable(*view->subviews().at(1))) << view->accessibilityIdentifier();
            }
        }
    }

    // A touch beside an open pen palette closes it, as a press of no length.
    ::testing::AssertionResult closePaletteFromBeside()
    {
        const ui::Point beside { 100, 200 };
        auto* window = ui::Environment::current().keyWindow().get();
        auto outside = uitest::landAtWindowPoint(beside);
        if (!outside)
            return ::testing::AssertionFailure() << outside.obstacle;
        auto pressed = uitest::longPress(*outside.view, outside.view->convertPointFrom(beside, window));
        settle();
        return pressed;
    }

    // A stroke drawn with a finger across the middle of the first page on the pen canvas.
    ::testing::AssertionResult drawWithFinger(ReaderViewController& reader)
    {
        auto controller = reader.penRoad().penToolController();
        auto canvas = std::dynamic_pointer_cast<PenDrawingCanvas>(rendererOf(reader)->getPenDrawingCanvas());
        if (!controller || !canvas || canvas->canvasPages().empty())
            return ::testing::AssertionFailure() << "no pen canvas with a page";
        auto frame = canvas->canvasPages().front().frame;
        std::vector<ui::Point> points { { frame.midX() - 40, frame.midY() }, { frame.midX(), frame.midY() + 20 },
            { frame.midX() + 40, frame.midY() } };
        for (const auto& point : points) {
            auto landing = uitest::landOn(*canvas, point);
            if (!landing)
                return ::testing::AssertionFailure() << landing.obstacle;
        }
        controller->drawStroke(points);
        settle();
        return ::testing::AssertionSuccess();
    }

    std::vector<std::shared_ptr<SDKPentoolVO>> storedStrokes(ReaderViewController& reader)
    {
        auto page = rendererOf(reader)->getActivePages().front();
        return reader.context().dbManager->pentoolDrawingForPageID(std::to_string(page.pageID), page.displayNum,
            std::to_string(reader.bookID()), reader.user()->numericUserID());
    }

    // The page book with text boxes allowed by the host's settings.
    std::shared_ptr<ReaderViewController> openWithTextBoxes()
    {
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_settings->setIsTextAnnotationEnabled(true);
        writeHostThemeForTextBoxes();
        return openHeld();
    }

    // The box being edited has taken the keyboard: it comes up, and the bar rides on it.
    void raiseKeyboard()
    {
        const ui::Size screen = ui::Environment::current().screenSize();
        const double keyboard = GetParam().idiom == ui::UserInterfaceIdiom::Pad ? 300 : 216;
        ui::Environment::current().showKeyboard({ { 0, screen.height - keyboard }, { screen.width, keyboard } });
        settle();
    }

    // A new box from the bar's text-box item, taking the keyboard with the bar riding on it.
    std::shared_ptr<ui::TextView> startTextBox(ReaderViewController& reader, const std::string& step)
    {
        auto item = mainBarItem(reader, PlayerItemAddText);
        EXPECT_TRUE(item) << "a bar carries the text-box item";
        if (!item || !tapAndSettle(*item))
            return nullptr;
        raiseKeyboard();
        auto& road = reader.textAnnotationRoad();
        auto box = road.textAnnotationView();
        auto bar = road.textAnnotationPlayerBottomActionBarView();
        if (!box || !box->window() || !bar || !bar->window())
            return nullptr;
        EXPECT_TRUE(bar->backgroundColor()) << "the bar stands on its panel";
        picture(step);
        return box;
    }

    std::vector<std::shared_ptr<SDKTextAnnotationVO>> storedTextBoxes(ReaderViewController& reader,
        const RendererPage& page)
    {
        return reader.context().dbManager->textAnnotationVOForPageID(std::to_string(page.pageID), page.displayNum,
            std::to_string(reader.bookID()), reader.user()->numericUserID());
    }

    std::vector<std::shared_ptr<SDKHighlightVO>> storedNotes(ReaderViewController& reader)
    {
        return reader.context().dbManager->highlightBookID("1001", reader.user()->numericUserID());
    }

};

TEST_P(AnnotationScreenJourney, ThePopupLaysItsColoursAndToolsOnItsPanelAndAColourHighlights)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    auto popup = selectPassage(*reader);
    ASSERT_TRUE(popup) << "the pop-up shows over the selection";
    picture("selection-popup");
    EXPECT_TRUE(popup->contentView()->backgroundColor()) << "the pop-up stands on its panel";
    expectItemsInsideThePanel(*popup);
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();

    auto swatch = popup->horizontalStackForHighLightTools()->arrangedSubviews().front();
    ASSERT_TRUE(tapAndSettle(*swatch->subviews().at(1)));
    ASSERT_EQ(storedNotes(*reader).size(), 1u) << "the colour tapped highlights the words";
    EXPECT_FALSE(popup->window());
    expectReading(*reader);
}

TEST_P(AnnotationScreenJourney, TheNoteEditorWritesReopensAndOffersItsSaveAndClose)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    auto popup = selectPassage(*reader);
    ASSERT_TRUE(popup);
    auto note = toolButton(*popup, HighlightItemType::Note);
    ASSERT_TRUE(note);
    ASSERT_TRUE(tapAndSettle(*note));
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "the note editor is presented";
    picture("note-new");
    // Header glyphs are drawn in the icon face; the share button stays away with sharing off.
    for (const auto& button : { editor->deleteButton(), editor->moreButton() }) {
        EXPECT_EQ(button->titleLabel()->font().name(), MVLectoroFontManager::getFontName());
        EXPECT_TRUE(uitest::isTouchable(*button));
    }
    EXPECT_TRUE(editor->shareButton()->isHidden() || editor->shareButton()->frame().size.width > 0);
    // So is the comment bar's send arrow, which would read as a currency sign in a text face.
    EXPECT_EQ(editor->commentPostButtonView()->titleLabel()->font().name(), MVLectoroFontManager::getFontName());
    ASSERT_TRUE(uitest::landOn(*editor->noteTextView()));
    ASSERT_TRUE(editor->noteTextView()->insertText("Ask about the keeper"));
    settle();
    picture("note-written");
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    auto notes = storedNotes(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    EXPECT_FALSE(reader->presentedViewController());

    // The pop-up opened again on the noted words opens the note, its text kept.
    popup = selectPassage(*reader);
    ASSERT_TRUE(popup);
    note = toolButton(*popup, HighlightItemType::Note);
    ASSERT_TRUE(note);
    ASSERT_TRUE(tapAndSettle(*note));
    editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "the note opens again";
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper");
    picture("note-existing");

    // "More" unfolds the share/save pop-up; its close folds it again.
    ASSERT_TRUE(tapAndSettle(*editor->moreButton()));
    base::RunLoop::main().advanceBy(0.5);
    settle();
    ASSERT_TRUE(editor->popupView() && !editor->popupView()->isHidden());
    picture("note-save-close");
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    ASSERT_TRUE(tapAndSettle(*editor->popupCloseButton()));
    base::RunLoop::main().advanceBy(0.5);
    settle();
    EXPECT_TRUE(uitest::isTouchable(*editor->moreButton())) << "folded, the pop-up gives the more button back";
    ASSERT_TRUE(tapAndSettle(*editor->noteCancelButton()));
    EXPECT_EQ(storedNotes(*reader).size(), 1u);
}

TEST_P(AnnotationScreenJourney, TheTextBoxBarColoursAndAlignmentStandOnTheirPanels)
{
    auto reader = openWithTextBoxes();
    ASSERT_TRUE(reader);
    const auto page = rendererOf(*reader)->getActivePages().front();
    testing::LayoutConflictLog conflicts;
    auto box = startTextBox(*reader, "text-box-bar");
    ASSERT_TRUE(box);
    auto& road = reader->textAnnotationRoad();
    auto bar = road.textAnnotationPlayerBottomActionBarView();
    ASSERT_TRUE(uitest::landOn(*box));
    ASSERT_TRUE(box->insertText("Low tide"));

    ASSERT_TRUE(tapAndSettle(*bar->getTextAnnotationViewItemWithTag(PlayerItemTextColor)));
    auto colours = road.textAnnotationColorActionBarView();
    ASSERT_TRUE(colours && colours->window());
    picture("text-box-colours");
    // Ten swatches, each its own colour.
    std::set<std::string> backgrounds;
    for (int number = 1; number <= 10; ++number) {
        auto swatch = colours->itemWithTag(number);
        ASSERT_TRUE(swatch);
        auto tool = TextAnnotationPalleteActionView::swatchToolView(*swatch);
        ASSERT_TRUE(tool && tool->iconLabel()->backgroundColor());
        const auto colour = *tool->iconLabel()->backgroundColor();
        backgrounds.insert(std::to_string(colour.redComponent()) + "/" + std::to_string(colour.greenComponent()) + "/"
            + std::to_string(colour.blueComponent()));
        EXPECT_TRUE(uitest::isTouchable(*swatch)) << "swatch " << number;
    }
    EXPECT_EQ(backgrounds.size(), 10u) << "every swatch shows its own colour";
    // The swatch's own letter and circle are what the box then wears.
    auto seventh = TextAnnotationPalleteActionView::swatchToolView(*colours->itemWithTag(7));
    const ui::Color chosenBackground = *seventh->iconLabel()->backgroundColor();
    const ui::Color chosenText = seventh->iconLabel()->textColor();
    ASSERT_TRUE(tapAndSettle(*colours->itemWithTag(7)));
    EXPECT_EQ(box->backgroundColor(), chosenBackground);
    EXPECT_EQ(box->textColor(), chosenText);
    picture("text-box-coloured");

    ASSERT_TRUE(tapAndSettle(*bar->getTextAnnotationViewItemWithTag(PlayerItemTextAlignment)));
    auto alignment = road.textAnnotationAlignmentActionBarView();
    ASSERT_TRUE(alignment && alignment->window());
    picture("text-box-alignment");
    ASSERT_TRUE(tapAndSettle(*alignment->itemWithTag(3)));
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();

    ASSERT_TRUE(tapAndSettle(*bar->getTextAnnotationViewItemWithTag(PlayerItemTextExit)));
    ui::Environment::current().hideKeyboard();
    settle();
    auto stored = storedTextBoxes(*reader, page);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text, "Low tide");
    EXPECT_EQ(stored[0]->textAlignment, 2);
    EXPECT_EQ(stored[0]->textColor, "#" + UIColorExpanded::hexStringFromColor(chosenText));
    EXPECT_EQ(stored[0]->metaData["backgroundColor"].asString(), "#" + UIColorExpanded::hexStringFromColor(chosenBackground));
    expectReading(*reader);
}

TEST_P(AnnotationScreenJourney, AStoredTextBoxReopensWithItsTextAndIsDeletedAfterAsking)
{
    auto reader = openWithTextBoxes();
    ASSERT_TRUE(reader);
    const auto page = rendererOf(*reader)->getActivePages().front();
    testing::LayoutConflictLog conflicts;
    auto box = startTextBox(*reader, "text-box-new");
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->insertText("High water"));
    auto& road = reader->textAnnotationRoad();
    ASSERT_TRUE(tapAndSettle(*road.textAnnotationPlayerBottomActionBarView()->getTextAnnotationViewItemWithTag(
        PlayerItemTextExit)));
    ui::Environment::current().hideKeyboard();
    settle();
    auto stored = storedTextBoxes(*reader, page);
    ASSERT_EQ(stored.size(), 1u);
    picture("text-box-kept");

    // A tap on the box on its page opens it again, its text in place, with a delete item.
    rendererOf(*reader)->tapPoint(page.pageID, { stored[0]->rect.midX(), stored[0]->rect.midY() });
    settle();
    raiseKeyboard();
    auto reopened = road.textAnnotationView();
    ASSERT_TRUE(reopened && reopened->window()) << "the box opens for editing";
    EXPECT_EQ(reopened->text(), "High water");
    auto bar = road.textAnnotationPlayerBottomActionBarView();
    ASSERT_TRUE(bar && bar->window());
    auto remove = bar->getTextAnnotationViewItemWithTag(PlayerItemTextDelete);
    ASSERT_TRUE(remove) << "a kept box can be deleted";
    picture("text-box-reopened");

    // Delete asks first; "Cancel" keeps the box, "Delete" takes it off the page and out of the store.
    ASSERT_TRUE(tapAndSettle(*remove));
    ASSERT_TRUE(uitest::topmostAlert()) << "delete asks first";
    if (auto card = uitest::topmostAlert()->view()->viewWithAccessibilityIdentifier("alertCard");
        card && ui::Environment::current().isKeyboardShown()) {
        const ui::Rect shown = card->convertRectTo(card->bounds(), nullptr);
        EXPECT_FALSE(shown.intersects(ui::Environment::current().keyboardFrame()))
            << "the question stands above the keys";
    }
    picture("text-box-delete");
    ASSERT_TRUE(uitest::tapAction("Cancel"));
    settle();
    EXPECT_EQ(storedTextBoxes(*reader, page).size(), 1u);
    ASSERT_TRUE(tapAndSettle(*remove));
    ASSERT_TRUE(uitest::tapAction("Delete"));
    settle();
    EXPECT_TRUE(storedTextBoxes(*reader, page).empty());
    EXPECT_FALSE(road.textAnnotationView() && road.textAnnotationView()->window()) << "the box left the page";
    EXPECT_FALSE(ui::Environment::current().isKeyboardShown()) << "the keyboard goes with the box it served";
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    picture("text-box-deleted");
    expectReading(*reader);
}

TEST_P(AnnotationScreenJourney, AddTextKeepsTheBoxAndStartsAnotherWhichCloseDrops)
{
    auto reader = openWithTextBoxes();
    ASSERT_TRUE(reader);
    const auto page = rendererOf(*reader)->getActivePages().front();
    testing::LayoutConflictLog conflicts;
    auto first = startTextBox(*reader, "text-box-first");
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->insertText("Ebb"));
    auto& road = reader->textAnnotationRoad();

    // Add text keeps the box and opens a fresh one.
    ASSERT_TRUE(tapAndSettle(*road.textAnnotationPlayerBottomActionBarView()->getTextAnnotationViewItemWithTag(
        PlayerItemTextDone)));
    raiseKeyboard();
    auto stored = storedTextBoxes(*reader, page);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text, "Ebb");
    auto second = road.textAnnotationView();
    ASSERT_TRUE(second && second->window()) << "a new box opens";
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->text().empty());
    auto editing = rendererOf(*reader)->editingTextAnnotation();
    ASSERT_TRUE(editing);
    EXPECT_FALSE(editing->rect.intersects(stored[0]->rect)) << "the new box leaves the kept one readable";
    auto bar = road.textAnnotationPlayerBottomActionBarView();
    ASSERT_TRUE(bar && bar->window());
    EXPECT_TRUE(bar->getTextAnnotationViewItemWithTag(PlayerItemTextDelete)) << "the page now holds a kept box";
    // The empty box being typed into shows where the letters will go, above the keys.
    {
        auto* window = ui::Environment::current().keyWindow().get();
        const ui::Rect box = second->convertRectTo(second->bounds(), window);
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxY(), bar->convertRectTo(bar->bounds(), window).minY()) << "the new box stands above the bar";
        ASSERT_TRUE(second->superview());
        EXPECT_GT(second->superview()->layer()->borderWidth(), 0) << "the empty box is framed";
    }
    picture("text-box-second");

    // A phone's keyboard item takes the keyboard down and the bar with it to the bottom.
    if (auto keyboard = bar->getTextAnnotationViewItemWithTag(PlayerItemTextKeyboard)) {
        ASSERT_TRUE(tapAndSettle(*keyboard));
        EXPECT_FALSE(second->isFirstResponder()) << "the keyboard goes down";
        ui::Environment::current().hideKeyboard();
        settle();
        auto* window = ui::Environment::current().keyWindow().get();
        EXPECT_DOUBLE_EQ(bar->convertRectTo(bar->bounds(), window).maxY(), window->bounds().maxY());
        picture("text-box-keyboard-down");
        ASSERT_TRUE(tapAndSettle(*keyboard));
        EXPECT_TRUE(second->isFirstResponder()) << "the keyboard comes back";
        raiseKeyboard();
    }

    // Close drops the new box unsaved; the kept one stays.
    ASSERT_TRUE(uitest::landOn(*second));
    ASSERT_TRUE(second->insertText("Flood"));
    ASSERT_TRUE(tapAndSettle(*bar->getTextAnnotationViewItemWithTag(PlayerItemTextCancel)));
    ui::Environment::current().hideKeyboard();
    settle();
    stored = storedTextBoxes(*reader, page);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text, "Ebb");
    EXPECT_FALSE(road.textAnnotationPlayerBottomActionBarView());
    // The box the add item kept is what the page shows, drawn with its text.
    const auto drawn = rendererOf(*reader)->overlayForPage(page.pageID).textAnnotations;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->text, "Ebb");
    picture("text-box-added-kept");
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    expectReading(*reader);
}

TEST_P(AnnotationScreenJourney, ThePensColourAndThicknessPopoversAndItsDeleteConfirmationDoTheirWork)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemPenTool));
    auto bar = reader->context().penToolActionBarView;
    ASSERT_TRUE(bar && bar->window());
    picture("pen-bar");

    // A phone's bar has one colour item that opens the palette; a tablet's bar holds the
    // swatches themselves. The last colour is picked (on a phone, from the palette's second
    // row) and is the colour the next stroke is drawn in.
    std::optional<std::string> chosen;
    if (GetParam().idiom == ui::UserInterfaceIdiom::Phone) {
        auto colour = bar->itemWithTag(PlayerItemPenColor);
        ASSERT_TRUE(colour);
        ASSERT_TRUE(tapAndSettle(*colour));
        auto palette = reader->penRoad().penColorPallete();
        ASSERT_TRUE(palette && palette->view()->window());
        picture("pen-colours");
        for (const auto& row : { palette->penItemsBar(), palette->secondLinePenItemBar() }) {
            for (const auto& swatch : row->items())
                EXPECT_TRUE(uitest::isTouchable(*swatch));
        }
        ASSERT_FALSE(palette->secondLinePenItemBar()->items().empty()) << "the theme gives six colours";
        auto last = palette->secondLinePenItemBar()->items().back();
        ASSERT_TRUE(tapAndSettle(*last));
        chosen = last->metaData()[LectoroPenToolColorPalleteViewController::penColorMetaDataKey].asString();
        EXPECT_TRUE(reader->penRoad().penColorPallete()) << "the palette stays open after a pick";
        ASSERT_TRUE(closePaletteFromBeside());
    } else {
        std::shared_ptr<PlayerActionBarItem> last;
        for (const auto& item : bar->getTappableItems()) {
            if (item->tag() == PlayerItemPenColorSwatch)
                last = item;
        }
        ASSERT_TRUE(last) << "a tablet's bar carries its swatches";
        ASSERT_TRUE(tapAndSettle(*last));
        chosen = swatchColor(*last);
    }
    ASSERT_TRUE(chosen);

    ASSERT_TRUE(tapAndSettle(*bar->itemWithTag(PlayerItemPenThickness)));
    auto thickness = reader->penRoad().penToolThicknessPalleteViewController();
    ASSERT_TRUE(thickness && thickness->view()->window());
    picture("pen-thickness");
    ASSERT_TRUE(thickness->slider());
    EXPECT_TRUE(uitest::isTouchable(*thickness->slider())) << "the thickness slider shows on its pop-over";
    ASSERT_TRUE(closePaletteFromBeside());

    // Something drawn, delete asks first; "YES" clears the page's drawing from the store.
    ASSERT_TRUE(drawWithFinger(*reader));
    ASSERT_EQ(storedStrokes(*reader).size(), 1u);
    EXPECT_EQ(storedStrokes(*reader)[0]->penColor, *chosen);
    ASSERT_TRUE(tapAndSettle(*bar->itemWithTag(PlayerItemPenDeleteSelection)));
    ASSERT_TRUE(uitest::topmostAlert()) << "delete asks first";
    picture("pen-delete");
    ASSERT_TRUE(uitest::tapAction("YES"));
    settle();
    EXPECT_TRUE(storedStrokes(*reader).empty());
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    ASSERT_TRUE(tapAndSettle(*bar->itemWithTag(PlayerItemPenClose)));
    expectReading(*reader);
}

TEST_P(AnnotationScreenJourney, TheBookmarkPopoverNamesAndStoresThePage)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    const auto first = rendererOf(*reader)->getActivePages().front();
    auto icon = reader->bookmarkRoad().bookMarkViewForPage(first.pageID);
    ASSERT_TRUE(icon);
    // The icon stands in the top right corner of the page as it is now shown (a turned
    // tablet shows a spread of two narrower pages).
    auto page = icon->superview();
    ASSERT_TRUE(page);
    const ui::Rect corner = icon->frame();
    EXPECT_GE(corner.minX(), 0);
    EXPECT_LE(corner.maxX(), page->bounds().size.width);
    EXPECT_GT(corner.minX(), page->bounds().size.width / 2) << "the icon keeps to the page's right side";
    EXPECT_TRUE(uitest::isTouchable(*icon));
    ASSERT_TRUE(tapAndSettle(*icon));
    auto popover = reader->bookmarkRoad().bookMarkController();
    ASSERT_TRUE(popover && popover->view()->isInWindow());
    picture("bookmark");
    ASSERT_TRUE(uitest::type(*popover->textField(), "Harbour map"));
    popover->textField()->simulateReturn();
    if (GetParam().idiom == ui::UserInterfaceIdiom::Pad) {
        ASSERT_TRUE(uitest::tapOutsidePopover(popover));
    } else {
        // A phone shows a card over a backdrop: a tap on the backdrop below the card closes it.
        auto backdrop = reader->bookmarkRoad().backdrop();
        ASSERT_TRUE(backdrop);
        const ui::Rect area = backdrop->bounds();
        ASSERT_TRUE(uitest::tap(*backdrop, ui::Point { area.midX(), area.maxY() - 80 }));
    }
    settle();
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    auto marks = reader->context().dbManager->bookMarkBookID(std::to_string(reader->bookID()), reader->user()->numericUserID());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->title.str(), "Harbour map");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, AnnotationScreenJourney,
    everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
