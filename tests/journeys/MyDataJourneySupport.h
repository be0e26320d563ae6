#pragma once

// My Data's journeys' device, reader and finger work: the page book opened with every kind
// of record, sharing in a class and printing on; My Data, its filter and its share settings
// opened with a finger; and what a person expects of their rows and panels.

#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"
#include "reader/ReaderJourneySupport.h"
#include "LayoutConflictLog.h"

#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/Reachability.h"
#include "LectoroSDKWithReader/mydata/FilterRules.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/mydata/FilterCollectionCell.h"
#include "LectoroSDKWithReader/mydata/FilterViewController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataPrintOptionsController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsCell.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"
#include "LectoroSDKWithReader/mydata/MyDataCells.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Bundle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <functional>
#include <regex>

namespace lectoro::journeys {

using MyDataHolding = HeldDevice;

inline constexpr int64_t myDataClassmateID = 6000000002;

// Shown to a person: in the window, not hidden, with some of it on screen.
inline bool shownOnMyData(ui::View& view)
{
    for (const ui::View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() <= 0)
            return false;
    return view.window() && !uitest::visibleRectInWindow(view).isEmpty();
}

// A phone shows the received notes on a screen of their own, pushed over My Data: that
// screen left with its back button, the reader let settle with the journey's `settle`
// (nothing to do where My Data shows them itself).
inline ::testing::AssertionResult leaveReceivedNotesScreen(LXMyDataViewController& myData, void (*settle)())
{
    auto stack = myData.navigationController();
    if (!stack)
        return ::testing::AssertionSuccess();
    auto shown = std::dynamic_pointer_cast<LXMyDataViewController>(stack->topViewController());
    if (!shown || shown.get() == &myData)
        return ::testing::AssertionSuccess();
    auto tapped = uitest::tap(*shown->backButtonIcon());
    settle();
    if (!tapped)
        return tapped;
    base::RunLoop::main().advanceBy(1);
    settle();
    return ::testing::AssertionSuccess();
}

class MyDataJourney : public HostThemedJourney, public ::testing::WithParamInterface<MyDataHolding> {
protected:

    bool pad() const { return GetParam().idiom == ui::UserInterfaceIdiom::Pad; }

    // A phone's filter card: its heading and choices stand on the card's colour, whole, and
    // beside it My Data shows dimmed, so a tap there plainly leaves the card.
    static void expectPhoneCardOverDimmedList(FilterViewController& filter)
    {
        const ui::Rect card = uitest::visibleRectInWindow(*filter.viewContainer());
        auto pixels = windowPixelsAt({ { card.minX() + 3, card.minY() + 3 }, { card.midX(), card.minY() / 2 } });
        ASSERT_TRUE(pixels[0] && pixels[1]);
        const ui::Color cardColour = filter.collectionContainerView()->backgroundColor().value_or(ui::Color::clear());
        EXPECT_NEAR(pixels[0]->redComponent(), cardColour.redComponent(), 0.01) << "under the card's heading";
        EXPECT_NEAR(pixels[0]->greenComponent(), cardColour.greenComponent(), 0.01) << "under the card's heading";
        EXPECT_NEAR(pixels[0]->blueComponent(), cardColour.blueComponent(), 0.01) << "under the card's heading";
        EXPECT_LT(std::max({ pixels[1]->redComponent(), pixels[1]->greenComponent(), pixels[1]->blueComponent() }), 0.75)
            << "beside the card the screen is not dimmed";
    }

    // The page book on the device, held as the journey says, with every kind of record,
    // sharing in a class and My Data's printing switched on.
    std::shared_ptr<ReaderViewController> openHeld(base::Value::List classes = {})
    {
        if (classes.empty())
            classes = testing::sharingClass(9000000001, std::stoll(m_userID), myDataClassmateID);
        inProcessService().setClassInfo(1001, std::move(classes));
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_settings->setIsHighLightEnabled(true);
        m_settings->setIsContextualNoteEnabled(true);
        m_settings->setIsStickyNotesEnabled(true);
        m_settings->setIsMydataEnabled(true);
        m_settings->setIsMyDataPrintEnabled(true);
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        // The launch keeps sharing off; the host turns it on for a class reader.
        m_settings->setIsSharingEnabled(true);
        holdAs(GetParam().orientation);
        return reader;
    }

    // Words of the first page highlighted with the pop-up's first colour, as a finger does.
    ::testing::AssertionResult highlightWithFinger(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        if (!renderer->selectWords(renderer->getActivePages().front().pageID, 1, 3))
            return ::testing::AssertionFailure() << "no words to select";
        settle();
        auto popup = reader.highlightRoad().highlightView();
        if (!popup || !popup->window())
            return ::testing::AssertionFailure() << "no pop-up over the selection";
        auto swatch = popup->horizontalStackForHighLightTools()->arrangedSubviews().front();
        return tapAndSettle(*swatch->subviews().at(1));
    }

    // A note on the first page's later words, with a teacher's comment, as a sync would
    // have stored it.
    std::shared_ptr<SDKHighlightVO> storeNoteWithComment(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        const auto page = renderer->getActivePages().front();
        if (!renderer->selectWords(page.pageID, 5, 7))
            return nullptr;
        auto note = renderer->getHighlightForSelectedTextWithTextColor("#FFE082", "#FFE082");
        renderer->tapPoint(page.pageID, { 5, 5 });
        settle();
        if (!note)
            return nullptr;
        note->noteText = "water keeps time";
        note->createdDate = "2023-11-14 22:13:20.250";
        note->modifiedDate = "";
        note->noteComments = base::Value::List { base::Value::Dictionary { { "Text", "so it does" },
            { "UserID", "9000000001" }, { "DisplayName", "Tess Teach" }, { "Date", "2024-12-30 09:15:00.000" } } };
        if (!reader.context().dbManager->saveHighlight(note, "1001", std::stoll(m_userID)).ok())
            return nullptr;
        return note;
    }

    std::shared_ptr<LXMyDataViewController> openMyData(ReaderViewController& reader)
    {
        if (!tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemMyData))
            return nullptr;
        return presentedScreen<LXMyDataViewController>(reader);
    }

    // The class's share settings, opened with a finger from My Data's header.
    std::shared_ptr<LXShareSettingsController> openClassShareSettings(ReaderViewController& reader)
    {
        auto myData = openMyData(reader);
        if (!myData || !tapAndSettle(*myData->shareSettingsButton()))
            return nullptr;
        auto sharing = reader.noteRoad().shareSettingsController();
        return sharing && sharing->view()->isInWindow() ? sharing : nullptr;
    }

    // The filter card, opened with a finger from My Data's header.
    std::shared_ptr<FilterViewController> openFilter(LXMyDataViewController& myData)
    {
        if (!tapAndSettle(*myData.filterButton()))
            return nullptr;
        auto filter = myData.filterViewController();
        return filter && filter->view()->isInWindow() ? filter : nullptr;
    }

    static ui::Rect inWindow(const std::shared_ptr<ui::View>& view)
    {
        return view->convertRectTo(view->bounds(), ui::Environment::current().keyWindow().get());
    }

    void turnOver()
    {
        turn(turnedFrom(GetParam().orientation));
    }

    // The share panel laid out for the screen it is on now: a tablet's card centred at its
    // own width, a phone's panel across the screen; the list down to the button bar at the
    // card's foot, and Cancel and Done where a finger lands on them.
    void expectSharePanelFits(LXShareSettingsController& sharing)
    {
        const ui::Rect screen = ui::Environment::current().keyWindow()->bounds();
        const ui::Rect card = inWindow(sharing.containerView());
        EXPECT_TRUE(screen.contains(card)) << "the card lies on screen";
        if (pad()) {
            EXPECT_DOUBLE_EQ(card.width(), std::min(540.0, screen.width()));
            EXPECT_DOUBLE_EQ(card.midX(), screen.midX());
        } else {
            EXPECT_DOUBLE_EQ(card.width(), screen.width());
        }
        const ui::Rect bar = inWindow(sharing.bottomBarView());
        EXPECT_DOUBLE_EQ(bar.maxY(), card.maxY());
        EXPECT_DOUBLE_EQ(bar.width(), card.width());
        const ui::Rect list = inWindow(sharing.shareUserListTable());
        EXPECT_DOUBLE_EQ(list.maxY(), bar.minY());
        EXPECT_DOUBLE_EQ(list.width(), card.width());
        auto landing = uitest::landOn(*sharing.cancelButton());
        EXPECT_TRUE(landing && landing.view == sharing.cancelButton()) << landing.obstacle;
        // Done waits for a change before it takes a finger, but shows whole beside Cancel.
        EXPECT_EQ(uitest::visibleRectInWindow(*sharing.doneButton()), inWindow(sharing.doneButton()));
    }

    static std::shared_ptr<FilterCollectionCell> filterRow(FilterViewController& filter, int item)
    {
        return std::dynamic_pointer_cast<FilterCollectionCell>(
            filter.collectionView()->cellForItemAtIndexPath({ 0, item }));
    }

    // The filter's first row of that kind whose test it passes (any, when none is given).
    static std::shared_ptr<FilterCollectionCell> filterRowOf(FilterViewController& filter, int32_t type,
        const std::function<bool(const FilterDataObject&)>& passes = {})
    {
        for (int item = 0; item < filter.collectionView()->numberOfItemsInSection(0); ++item) {
            auto cell = filterRow(filter, item);
            if (cell && cell->filterDataObj() && cell->filterDataObj()->filterType == type
                && (!passes || passes(*cell->filterDataObj())))
                return cell;
        }
        return nullptr;
    }

    // Closed as a person closes it: the back button on a phone, the page around the sheet
    // on a tablet.
    void closeMyData(ReaderViewController& reader, LXMyDataViewController& myData)
    {
        if (pad()) {
            ASSERT_TRUE(tapAndSettle(*myData.view(), ui::Point { 20, 20 }));
        } else {
            ASSERT_TRUE(tapAndSettle(*myData.backButtonIcon()));
        }
        base::RunLoop::main().advanceBy(1);
        settle();
        expectReading(reader);
    }

    // The row's chapter line names a chapter, and its date line reads as a date and time
    // (no stored stamp with its milliseconds).
    static void expectReadableRow(ui::Label& chapter, ui::Label& date)
    {
        const std::string line = chapter.text();
        const auto colon = line.find(" : ");
        ASSERT_NE(colon, std::string::npos) << line;
        EXPECT_FALSE(line.substr(colon + 3).empty()) << "the row names its chapter: " << line;
        EXPECT_FALSE(std::regex_search(date.text(), std::regex(R"(\d\d:\d\d:\d\d\.\d{3})"))) << date.text();
        EXPECT_TRUE(std::regex_search(date.text(), std::regex(R"(\d\d:\d\d (AM|PM) \d\d \w+ \d{4})"))) << date.text();
    }

    // Every view of the table's visible rows lies inside its row.
    static void expectRowsHoldTheirViews(ui::TableView& table)
    {
        table.layoutIfNeeded();
        for (const auto& cell : table.visibleCells()) {
            for (const auto& view : cell->contentView()->subviews()) {
                if (view->isHidden() || view->frame().isEmpty())
                    continue;
                EXPECT_TRUE(cell->contentView()->bounds().contains(view->frame()))
                    << view->accessibilityIdentifier() << " leaves its row";
            }
        }
    }

};

} // namespace lectoro::journeys
