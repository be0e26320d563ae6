#pragma once

// What the journeys through a flowing book's places read off the screen and do to get about
// it: the words the window paints and the runs among them, the strip's "Page N of M", the
// sections book (copied and changed where a journey needs words of its own), scrolling chosen
// and the contents' rows taken.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "companion/renderer/PagePainter.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {

// Three chapters of several screens, each with two sections whose headings (with ids) lie a
// few screens in and are listed under their chapter in the contents.
inline const std::string sectionsBook = std::string(LECTORO_SAMPLES_DIR) + "/books/sample-sections-epub";

// The words the book's pages paint where the window shows them (a scrolled column's words
// outside the screen left out), in the order painted, with their place in the window.
inline std::vector<std::pair<ui::Rect, std::string>> wordsOnScreenWithPlaces()
{
    std::vector<std::pair<ui::Rect, std::string>> words;
    auto window = ui::Environment::current().keyWindow();
    if (!window)
        return words;
    uitest::settleLayout();
    for (const auto& page : companion::pageWordsInWindow(*window)) {
        const ui::Rect shown = uitest::visibleRectInWindow(*page.view);
        for (const auto& [rect, word] : page.words) {
            const ui::Rect inWindow = page.view->convertRectTo(rect, nullptr);
            if (shown.contains(ui::Point { inWindow.midX(), inWindow.midY() }))
                words.emplace_back(inWindow, word);
        }
    }
    return words;
}

// The same words alone.
inline std::vector<std::string> wordsOnScreen()
{
    std::vector<std::string> words;
    for (auto& [place, word] : wordsOnScreenWithPlaces())
        words.push_back(std::move(word));
    return words;
}

// The first words the screen paints: what a reader sees first on it, and what tells one
// screen of a chapter from another.
inline std::vector<std::string> firstWordsOnScreen(size_t count)
{
    auto words = wordsOnScreen();
    words.resize(std::min(words.size(), count));
    return words;
}

// Whether the screen paints these words one after another: a run of a screen's words that no
// other screen of the book holds. No words are never painted.
inline ::testing::AssertionResult screenPaintsRun(const std::vector<std::string>& run)
{
    const auto words = wordsOnScreen();
    if (!run.empty() && std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not paint " << ::testing::PrintToString(run)
                                         << "; it paints " << ::testing::PrintToString(words);
}

// The page-count strip's "Page N of M", as it reads under the page ("" when none, or, asked
// for only a strip in the window, when it is not there).
inline std::string pageOfBook(ReaderViewController& reader, bool onlyInWindow = false)
{
    auto* count = reader.reflowable().pageCount();
    auto strip = count ? count->reflowableSliderPageCountView() : nullptr;
    if (!strip || (onlyInWindow && !strip->window()))
        return {};
    const std::string text = strip->pageLabel()->text();
    return text.substr(0, text.find(" |"));
}

inline std::string readBookFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sections book copied into a folder of the journey's own, to be changed there.
inline void copySectionsBook(const companion::testing::TemporaryFolder& folder)
{
    std::filesystem::copy(sectionsBook, folder.path(), std::filesystem::copy_options::recursive);
}

// `added` put as the first words of the third paragraph after `heading`; given an id, that
// paragraph carries it (for the contents to list it).
inline void addToThirdParagraphAfter(const std::filesystem::path& chapter, const std::string& heading,
    const std::string& added, const std::string& id = {})
{
    std::string text = readBookFile(chapter);
    size_t at = text.find(heading);
    for (int paragraph = 0; paragraph < 3 && at != std::string::npos; ++paragraph)
        at = text.find("<p>", at + 1);
    ASSERT_NE(at, std::string::npos) << heading;
    text.replace(at, 3, (id.empty() ? std::string("<p>") : "<p id=\"" + id + "\">") + added);
    std::ofstream(chapter) << text;
}

// A journey (of whichever kind a file needs) that reads scrolled when it says so and gets
// about the book by the contents' rows, as a finger does.
template <typename JourneyKind> class ContentsWalkJourney : public JourneyKind {
protected:
    // Scrolling chosen on the layout sheet, which a tap on the page above its card closes.
    void chooseScrolling(ReaderViewController& reader)
    {
        ASSERT_TRUE(
            this->tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemFontSetting));
        auto sheet = this->template presentedScreen<ReflowableLayoutSettingSheet>(reader);
        ASSERT_TRUE(sheet);
        ASSERT_GE(sheet->buttons("scroll").size(), 2u);
        ASSERT_TRUE(this->tapAndSettle(*sheet->buttons("scroll").at(1)));
        const ui::Rect card = sheet->card()->frame();
        ASSERT_TRUE(this->tapAndSettle(*sheet->view(), ui::Point { card.midX(), card.minY() / 2 }));
        ASSERT_FALSE(reader.presentedViewController());
        ASSERT_TRUE(JourneyKind::rendererOf(reader)->isScrollMode());
    }

    std::shared_ptr<TOCViewController> openContents(ReaderViewController& reader)
    {
        EXPECT_TRUE(this->tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemTOC));
        return this->template presentedScreen<TOCViewController>(reader);
    }

    // The panel's row taken: the panel goes, and the reader moves once it has (a resource's
    // action a second after the tap).
    void leaveBy(ui::TableView& table, const ui::IndexPath& row)
    {
        ASSERT_TRUE(uitest::tapRow(table, row));
        base::RunLoop::main().advanceBy(1.5);
        JourneyKind::settle();
    }

    // A closed section of the panel's table opened by its arrow, as a finger opens it.
    void openSection(ui::TableView& table, int section)
    {
        if (table.numberOfRowsInSection(section) > 0)
            return;
        auto header = std::dynamic_pointer_cast<TOCContentCell>(table.headerViewForSection(section));
        ASSERT_TRUE(header);
        ASSERT_TRUE(this->tapAndSettle(*header->downArrowButton()));
        table.layoutIfNeeded();
    }

    // The contents row titled so, under its chapter (opened first when it is closed), taken;
    // given a step, the contents are pictured first under it.
    void goToSection(
        ReaderViewController& reader, int chapter, const std::string& title, const std::string& step = {})
    {
        auto toc = openContents(reader);
        ASSERT_TRUE(toc);
        auto table = toc->tableView();
        table->layoutIfNeeded();
        openSection(*table, chapter);
        for (int row = 0; row < table->numberOfRowsInSection(chapter); ++row) {
            table->scrollToRowAtIndexPath({ chapter, row }, ui::TableViewScrollPosition::Middle, false);
            table->layoutIfNeeded();
            auto cell
                = std::dynamic_pointer_cast<TOCContentCell>(table->cellForRowAtIndexPath({ chapter, row }));
            if (cell && cell->dataLabel()->text() == title) {
                if (!step.empty())
                    this->picture(step);
                leaveBy(*table, { chapter, row });
                return;
            }
        }
        FAIL() << "no row \"" << title << "\" under chapter " << chapter;
    }
};

} // namespace lectoro::journeys
