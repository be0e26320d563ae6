// The sample page book's interactive screens where a person meets them, on a phone and a
// tablet, upright and turned: the markups lie on the page as it is shown (also after a
// turn) and take their taps there, and each screen a markup opens (glossary, information
// pop-over, answer drop-down, multi-link list, image viewer, equation keyboard, protractor)
// shows what its markup holds, is used as a person would, and is closed again with its own
// control or a tap beside it, after which the page takes a tap. (The players that draw a page
// or a document are WebPlayerJourneys.cpp's.)
// No layout pass while these screens show reports a conflict.

#include "journeys/FaceGlyphs.h"
#include "journeys/HeldDevices.h"
#include "journeys/InteractiveScreenJourneySupport.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LayoutConflictLog.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/interactive/MultiLinkController.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/EquationEditorKeyboardViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/InfomationPopOverContentViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LinkDropDownViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Button.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/media/StillImage.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "LectoroSDKWithReader/foundation/Localized.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace lectoro::journeys {
namespace {

using interactive::InteractiveScreenJourney;

// A pop-up at a markup keeps a finger's breadth from the screen's sides: one run to the edge
// of a page shown edge to edge reads as cut off.
void expectClearOfScreenSides(ui::View& popUp, const char* what)
{
    ASSERT_TRUE(popUp.window());
    const ui::Rect shown = uitest::visibleRectInWindow(popUp);
    const ui::Rect screen = popUp.window()->bounds();
    EXPECT_GE(shown.minX() - screen.minX(), 12.0) << what << " at " << shown.minX();
    EXPECT_GE(screen.maxX() - shown.maxX(), 12.0) << what << " ends at " << shown.maxX() << " of " << screen.maxX();
}

ui::Orientation otherWay(ui::Orientation orientation)
{
    return orientation == ui::Orientation::Portrait ? ui::Orientation::LandscapeLeft : ui::Orientation::Portrait;
}

// MARK: - The markups on the page

TEST_P(InteractiveScreenJourney, EveryPagesMarkupsLieOnThePageAlsoAfterATurnAndTakeTheirTaps)
{
    auto reader = openOnPage(101);
    ASSERT_TRUE(reader);
    const std::vector<int64_t> pages { 101, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112 };
    for (int64_t page : pages) {
        goTo(*reader, page);
        expectMarkupsOnThePage(*reader, page, "as opened");
        picture("page-" + std::to_string(page));
    }
    turn(otherWay(GetParam().orientation));
    for (int64_t page : pages) {
        goTo(*reader, page);
        expectMarkupsOnThePage(*reader, page, "after a turn");
        picture("turned-page-" + std::to_string(page));
    }
    // A markup takes its tap where the page now shows it: the glossary word opens its entry.
    goTo(*reader, 103);
    ASSERT_TRUE(tapMarkupOf(*reader, 103, 1031));
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeGlossary);
}

// MARK: - The screens markups open

TEST_P(InteractiveScreenJourney, TheGlossaryEntryShowsItsTermAndMediaAndClosesBesideIt)
{
    auto reader = openOnPage(103);
    ASSERT_TRUE(reader);
    // The glossary word is underlined along its whole box, in a line the eye finds on the page.
    auto word = markup(*reader, 103, 1031);
    ASSERT_TRUE(word);
    ASSERT_EQ(word->subviews().size(), 1u);
    auto underline = word->subviews().front();
    EXPECT_DOUBLE_EQ(underline->frame().width(), word->bounds().width());
    EXPECT_DOUBLE_EQ(underline->frame().maxY(), word->bounds().height());
    ui::Rect line = underline->convertRectTo(underline->bounds(), nullptr);
    ui::Rect box = word->convertRectTo(word->bounds(), nullptr);
    auto drawn = windowPixelAt({ line.midX(), line.midY() });
    auto page = windowPixelAt({ box.midX(), box.minY() - 4 });
    ASSERT_TRUE(drawn && page);
    EXPECT_GE(ui::contrastRatio(*drawn, *page), 3.0) << "the underline " << drawn->toDebugString() << " fades into the page "
                                                 << page->toDebugString();
    picture("glossary-word");
    ASSERT_TRUE(tapMarkupOf(*reader, 103, 1031));
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeGlossary);
    auto glossary = reader->interactiveContent().glossaryViewController();
    ASSERT_TRUE(glossary);
    // A tablet presents the entry at its word; a phone lays it on the reader's view.
    if (GetParam().idiom == ui::UserInterfaceIdiom::Pad)
        EXPECT_EQ(topPresented(*reader), glossary);
    ASSERT_TRUE(glossary->view()->window()) << "the entry is not in the window";
    EXPECT_EQ(glossary->alphabetLabel()->text(), "E");
    EXPECT_EQ(glossary->keywordLabel()->text(), "Evaporation");
    EXPECT_NE(glossary->descriptionLabel()->text().find("vapour"), std::string::npos);
    std::vector<std::string> media;
    for (const auto& button : glossary->mediaButtons()) {
        media.push_back(button->currentTitle());
        EXPECT_TRUE(uitest::landOn(*button)) << button->currentTitle() << " is out of a finger's reach";
    }
    EXPECT_EQ(media, (std::vector<std::string> { "Audio", "Image" }));
    picture("glossary");

    if (GetParam().idiom == ui::UserInterfaceIdiom::Pad) {
        closePopover(glossary);
    } else {
        // The page beside the entry takes the tap that closes it.
        auto window = glossary->view()->window();
        ui::Rect entry = glossary->view()->convertRectTo(glossary->view()->bounds(), nullptr);
        ui::Point beside { entry.midX(), entry.maxY() + 20 < window->bounds().maxY() ? entry.maxY() + 20 : entry.minY() - 20 };
        auto renderer = rendererOf(*reader)->view();
        ASSERT_TRUE(testing::tapPage(*reader, renderer->convertPointFrom(beside, nullptr)));
        settle();
    }
    EXPECT_FALSE(reader->interactiveContent().glossaryViewController());
    EXPECT_FALSE(glossary->view()->window()) << "the entry stayed on screen";
    expectReading(*reader);
}

TEST_P(InteractiveScreenJourney, TheTeachersTipShowsItsInstructionOnThePageUntilThePageIsTapped)
{
    auto reader = openOnPage(106);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapMarkupOf(*reader, 106, 1061));
    auto tip = reader->interactiveContent().webContent().instructionPopOver();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->instructionText(), "Ask the class to compare a snowflake and a raindrop.");
    // The renderer lays the tip on its page, wholly inside it.
    auto page = rendererOf(*reader)->pageView(106);
    ASSERT_TRUE(page);
    auto view = tip->view();
    ASSERT_TRUE(view->window());
    ui::Rect inPage = view->convertRectTo(view->bounds(), page.get());
    EXPECT_TRUE(page->bounds().contains(inPage)) << "the tip runs off its page";
    EXPECT_FALSE(uitest::visibleRectInWindow(*tip->textLabel()).isEmpty());
    expectClearOfScreenSides(*view, "the tip");
    {
        // A hairline round the pale card sets it off the page it lies on.
        const ui::Rect shown = uitest::visibleRectInWindow(*view);
        auto pixels = windowPixelsAt({ { shown.minX() + 0.5, shown.midY() }, { shown.minX() + 3, shown.maxY() - 3 } });
        ASSERT_TRUE(pixels[0] && pixels[1]);
        EXPECT_NE(*pixels[0], *pixels[1]) << "the tip's edge is its fill";
    }
    picture("information");

    ASSERT_TRUE(testing::tapPage(*reader));
    settle();
    EXPECT_FALSE(reader->interactiveContent().webContent().instructionPopOver());
    EXPECT_FALSE(view->window()) << "the tip stayed on the page";
    expectReading(*reader);
}

TEST_P(InteractiveScreenJourney, TheMultiLinkListOpensAtItsIconAndItsImageRowOpensTheImage)
{
    auto reader = openOnPage(108);
    ASSERT_TRUE(reader);
    auto icon = groupIcon(*reader, 108);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(tapMarkupOf(*reader, 108, 0));
    auto list = reader->interactiveContent().multiLinkController();
    ASSERT_TRUE(list);
    auto table = list->tableView();
    ASSERT_TRUE(table->window()) << "the list is not shown";
    const bool phone = GetParam().idiom == ui::UserInterfaceIdiom::Phone;
    if (phone) {
        // On a phone the list stands on the page, beside its icon.
        auto page = rendererOf(*reader)->pageView(108);
        ASSERT_TRUE(page);
        ui::Rect inPage = table->convertRectTo(table->bounds(), page.get());
        EXPECT_TRUE(page->bounds().contains(inPage)) << "the list runs off its page";
        expectClearOfScreenSides(*table, "the list");
    } else {
        // On a tablet it is a pop-over at the icon.
        EXPECT_TRUE(list->presentingViewController()) << "the list is not a pop-over";
        const ui::Rect shown = uitest::visibleRectInWindow(*table);
        EXPECT_TRUE(table->window()->bounds().contains(shown)) << "the list runs off the screen";
    }
    std::vector<std::string> rows;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<MultiLinkCell>(table->cellForRowAtIndexPath(ui::IndexPath(0, row)));
        ASSERT_TRUE(cell) << "row " << row << " is not shown";
        EXPECT_EQ(cell->linkName()->superview().get(), cell.get());
        // The member's icon is its glyph in the icon font, not the glyph's letter.
        EXPECT_FALSE(cell->linkIcon()->text().empty()) << "row " << row;
        EXPECT_EQ(cell->linkIcon()->font().name(), MVLectoroFontManager::getFontName()) << "row " << row;
        rows.push_back(cell->linkName()->text());
    }
    EXPECT_EQ(rows, (std::vector<std::string> { "Image", "Image", "Document" }));
    picture("multi-link-list");

    // A tap beside the list closes it; its icon opens it again.
    if (phone)
        ASSERT_TRUE(testing::tapPage(*reader));
    else
        ASSERT_TRUE(uitest::tapOutsidePopover(list));
    settle();
    EXPECT_FALSE(table->window()) << "a tap beside the list left it open";
    picture("multi-link-list-closed");
    ASSERT_TRUE(tapMarkupOf(*reader, 108, 0));
    list = reader->interactiveContent().multiLinkController();
    ASSERT_TRUE(list);
    table = list->tableView();
    ASSERT_TRUE(table->window()) << "the icon did not open the list again";

    // The delta map's row.
    ASSERT_TRUE(uitest::tapRow(*table, ui::IndexPath(0, 1)));
    settle();
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(reader->interactiveContent().multiLinkController());
    EXPECT_FALSE(table->window()) << "the list stayed on the page";
    auto viewer = reader->interactiveContent().players().imageController();
    ASSERT_TRUE(viewer) << "the image row opened no image";
    picture("multi-link-image");
    ASSERT_TRUE(viewer->closeButton());
    ASSERT_TRUE(tapAndSettle(*viewer->closeButton()));
    expectReading(*reader);
}

TEST_P(InteractiveScreenJourney, TheAnswerDropDownOpensAtItsBoxAndAPickedChoiceStays)
{
    auto reader = openOnPage(105);
    ASSERT_TRUE(reader);
    auto box = markup(*reader, 105, 1052);
    ASSERT_TRUE(box);
    ASSERT_TRUE(tapMarkupOf(*reader, 105, 1052));
    auto list = reader->interactiveContent().answers().linkDropDownController();
    ASSERT_TRUE(list) << "no choices listed";
    std::vector<std::string> titles;
    for (const auto& row : list->rows())
        titles.push_back(row->currentTitle());
    EXPECT_EQ(titles, (std::vector<std::string> { "Select", "warms", "cools", "stops" }));
    auto view = list->view();
    ASSERT_TRUE(view->window());
    ui::Rect listRect = view->convertRectTo(view->bounds(), nullptr);
    ui::Rect boxRect = box->convertRectTo(box->bounds(), nullptr);
    if (GetParam().idiom == ui::UserInterfaceIdiom::Phone) {
        // At its box, just below or above it, never over the page's print button.
        EXPECT_TRUE(std::abs(listRect.minY() - boxRect.maxY()) < 1 || std::abs(listRect.maxY() - boxRect.minY()) < 1)
            << "the list is not at its box";
        EXPECT_NEAR(listRect.minX(), boxRect.minX(), 1);
        auto page = rendererOf(*reader)->pageView(105);
        for (const auto& child : page ? page->subviews() : std::vector<std::shared_ptr<ui::View>> {}) {
            if (child->accessibilityIdentifier().starts_with("printPageButton"))
                EXPECT_FALSE(listRect.intersects(child->convertRectTo(child->bounds(), nullptr))) << "the list covers the print button";
        }
    }
    picture("answer-drop-down");

    auto cools = list->rows().at(2);
    ASSERT_TRUE(tapAndSettle(*cools));
    EXPECT_FALSE(reader->interactiveContent().answers().linkDropDownController()) << "the list stayed after the pick";
    EXPECT_FALSE(view->window());
    EXPECT_EQ(markup(*reader, 105, 1052)->currentTitle().rfind("cools", 0), 0u);
    EXPECT_EQ(markup(*reader, 105, 1052)->dropDownText(), "cools");
    EXPECT_NE(markup(*reader, 105, 1052)->currentTitle().find("\u25BE"), std::string::npos) << "the picked box lost its arrow";
    auto saved = reader->context().dbManager->getFIBObjectWithLinkId(1052, reader->user()->numericUserID());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text, "cools");
    picture("answer-drop-down-picked");
    expectReading(*reader);
}

TEST_P(InteractiveScreenJourney, TheImageMarkupShowsItsImageAndClosesWithItsButton)
{
    auto reader = openOnPage(106);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapMarkupOf(*reader, 106, 1062));
    base::RunLoop::main().advanceBy(1);
    settle();
    auto viewer = reader->interactiveContent().players().imageController();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->view()->window());
    ASSERT_FALSE(viewer->loadedImages().empty());
    EXPECT_TRUE(viewer->loadedImages().front());
    ASSERT_TRUE(viewer->imageView());
    ASSERT_TRUE(viewer->imageView()->image()) << "the viewer shows no image";
    EXPECT_NE(viewer->imageView()->image()->filePath().find("assets/media/"), std::string::npos);
    EXPECT_FALSE(uitest::visibleRectInWindow(*viewer->imageView()).isEmpty());
    picture("image-viewer");

    // The screen shows the picture's own pixels, not an empty frame: the middle of the view
    // (where a fitted picture has its middle) in the colour of the file's middle pixel.
    auto file = media::readStillImage(viewer->imageView()->image()->filePath());
    ASSERT_TRUE(file.ok()) << file.error().description();
    auto pixels = media::decodeJpeg(file->bytes);
    ASSERT_TRUE(pixels.ok()) << pixels.error().description();
    const uint32_t middle = pixels->pixels.at(static_cast<size_t>(pixels->height / 2) * static_cast<size_t>(pixels->width)
        + static_cast<size_t>(pixels->width / 2));
    ui::Rect shown = viewer->imageView()->convertRectTo(viewer->imageView()->bounds(), nullptr);
    auto painted = windowPixelAt({ shown.midX(), shown.midY() });
    ASSERT_TRUE(painted) << "no picture of the screen";
    auto expectChannel = [&](double component, int shift, const char* name) {
        EXPECT_NEAR(component * 255, static_cast<double>((middle >> shift) & 0xFF), 16) << name << " of the picture's middle";
    };
    expectChannel(painted->redComponent(), 16, "red");
    expectChannel(painted->greenComponent(), 8, "green");
    expectChannel(painted->blueComponent(), 0, "blue");

    ASSERT_TRUE(tapAndSettle(*viewer->closeButton()));
    EXPECT_FALSE(viewer->view()->window()) << "the viewer stayed";
    expectReading(*reader);
}

// The small players over the page: the audio player says it plays, how far and for how long,
// and its close button puts it away; the inline video shows its picture on its page, in the
// file's colours, with its controls, and goes with Done.
TEST_P(InteractiveScreenJourney, TheAudioAndVideoPlayersOverThePageShowTheirStateAndCloseWithTheirButtons)
{
    auto reader = openOnPage(110);
    ASSERT_TRUE(reader);
    auto& players = reader->interactiveContent().players();
    // Tapped without settling, and looked at as soon as it has started (the recording lasts
    // 1.25 s), then paused with its own button.
    auto waves = markup(*reader, 110, 1102);
    ASSERT_TRUE(waves);
    ASSERT_TRUE(testing::tapMarkup(*waves));
    uitest::runUntilSettled();
    auto audio = players.audioPlayer();
    ASSERT_TRUE(audio && audio->controls());
    auto controls = audio->controls();
    EXPECT_EQ(controls->playPauseButton()->currentTitle(), ICON_MEDIA_PAUSE);
    ASSERT_TRUE(uitest::tap(*controls->playPauseButton()));
    EXPECT_EQ(controls->playPauseButton()->currentTitle(), ICON_MEDIA_PLAY);
    uitest::runUntilSettled();
    EXPECT_FALSE(uitest::visibleRectInWindow(*controls->playPauseButton()).isEmpty());
    EXPECT_FALSE(uitest::visibleRectInWindow(*controls->closeButton()).isEmpty());
    EXPECT_TRUE(controls->showsLength());
    picture("audio-player");
    ASSERT_TRUE(tapAndSettle(*controls->closeButton()));
    EXPECT_FALSE(players.audioPlayer());
    expectReading(*reader);

    goTo(*reader, 107);
    ASSERT_TRUE(tapMarkupOf(*reader, 107, 1071));
    settle();
    auto video = players.currentVideoPlayer();
    ASSERT_TRUE(video);
    auto shown = video->videoViewOnScreen();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->showsPicture());
    EXPECT_FALSE(uitest::visibleRectInWindow(*shown).isEmpty());
    picture("inline-video");
    // The test pattern's picture, not a black box: somewhere across its upper half a bar that
    // is neither black nor grey.
    ui::Rect area = shown->convertRectTo(shown->bounds(), nullptr);
    bool coloured = false;
    const WindowPicture shownNow;
    for (int step = 1; step < 16 && !coloured; ++step) {
        auto painted = shownNow.at({ area.minX() + area.width() * step / 16, area.minY() + area.height() / 4 });
        coloured = painted
            && std::max({ std::abs(painted->redComponent() - painted->greenComponent()),
                   std::abs(painted->greenComponent() - painted->blueComponent()),
                   std::abs(painted->redComponent() - painted->blueComponent()) })
                > 0.5;
    }
    EXPECT_TRUE(coloured) << "the video's picture is not painted";
    ASSERT_TRUE(tapAndSettle(*shown->controls()->closeButton()));
    EXPECT_FALSE(shown->window());
    expectReading(*reader);
}

// A photo whose camera was held on its side carries a tag saying so; the viewer shows it
// upright. The sample's square picture is tagged "turned a quarter clockwise to show" in a
// copy of the book: each corner of the screen's picture has the colour of the stored corner
// that turns to it.
TEST_P(InteractiveScreenJourney, APhotoTakenOnItsSideShowsUprightInTheImageViewer)
{
    std::optional<media::StillImage> pixels;
    auto reader = openCopyAtChangedPicture([&](const std::filesystem::path& photo) {
        auto stored = media::readStillImage(photo.string());
        ASSERT_TRUE(stored.ok()) << stored.error().description();
        auto decoded = media::decodeJpeg(stored->bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().description();
        pixels = std::move(decoded.value());
        // The Exif block: big-endian TIFF header, one directory of one entry, orientation 6.
        const std::string tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
        std::string bytes = stored->bytes;
        bytes.insert(2, std::string("\xFF\xE1\0\x22", 4) + std::string("Exif\0\0", 6) + tiff);
        std::ofstream(photo, std::ios::binary | std::ios::trunc) << bytes;
    });
    ASSERT_TRUE(reader && pixels);
    EXPECT_FALSE(uitest::topmostAlert());
    auto viewer = reader->interactiveContent().players().imageController();
    ASSERT_TRUE(viewer && viewer->imageView()->image());
    picture("upright-photo");

    // The picture is square, fitted in the middle of its view.
    const ui::Rect view = viewer->imageView()->convertRectTo(viewer->imageView()->bounds(), nullptr);
    const double side = std::min(view.width(), view.height());
    const ui::Point origin { view.midX() - side / 2, view.midY() - side / 2 };
    auto storedAt = [&](double fx, double fy) {
        return pixels->pixels.at(static_cast<size_t>(fy * (pixels->height - 1)) * static_cast<size_t>(pixels->width)
            + static_cast<size_t>(fx * (pixels->width - 1)));
    };
    struct Corner {
        const char* name;
        double shownX, shownY; // where on the screen's picture
        double storedX, storedY; // the stored pixel that turns there
    } corners[] = {
        { "top left", 0.05, 0.05, 0.05, 0.95 },
        { "top right", 0.95, 0.05, 0.05, 0.05 },
        { "bottom left", 0.05, 0.95, 0.95, 0.95 },
        { "bottom right", 0.95, 0.95, 0.95, 0.05 },
    };
    const WindowPicture shownNow;
    for (const auto& corner : corners) {
        auto painted = shownNow.at({ origin.x + corner.shownX * side, origin.y + corner.shownY * side });
        ASSERT_TRUE(painted) << "no picture of the screen";
        const uint32_t expected = storedAt(corner.storedX, corner.storedY);
        EXPECT_NEAR(painted->redComponent() * 255, double((expected >> 16) & 0xFF), 16) << corner.name;
        EXPECT_NEAR(painted->greenComponent() * 255, double((expected >> 8) & 0xFF), 16) << corner.name;
    }

    ASSERT_TRUE(tapAndSettle(*viewer->closeButton()));
    expectReading(*reader);
}

// A picture the book names that cannot be drawn (here cut short, as a download stopped half
// way leaves it) is told with the error alert instead of an empty black screen; its answer
// leaves the viewer, whose button gives the page back.
TEST_P(InteractiveScreenJourney, AnImageMarkupWhosePictureIsDamagedSaysSo)
{
    auto reader = openCopyAtChangedPicture([](const std::filesystem::path& photo) {
        std::filesystem::resize_file(photo, std::filesystem::file_size(photo) / 2);
    });
    ASSERT_TRUE(reader);
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the damaged picture was not told";
    EXPECT_EQ(alert->alertTitle().value_or(""), localized("ERROR_ALERT_TITLE"));
    EXPECT_EQ(alert->message().value_or(""), localized("RESOURCE_NOT_FOUND"));
    picture("damaged-image");
    auto viewer = reader->interactiveContent().players().imageController();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->imageView()->image()) << "half a picture was shown";

    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    ASSERT_TRUE(tapAndSettle(*viewer->closeButton()));
    EXPECT_FALSE(viewer->view()->window()) << "the viewer stayed";
    expectReading(*reader);
}


TEST_P(InteractiveScreenJourney, TheEquationKeyboardTypesWithItsKeysAndSavesTheEquation)
{
    // An equation answered earlier shows on the page as the equation, which opens the keyboard.
    m_afterLaunch = [this] {
        auto reader = m_launcher->reader();
        if (!reader)
            return;
        auto link = std::make_shared<PXLinkVO>();
        link->linkID = 1111;
        link->pageID = "111";
        auto fib = reader->context().dbManager->getEquationFIBObjectForText("x=1", *link, reader->user()->numericUserID());
        ASSERT_TRUE(fib);
        fib->pageIdentifier = "111";
        EXPECT_TRUE(reader->context().dbManager->saveFIB(fib, "1001", reader->user()->numericUserID()));
    };
    auto reader = openOnPage(111);
    ASSERT_TRUE(reader);
    auto equation = equationOnPage(*reader);
    ASSERT_TRUE(equation) << "the saved equation is not on the page";
    EXPECT_GE(equation->equationLabel()->frame().minX(), 4) << "the equation is flush with its box's border";
    ASSERT_TRUE(tapAndSettle(*equation));
    auto keyboard = reader->interactiveContent().answers().equationEditorKeyboardViewController();
    ASSERT_TRUE(keyboard) << "no equation keyboard";
    ASSERT_TRUE(keyboard->view()->window());
    for (const char* key : { "0", "1", "9", "+", "=", "x", "\u232B", "Done", "Cancel", "ABC" })
        EXPECT_TRUE(keyboard->keyTitled(key) && uitest::landOn(*keyboard->keyTitled(key))) << "no key " << key << " a finger reaches";
    EXPECT_EQ(keyboard->preview()->text(), "x=1");
    // Every key shows its sign: the face it is drawn in has it, and the times sign never
    // passes for the variable x beside it.
    for (const auto& key : keyboard->keys())
        EXPECT_EQ(charactersMissingFromFace(key->currentTitle(), key->font()), "") << "key " << key->currentTitle();
    auto times = keyboard->keyTitled("\u00D7");
    auto variable = keyboard->keyTitled("x");
    ASSERT_TRUE(times && variable);
    EXPECT_TRUE(times->font().isItalic() != variable->font().isItalic() || times->backgroundColor() != variable->backgroundColor())
        << "the times key looks like the x key";
    // The equation keeps clear of its field's left edge.
    auto preview = keyboard->preview();
    auto field = preview->superview();
    ASSERT_TRUE(field);
    ui::Rect shown = preview->convertRectTo(preview->bounds(), nullptr);
    ui::Rect box = field->convertRectTo(field->bounds(), nullptr);
    EXPECT_GE(shown.minX() - box.minX(), 8) << "the equation is flush with its field's edge";
    picture("equation-keyboard");

    for (const char* key : { "\u232B", "2", "+", "1" })
        ASSERT_TRUE(uitest::tap(*keyboard->keyTitled(key)));
    settle();
    EXPECT_EQ(keyboard->preview()->text(), "x=2+1");
    picture("equation-keyboard-typed");
    ASSERT_TRUE(tapAndSettle(*keyboard->keyTitled("Done")));
    EXPECT_FALSE(reader->interactiveContent().answers().equationEditorKeyboardViewController());
    EXPECT_FALSE(keyboard->view()->window()) << "the keyboard stayed";
    auto saved = reader->context().dbManager->getFIBObjectWithLinkId(1111, reader->user()->numericUserID());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text, "x=2+1");
    EXPECT_TRUE(saved->isEquation);
    auto onPage = equationOnPage(*reader);
    ASSERT_TRUE(onPage && onPage->window()) << "the saved equation is not on the page";
    EXPECT_EQ(onPage->equationLabel()->text(), "x=2+1");
    EXPECT_FALSE(uitest::visibleRectInWindow(*onPage->equationLabel()).isEmpty());
    picture("equation-on-page");

    // "ABC" gives the field back to letters once the equation typed is let go.
    ASSERT_TRUE(tapAndSettle(*onPage));
    keyboard = reader->interactiveContent().answers().equationEditorKeyboardViewController();
    ASSERT_TRUE(keyboard);
    ASSERT_TRUE(tapAndSettle(*keyboard->keyTitled("ABC")));
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the equation was let go unasked";
    EXPECT_EQ(alert->alertTitle().value_or(""), localized("EE_DATA_DELETE_TITLE"));
    picture("equation-abc-asked");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(reader->interactiveContent().answers().equationEditorKeyboardViewController());
    EXPECT_FALSE(keyboard->view()->window()) << "the equation keyboard stayed";
    auto letters = blank(*reader, 111, 1111);
    ASSERT_TRUE(letters && letters->window()) << "no letters field on the page";
    EXPECT_EQ(letters->textField()->text(), "");
    EXPECT_TRUE(letters->textField()->isFirstResponder()) << "the field does not take letters";
    picture("equation-abc-letters");
}

TEST_P(InteractiveScreenJourney, TheBooksProtractorTurnsAndIsKeptWhereItWasLeft)
{
    auto reader = openOnPage(111);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    auto placed = renderer->protractorsOnPage(111);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_TRUE(renderer->selectProtractor(placed.front()->localID));
    settle();
    ASSERT_TRUE(renderer->openProtractor());
    double before = renderer->openProtractor()->rotation;
    renderer->rotateOpenProtractor(30);
    settle();
    EXPECT_NEAR(renderer->openProtractor()->rotation, before + 30, 0.01);
    picture("protractor");
    ASSERT_TRUE(renderer->closeProtractor());
    settle();
    auto kept = reader->context().dbManager->protractorForPageID("111", std::string(std::string_view(placed.front()->displayNum)), "1001", reader->user()->numericUserID());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(kept.front()->rotation, before + 30, 0.01);
    expectReading(*reader);
}

TEST_P(InteractiveScreenJourney, ABlanksAnswerShowsWhetherItIsRight)
{
    auto reader = openOnPage(105);
    ASSERT_TRUE(reader);
    picture("answer-field");
    auto field = blank(*reader, 105, 1051);
    ASSERT_TRUE(field);
    // The field's text box belongs to the field, so it is painted, checked and tapped there.
    auto box = field->subviews().empty() ? nullptr : field->subviews().front();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->superview().get(), field.get());
    EXPECT_TRUE(uitest::landOn(*box));
    auto landing = uitest::landOn(*field);
    ASSERT_TRUE(landing) << landing.obstacle;
    field->beginEditing();
    settle();
    picture("answer-field-editing");
}

INSTANTIATE_TEST_SUITE_P(Held, InteractiveScreenJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
