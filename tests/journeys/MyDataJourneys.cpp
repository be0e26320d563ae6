// My Data on a phone and a tablet, each held upright and turned: the panel empty, then with
// a highlight made with a finger and a note stored with a comment thread; its filter, the
// note's comments opened from its row, the class share settings, the note's own share
// settings and the print options; a filter that keeps rows, a sticky note and the filter's
// Notes section, the print options with a kind veiled, a class of many learners with long
// names and a class that does not allow sharing. Each screen is reached with a finger,
// pictured, must lay out without a conflicting constraint, and its rows say what a person
// expects to read: the chapter the item lies in and a date and time.

#include "journeys/MyDataJourneySupport.h"

namespace lectoro::journeys {
namespace {

TEST_P(MyDataJourney, EmptyThenListingAHighlightAndANoteByChapterAndDate)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;

    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    picture("empty");
    EXPECT_TRUE(shownOnMyData(*myData->noDataLabel())) << "the empty list says so";
    EXPECT_FALSE(myData->noDataLabel()->text().empty());
    // Each tab's empty list says so in words (never a text's key) under a glyph of the
    // icon font.
    for (auto* tab : { myData->highlightButton().get(), myData->notesButton().get() }) {
        ASSERT_TRUE(tapAndSettle(*tab));
        picture("empty-tab");
        const std::string said = myData->noDataLabel()->text();
        EXPECT_EQ(said.find('_'), std::string::npos) << said;
        EXPECT_NE(said.find(' '), std::string::npos) << said;
        EXPECT_EQ(myData->noDataIconLbl()->font().name(), mydata::iconFont(1).name());
    }
    closeMyData(*reader, *myData);

    ASSERT_TRUE(highlightWithFinger(*reader));
    ASSERT_TRUE(storeNoteWithComment(*reader));
    myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->highlightButton()));
    picture("highlights");
    auto table = myData->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto highlight = std::dynamic_pointer_cast<LXMyDataHighlightCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(highlight);
    expectReadableRow(*highlight->chapterTitleLabel(), *highlight->dateLabel());
    EXPECT_FALSE(shownOnMyData(*myData->noDataLabel()));
    expectRowsHoldTheirViews(*table);

    // A count is a pill whose numeral keeps clear of the segment's title.
    for (const auto& [tab, count] : { std::pair { myData->highlightButton(), myData->highlightCountLbl() },
             std::pair { myData->notesButton(), myData->noteCountLbl() } }) {
        ASSERT_TRUE(shownOnMyData(*count));
        auto plain = ui::Label::create();
        plain->setFont(count->font());
        plain->setText(count->text());
        const double numeral = plain->intrinsicContentSize().width;
        const ui::Rect pill = count->convertRectTo(count->bounds(), tab.get());
        const ui::Rect title = tab->titleLabel()->frame();
        EXPECT_GE(pill.minX() + (pill.width() - numeral) / 2 - title.maxX(), 4.0) << count->text();
        EXPECT_GE(pill.width(), pill.height());
    }
    if (pad()) {
        // The half-open tablet sheet shows a grip in its handle's band.
        ASSERT_FALSE(myData->upIcon()->isHidden());
        ASSERT_EQ(myData->upIcon()->subviews().size(), 1u);
        const auto& grip = myData->upIcon()->subviews().front();
        EXPECT_GT(grip->bounds().width(), 20.0);
        EXPECT_GT(grip->backgroundColor().value_or(ui::Color::clear()).alpha(), 0.9);
    }

    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    picture("notes");
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto note = std::dynamic_pointer_cast<LXMyDataNoteCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(note);
    expectReadableRow(*note->chapterNameLabel(), *note->dateLabel());
    expectRowsHoldTheirViews(*table);
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();

    // A row takes the reader to its page.
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    settle();
    base::RunLoop::main().advanceBy(1);
    settle();
    expectReading(*reader);
}

TEST_P(MyDataJourney, TheFilterNarrowsTheHighlightsByColour)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(highlightWithFinger(*reader));
    testing::LayoutConflictLog conflicts;
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    auto filter = openFilter(*myData);
    ASSERT_TRUE(filter) << "the filter shows over My Data";
    picture("filter");
    if (!pad())
        expectPhoneCardOverDimmedList(*filter);
    auto collection = filter->collectionView();
    ASSERT_GT(collection->numberOfItemsInSection(0), 2);
    // "All" ticked at first; the last colour alone is one the highlight is not drawn in.
    auto all = filterRow(*filter, 0);
    ASSERT_TRUE(all);
    ASSERT_TRUE(tapAndSettle(*all->titleButton()));
    auto other = filterRow(*filter, collection->numberOfItemsInSection(0) - 1);
    ASSERT_TRUE(other);
    ASSERT_TRUE(tapAndSettle(*other->titleButton()));
    picture("filter-picked");
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    ASSERT_TRUE(tapAndSettle(*filter->applyButton()));
    picture("filtered");
    EXPECT_FALSE(filter->view()->isInWindow());
    EXPECT_EQ(myData->tableView()->numberOfRowsInSection(0), 0) << "no highlight in the colour picked";
    EXPECT_TRUE(shownOnMyData(*myData->filterIcon())) << "the header shows a filter is in force";
    EXPECT_GT(myData->filterIcon()->backgroundColor().value_or(ui::Color::clear()).alpha(), 0.5)
        << "the filter mark is a dot that can be seen, not an empty label";
    EXPECT_TRUE(shownOnMyData(*myData->noDataLabel()));
    EXPECT_EQ(myData->noDataLabel()->text(), LocalizationHelper::localizedStringWithKey("NO_HIGHLIGHTS_KEY"))
        << "the empty list says the filter found nothing";
}

TEST_P(MyDataJourney, TheNotesFilterOpensAKindsColoursAndATapBesideItKeepsTheList)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(storeNoteWithComment(*reader));
    testing::LayoutConflictLog conflicts;
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    ASSERT_EQ(myData->tableView()->numberOfRowsInSection(0), 1);
    auto filter = openFilter(*myData);
    ASSERT_TRUE(filter) << "the filter shows over My Data";
    if (!pad())
        expectPhoneCardOverDimmedList(*filter);
    picture("notes-filter");
    auto collection = filter->collectionView();
    // The contextual notes' row opens its colours under it.
    auto contextual = filterRowOf(*filter, FilterTypeContextualNotes);
    ASSERT_TRUE(contextual) << "a row for the contextual notes";
    const int closedRows = collection->numberOfItemsInSection(0);
    const double closedHeight = filter->viewContainer()->frame().height();
    ASSERT_TRUE(tapAndSettle(*contextual->dropDownButton()));
    picture("notes-filter-open");
    EXPECT_GT(collection->numberOfItemsInSection(0), closedRows) << "its colours are listed";
    EXPECT_GT(filter->viewContainer()->frame().height(), closedHeight) << "the card grows to hold them";
    // Turned with the card open, the card keeps to the turned screen.
    turnOver();
    picture("notes-filter-open-turned");
    const ui::Rect window = filter->view()->window()->bounds();
    EXPECT_TRUE(window.contains(uitest::visibleRectInWindow(*filter->applyButton())));
    EXPECT_TRUE(window.contains(uitest::visibleRectInWindow(*filter->filterByLabel())));
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    // A tap on the screen beside the card leaves it, and the list as it was.
    const ui::Rect card = filter->viewContainer()->convertRectTo(filter->viewContainer()->bounds(), filter->view().get());
    ASSERT_TRUE(tapAndSettle(*filter->transaparentBackgroundView(), ui::Point { card.minX() / 2, card.midY() }));
    EXPECT_FALSE(filter->view()->isInWindow());
    EXPECT_EQ(myData->tableView()->numberOfRowsInSection(0), 1);
}

TEST_P(MyDataJourney, ANotesCommentsAndSharingOpenFromItsRow)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto stored = storeNoteWithComment(*reader);
    ASSERT_TRUE(stored);
    testing::LayoutConflictLog conflicts;
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    auto row = std::dynamic_pointer_cast<LXMyDataNoteCell>(myData->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);

    ASSERT_TRUE(tapAndSettle(*row->commentButton()));
    auto editor = reader->noteRoad().noteController();
    ASSERT_TRUE(editor && editor->view()->isInWindow()) << "the note opens with its comments";
    picture("note-comments");
    ASSERT_TRUE(tapAndSettle(*editor->backButton()));
    EXPECT_FALSE(editor->presentingViewController());

    row = std::dynamic_pointer_cast<LXMyDataNoteCell>(myData->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    ASSERT_TRUE(tapAndSettle(*row->shareButton()));
    auto sharing = reader->noteRoad().shareSettingsController();
    ASSERT_TRUE(sharing && sharing->view()->isInWindow()) << "the note's share settings show";
    picture("note-share-settings");
    expectSharePanelFits(*sharing);
    // Turned with the panel open, it is laid out again for the turned screen: the passage
    // and the note wrap anew above the list.
    turnOver();
    picture("note-share-settings-turned");
    expectSharePanelFits(*sharing);
    const double passage = sharing->selectedTextTextView()->frame().height();
    EXPECT_TRUE(passage >= 45 && passage <= 68) << passage;
    const ui::Rect note = inWindow(sharing->noteTextView());
    const ui::Rect list = inWindow(sharing->shareUserListTable());
    EXPECT_GT(note.height(), 0);
    EXPECT_DOUBLE_EQ(list.minY(), note.maxY()) << "no class row and no all-selection row for a note";
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
    EXPECT_FALSE(sharing->view()->isInWindow());
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
}

TEST_P(MyDataJourney, TheClassShareSettingsAndThePrintOptionsOpenFromTheHeader)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(highlightWithFinger(*reader));
    ASSERT_TRUE(storeNoteWithComment(*reader));
    testing::LayoutConflictLog conflicts;
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);

    ASSERT_TRUE(tapAndSettle(*myData->shareSettingsButton()));
    auto sharing = reader->noteRoad().shareSettingsController();
    ASSERT_TRUE(sharing && sharing->view()->isInWindow()) << "the class's share settings show";
    EXPECT_EQ(sharing->settingsType(), 2);
    picture("share-settings");
    expectSharePanelFits(*sharing);
    // A turn with the panel open lays it out for the turned screen, and a turn back again.
    turnOver();
    picture("share-settings-turned");
    expectSharePanelFits(*sharing);
    turn(GetParam().orientation);
    expectSharePanelFits(*sharing);
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
    EXPECT_FALSE(sharing->view()->isInWindow());

    ASSERT_TRUE(tapAndSettle(*myData->printButton()));
    auto options = reader->myData().printOptionsController();
    ASSERT_TRUE(options && options->view()->isInWindow()) << "the print options show";
    uitest::completePresentations();
    settle();
    picture("print-options");
    if (pad()) {
        // A card with the kinds to print and its Print and Cancel.
        ASSERT_TRUE(options->tableView());
        EXPECT_EQ(options->tableView()->numberOfRowsInSection(0), 3);
        ASSERT_TRUE(tapAndSettle(*options->cancelButton()));
    } else {
        // A phone offers the kinds as an action sheet, Cancel last.
        auto sheet = uitest::topmostAlert();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->actions().size(), 4u);
        ASSERT_TRUE(uitest::tapActionAtIndex(sheet->actions().size() - 1));
        settle();
    }
    EXPECT_FALSE(options->view()->isInWindow());
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
}

// A reader in two classes picks the other class from the list under the class row; a turn
// with the list open keeps it under the row, and the picked class's members are listed.
TEST_P(MyDataJourney, TheClassListUnderTheClassRowSwitchesTheClassThroughATurn)
{
    auto classes = testing::sharingClass(9000000001, std::stoll(m_userID), myDataClassmateID);
    base::Value chemistry = classes.front();
    auto& fields = *chemistry.asDictionary();
    fields.set("classId", "class-2");
    fields.set("classTitle", "Chemistry");
    fields.set("learners", base::Value::List { testing::classMember(std::stoll(m_userID), "Ada", "Fennick"),
                               testing::classMember(myDataClassmateID + 1, "Cy", "Cole") });
    classes.push_back(std::move(chemistry));
    auto reader = openHeld(std::move(classes));
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    auto sharing = openClassShareSettings(*reader);
    ASSERT_TRUE(sharing) << "the class's share settings show";
    ASSERT_EQ(sharing->classes().size(), 2u);
    EXPECT_FALSE(sharing->dropDownButton()->isHidden()) << "two classes: the picker's arrow shows";

    ASSERT_TRUE(tapAndSettle(*sharing->classNameButton()));
    ASSERT_TRUE(sharing->isPickerOpen());
    picture("class-list");
    turnOver();
    picture("class-list-turned");
    auto entries = sharing->pickerEntries();
    ASSERT_EQ(entries.size(), 2u);
    const ui::Rect row = inWindow(sharing->classContainerView());
    const ui::Rect list = inWindow(entries.front()->superview());
    EXPECT_DOUBLE_EQ(list.minY(), row.maxY());
    EXPECT_DOUBLE_EQ(list.width(), row.width());
    ASSERT_TRUE(tapAndSettle(*entries[1]));
    EXPECT_FALSE(sharing->isPickerOpen());
    EXPECT_EQ(sharing->classNameButton()->currentTitle(), "Chemistry");
    picture("other-class");
    expectSharePanelFits(*sharing);
    auto& table = *sharing->shareUserListTable();
    ASSERT_EQ(table.numberOfSections(), 2);
    auto learner = std::dynamic_pointer_cast<LXShareSettingsCell>(table.cellForRowAtIndexPath({ 1, 0 }));
    ASSERT_TRUE(learner);
    EXPECT_EQ(learner->shareUserNameLabel()->text(), "Cy Cole");
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
    EXPECT_FALSE(sharing->view()->isInWindow());
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
}

// A filter in the highlight's own colour keeps its row and drops the other colour's.
TEST_P(MyDataJourney, AFilterInOneColourKeepsTheRowsDrawnInIt)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(highlightWithFinger(*reader));
    auto records = reader->context().dbManager->highlightBookID("1001", std::stoll(m_userID));
    ASSERT_EQ(records.size(), 1u);
    const std::string drawnIn = records.front()->backgroundColor.str();
    ASSERT_FALSE(drawnIn.empty());
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->highlightButton()));
    auto filter = openFilter(*myData);
    ASSERT_TRUE(filter);
    auto all = filterRow(*filter, 0);
    ASSERT_TRUE(all);
    ASSERT_TRUE(tapAndSettle(*all->titleButton()));
    auto colour = filterRowOf(*filter, FilterTypeColor,
        [&](const FilterDataObject& row) { return base::lowercase(row.titleColor) == base::lowercase(drawnIn); });
    ASSERT_TRUE(colour) << "a row for the colour " << drawnIn;
    ASSERT_TRUE(tapAndSettle(*colour->titleButton()));
    ASSERT_TRUE(tapAndSettle(*filter->applyButton()));
    picture("filtered-with-rows");
    EXPECT_FALSE(filter->view()->isInWindow());
    ASSERT_EQ(myData->tableView()->numberOfRowsInSection(0), 1) << "the highlight in the colour picked stays";
    auto row = std::dynamic_pointer_cast<LXMyDataHighlightCell>(myData->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row && shownOnMyData(*row));
    EXPECT_TRUE(shownOnMyData(*myData->filterIcon())) << "the header shows a filter is in force";
    EXPECT_FALSE(shownOnMyData(*myData->noDataLabel()));
}

// A sticky note is listed under Notes with the sticky note's glyph, and the filter's Notes
// section opens its colours.
TEST_P(MyDataJourney, AStickyNoteIsListedAndTheFiltersNotesSectionOpens)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto sticky = storeNoteWithComment(*reader);
    ASSERT_TRUE(sticky);
    // A sticky note stands on the page by itself: no passage is picked for it.
    sticky->isStickyNote = true;
    sticky->text = "";
    sticky->noteText = "ask about the tides";
    sticky->noteComments = base::Value::List {};
    ASSERT_TRUE(reader->context().dbManager->saveHighlight(sticky, "1001", std::stoll(m_userID)).ok());
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    picture("sticky-note-listed");
    ASSERT_EQ(myData->tableView()->numberOfRowsInSection(0), 1);
    auto row = std::dynamic_pointer_cast<LXMyDataNoteCell>(myData->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row && shownOnMyData(*row));
    EXPECT_EQ(row->iconLabel()->text(), ICON_TAPPABLE_STICKY_NOTE) << "the row shows a sticky note's glyph";
    EXPECT_EQ(row->noteTextLabel()->text(), "ask about the tides");
    expectRowsHoldTheirViews(*myData->tableView());

    auto filter = openFilter(*myData);
    ASSERT_TRUE(filter);
    auto collection = filter->collectionView();
    auto notes = filterRowOf(*filter, FilterTypeNotes);
    ASSERT_TRUE(notes) << "a row for the sticky notes";
    const int closedRows = collection->numberOfItemsInSection(0);
    ASSERT_TRUE(tapAndSettle(*notes->dropDownButton()));
    picture("notes-filter-sticky-open");
    ASSERT_GT(collection->numberOfItemsInSection(0), closedRows) << "its colours are listed";
    int stickyColours = 0;
    for (int item = 0; item < collection->numberOfItemsInSection(0); ++item) {
        auto cell = filterRow(*filter, item);
        stickyColours += cell && cell->filterDataObj() && cell->filterDataObj()->isSubSection
            && cell->filterDataObj()->titleTextStr == ICON_TAPPABLE_STICKY_NOTE;
    }
    EXPECT_GT(stickyColours, 0) << "the colours under Notes show the sticky note's glyph";
    const ui::Rect window = filter->view()->window()->bounds();
    EXPECT_TRUE(window.contains(uitest::visibleRectInWindow(*filter->applyButton())));
}

// With only a highlight kept, the print options veil the notes: the card's notes row is
// dimmed and takes no finger, a phone's sheet offers the highlights alone.
TEST_P(MyDataJourney, ThePrintOptionsVeilTheKindWithNothingToPrint)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(highlightWithFinger(*reader));
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->printButton()));
    uitest::completePresentations();
    settle();
    auto options = reader->myData().printOptionsController();
    ASSERT_TRUE(options && options->view()->isInWindow());
    EXPECT_EQ(options->hiddenPrintType, PrintTypeNotes);
    picture("print-options-veiled");
    if (pad()) {
        auto table = options->tableView();
        ASSERT_EQ(table->numberOfRowsInSection(0), 3);
        for (int kind : { PrintTypeBoth, PrintTypeNotes }) {
            auto cell = std::dynamic_pointer_cast<PrintTypeCell>(table->cellForRowAtIndexPath({ 0, kind }));
            ASSERT_TRUE(cell);
            EXPECT_FALSE(cell->isUserInteractionEnabled()) << "row " << kind << " takes no finger";
            EXPECT_GT(cell->disableView()->backgroundColor().value_or(ui::Color::clear()).alpha(), 0.3)
                << "row " << kind << " is veiled";
        }
        auto highlights = std::dynamic_pointer_cast<PrintTypeCell>(
            table->cellForRowAtIndexPath({ 0, PrintTypeHighlights }));
        ASSERT_TRUE(highlights);
        EXPECT_TRUE(highlights->isUserInteractionEnabled());
        ASSERT_TRUE(tapAndSettle(*options->cancelButton()));
    } else {
        auto sheet = uitest::topmostAlert();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->actions().size(), 2u) << "the highlights and Cancel";
        EXPECT_EQ(sheet->actions().front()->title(), LocalizationHelper::localizedStringWithKey("HIGHLIGHTS_KEY"));
        ASSERT_TRUE(uitest::tapActionAtIndex(1));
        settle();
    }
    EXPECT_FALSE(options->view()->isInWindow());
}

// A class of many learners, some with long names: the share settings list them all, each
// name within its row.
TEST_P(MyDataJourney, TheShareSettingsListManyLearnersWithLongNames)
{
    auto classes = testing::sharingClass(9000000001, std::stoll(m_userID), myDataClassmateID);
    base::Value::List learners { testing::classMember(std::stoll(m_userID), "Ada", "Fennick"),
        testing::classMember(myDataClassmateID, "Bo", "Brook") };
    const std::vector<std::pair<const char*, const char*>> names { { "Maximiliana-Josephine", "Vandenberghe-Ostrowska" },
        { "Bartholomew", "Featherstonehaugh-Cholmondeley" }, { "Li", "Wu" }, { "Annaliese", "Oyelaran-Abernathy" },
        { "Cy", "Cole" }, { "Dot", "Dunmore" }, { "Eli", "Eastwood" }, { "Fen", "Farrow" } };
    int64_t id = myDataClassmateID + 1;
    for (const auto& [first, last] : names)
        learners.push_back(testing::classMember(id++, first, last));
    classes.front().asDictionary()->set("learners", std::move(learners));
    auto reader = openHeld(std::move(classes));
    ASSERT_TRUE(reader);
    auto sharing = openClassShareSettings(*reader);
    ASSERT_TRUE(sharing) << "the class's share settings show";
    picture("share-settings-many-learners");
    expectSharePanelFits(*sharing);
    auto& table = *sharing->shareUserListTable();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(1), static_cast<int>(names.size()) + 1) << "every learner but the reader";
    std::shared_ptr<LXShareSettingsCell> longest;
    for (int row = 0; row < table.numberOfRowsInSection(1) && !longest; ++row) {
        auto cell = std::dynamic_pointer_cast<LXShareSettingsCell>(table.cellForRowAtIndexPath({ 1, row }));
        if (cell && cell->shareUserNameLabel()->text() == "Maximiliana-Josephine Vandenberghe-Ostrowska")
            longest = cell;
    }
    ASSERT_TRUE(longest) << "the longest name is listed whole";
    table.layoutIfNeeded();
    // A name too long for its row is cut short before the row's boxes, never laid over them.
    auto& row = *longest->contentView();
    const auto& label = *longest->shareUserNameLabel();
    const ui::Rect name = label.convertRectTo(label.bounds(), &row);
    const auto& box = *longest->shareButton();
    EXPECT_LE(name.maxX(), box.convertRectTo(box.bounds(), &row).minX()) << "the name runs under the share box";
    EXPECT_GE(name.minX(), 0.0);
    turnOver();
    picture("share-settings-many-learners-turned");
    expectSharePanelFits(*sharing);
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
}

// A class whose sharing is switched off: the share settings say sharing is not allowed
// instead of listing anyone.
TEST_P(MyDataJourney, TheShareSettingsSaySharingIsNotAllowedInAClassWithoutIt)
{
    auto classes = testing::sharingClass(9000000001, std::stoll(m_userID), myDataClassmateID);
    (*classes.front().asDictionary())
        .set("shareHighlightConfiguration",
            base::Value::Dictionary {
                { "isSharingEnable", false }, { "isTeacherSharingEnable", false }, { "isStudentSharingEnable", false } });
    auto reader = openHeld(std::move(classes));
    ASSERT_TRUE(reader);
    auto sharing = openClassShareSettings(*reader);
    ASSERT_TRUE(sharing) << "the class's settings are offered";
    picture("share-settings-not-allowed");
    EXPECT_TRUE(shownOnMyData(*sharing->noDataLabel()));
    EXPECT_EQ(sharing->noDataLabel()->text(), LocalizationHelper::localizedStringWithKey("ANNOTATIONS_SHARING_NOT_ALLOWED"));
    EXPECT_FALSE(shownOnMyData(*sharing->shareUserListTable())) << "no one is listed";
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
    EXPECT_FALSE(sharing->view()->isInWindow());
}

// The panel's header (its title and the down arrow that closes it) shows only at full height:
// a phone's panel rests there; a tablet's sheet opens half-open with its drag handle over a
// header of no height and no titles, keeps them so while a finger holds it below the top,
// and shows the header once the finger brings it to the top and lets go moving up.
TEST_P(MyDataJourney, TheHeaderShowsOnlyAtFullHeight)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    const std::string title = myData->backButtonTextTitle();
    ASSERT_FALSE(title.empty());
    auto expectHeader = [&](bool full, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(myData->headerHeightConstraint()->constant(), full ? 50 : 0);
        EXPECT_EQ(myData->backButtonText()->currentTitle(), full ? title : "");
        EXPECT_EQ(myData->backButtonIcon()->currentTitle(), full ? std::string(ICON_DOWNARROW) : "");
        EXPECT_EQ(shownOnMyData(*myData->upIcon()), !full) << "the drag handle shows below the top";
        if (full) {
            EXPECT_TRUE(shownOnMyData(*myData->backButtonText()));
            EXPECT_TRUE(uitest::isTouchable(*myData->backButtonIcon()));
        }
    };
    if (!pad()) {
        picture("at-rest");
        expectHeader(true, "a phone's panel at rest");
        closeMyData(*reader, *myData);
        return;
    }
    picture("half-open");
    expectHeader(false, "half-open");

    // Up by half the way, then past the top: the header comes with the top.
    const double halfOpen = myData->topConstraintOfViewContainingPanGesture()->constant();
    ASSERT_GT(halfOpen, 0);
    ASSERT_TRUE(uitest::drag(*myData->upIcon(), { { 0, -halfOpen / 2 }, { 0, -halfOpen - 100 } }, { 0, -500 },
        [&](size_t move) {
            if (move == 0) {
                picture("dragged-below-the-top");
                expectHeader(false, "dragged, still below the top");
            } else {
                picture("dragged-to-the-top");
                expectHeader(true, "dragged to the top");
            }
        }));
    settle();
    picture("full-height");
    expectHeader(true, "let go moving up");
    EXPECT_LE(myData->topConstraintOfViewContainingPanGesture()->constant(), 0);

    // Down by the header a quarter of the screen and let go moving down: half-open again.
    const double screen = ui::Environment::current().screenBounds().height();
    ASSERT_TRUE(uitest::drag(*myData->backButtonText(), { { 0, screen / 4 } }, { 0, 500 }, [&](size_t) {
        picture("dragged-down");
        expectHeader(false, "dragged down below the top");
    }));
    settle();
    picture("half-open-again");
    expectHeader(false, "let go moving down");
    EXPECT_EQ(myData->topConstraintOfViewContainingPanGesture()->constant(), halfOpen);
    closeMyData(*reader, *myData);
}

INSTANTIATE_TEST_SUITE_P(Holdings, MyDataJourney,
    everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
