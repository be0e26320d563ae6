/*
 * Checks where the sticky-note editor places its card and the card's parts across phones and
 * tablets, orientations, keyboards and passage lengths. Each test sets up the device through
 * ui::Environment and opens an editor with the fixture's open. It then lets the run loop and
 * layout settle and measures frames converted into the editor's root view with inEditor. Those
 * frames are compared with within or with exact values. The rotation and keyboard tests also watch
 * a LayoutConflictLog created before the editor opens. They end each case by dismissing the editor
 * and turning back to portrait, so the next case starts upright with nothing presented. holdDevice
 * sets the idiom, orientation and screen, and withThread gives a record a one-comment thread.
 */
#include "annotations/notes/StickyNotesEditorFixture.h"

namespace lectoro::annotationstest {
namespace {

// The card's parts lie inside it, one under the other, so a finger reaches each: the
// header's buttons, the note, its microphone, every swatch and the post row, on a phone and
// a tablet, with a passage of any length.
TEST_F(StickyNotesEditor, AFingerReachesEveryPartOfTheCard)
{
    // Each case pairs a device and screen with a passage length. 3000 characters on a 320 by 568
    // phone checks that a long passage still leaves every control reachable.
    struct Case {
        const char* what;
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        size_t passage;
    };
    for (const auto& c : { Case { "phone", ui::UserInterfaceIdiom::Phone, { 375, 667 }, 10 },
             Case { "small phone, long passage", ui::UserInterfaceIdiom::Phone, { 320, 568 }, 3000 },
             Case { "tablet", ui::UserInterfaceIdiom::Pad, { 1024, 768 }, 10 },
             Case { "tablet, long passage", ui::UserInterfaceIdiom::Pad, { 768, 1024 }, 3000 } }) {
        SCOPED_TRACE(c.what);
        // The idiom and screen are set before open, so the editor lays itself out for this device
        // from its first pass.
        ui::Environment::current().setIdiom(c.idiom);
        ui::Environment::current().setScreenSize(c.screen);
        auto record = note("words");
        // This is the passage, separate from the note text "words". std::string(n, 'p') makes it
        // exactly n characters long.
        record->text = std::string(c.passage, 'p');
        auto& editor = open(record);
        // Lets queued layout and presentation work finish before tappability is judged.
        base::RunLoop::main().runUntilIdle();
        for (const auto& part : std::vector<std::shared_ptr<ui::View>> { editor.backButton(),
                 editor.deleteButton(), editor.shareButton(), editor.moreButton(), editor.noteTextView(),
                 editor.micButton(), editor.noteCancelButton() })
            EXPECT_TRUE(testing::isTappableAsUser(*part)) << part->accessibilityIdentifier();
        // Walks the swatches by the length of colorsArray, so every offered colour is checked
        // whatever the count.
        for (size_t index = 0; index < editor.colorsArray().size(); ++index)
            EXPECT_TRUE(testing::isTappableAsUser(*editor.swatchAtIndex(index))) << index;
        // A new colour lets the note be posted from the post row.
        ASSERT_TRUE(testing::tapAsUser(*editor.swatchAtIndex(3)));
        // With swatch 3 chosen and note "words", the post callback records "post:words:#D4". The
        // colour comes from the tapped swatch, not from the record's "#B2".
        ASSERT_TRUE(testing::tapAsUser(*editor.postButton()));
        uitest::completePresentations();
        EXPECT_EQ(m_blocks.back(), "post:words:#D4");
        // Posting dismisses the editor, so the presenter no longer shows it.
        EXPECT_FALSE(isShown());
    }
}

// Where a part of the editor lies, in the editor's view.
ui::Rect inEditor(const ui::View& part, StickyNotesViewController& editor)
{
    // Converts the part's own bounds into the editor root view's coordinates, so frames from
    // different superviews can be compared directly.
    return part.convertRectTo(part.bounds(), editor.view().get());
}

// True when inner lies inside outer on all four edges. Each edge may overshoot by 0.01 points, so
// rounding in converted frames cannot fail a flush fit: an inner maxX of 100.005 passes against an
// outer 100, and 100.02 fails.
bool within(const ui::Rect& inner, const ui::Rect& outer)
{
    constexpr double slack = 0.01;
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack
        && inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

// A device of that idiom, held so that its screen has that size.
void holdDevice(ui::UserInterfaceIdiom idiom, const ui::Size& screen)
{
    auto& environment = ui::Environment::current();
    environment.setIdiom(idiom);
    // The orientation follows the shape: 667 by 375 gives LandscapeLeft, and 375 by 667 gives
    // Portrait. A square screen counts as Portrait. The turn happens before the screen size is
    // set.
    environment.rotateTo(screen.width > screen.height ? ui::Orientation::LandscapeLeft : ui::Orientation::Portrait);
    environment.setScreenSize(screen);
}

// Replaces the record's noteComments with a one-entry list whose dictionary uses the Text, UserID,
// DisplayName and Date keys. It returns the same record, so it can be used inline or called only
// for its effect.
std::shared_ptr<SDKHighlightVO> withThread(std::shared_ptr<SDKHighlightVO> record)
{
    base::Value::Dictionary comment;
    comment.set("Text", "so it does");
    comment.set("UserID", "77");
    comment.set("DisplayName", "Tess Teach");
    comment.set("Date", "2024-12-30 09:15:00.000");
    // Assigning replaces any comments the record already had rather than appending to them.
    record->noteComments = base::Value(base::Value::List { base::Value(std::move(comment)) });
    return record;
}

// The card is placed by its constraints on a phone and a tablet, upright and turned, and
// again after a turn while it is open: it stays on screen, the header, the areas and the
// footer lie one under the other inside it, a thread's comment bar stands whole above the
// time with its send arrow inside it, a hidden post row or strip leaves no band, and the
// note's area is shared out of the card the turn left.
TEST_F(StickyNotesEditor, TheCardIsLaidOutByItsConstraintsOnEveryHoldingAndAfterATurn)
{
    // Own is the user's editable note, Thread carries a comment list, and Received is a note
    // marked isReceived.
    enum class Kind { Own, Thread, Received };
    struct Case {
        const char* what;
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        Kind kind;
    };
    const Case cases[] = {
        { "phone upright, thread", ui::UserInterfaceIdiom::Phone, { 375, 667 }, Kind::Thread },
        { "phone turned, thread", ui::UserInterfaceIdiom::Phone, { 667, 375 }, Kind::Thread },
        { "tablet upright, thread", ui::UserInterfaceIdiom::Pad, { 768, 1024 }, Kind::Thread },
        { "tablet turned, thread", ui::UserInterfaceIdiom::Pad, { 1024, 768 }, Kind::Thread },
        { "phone upright, own note", ui::UserInterfaceIdiom::Phone, { 375, 667 }, Kind::Own },
        { "phone turned, own note", ui::UserInterfaceIdiom::Phone, { 667, 375 }, Kind::Own },
        { "tablet upright, received", ui::UserInterfaceIdiom::Pad, { 768, 1024 }, Kind::Received },
        { "phone upright, received", ui::UserInterfaceIdiom::Phone, { 375, 667 }, Kind::Received },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& environment = ui::Environment::current();
        holdDevice(c.idiom, c.screen);
        // The log is created before the editor opens, so conflicts from the first layout and from
        // the turn are both caught. It is checked once, after the turn.
        testing::LayoutConflictLog conflicts;
        auto record = note("a note with some words");
        if (c.kind == Kind::Thread)
            withThread(record);
        record->isReceived = c.kind == Kind::Received;
        auto& editor = open(record);
        // Half a second on the main run loop lets the opening settle before anything is measured.
        base::RunLoop::main().advanceBy(0.5);

        // Runs the same checks after opening and after the turn. It captures editor and c by
        // reference, so each call measures the current layout.
        auto expectLaidOut = [&](const char* when) {
            SCOPED_TRACE(when);
            // Settling first makes the frames reflect the current screen rather than a pending
            // layout pass.
            uitest::settleLayout();
            const ui::Rect screen = editor.view()->bounds();
            const ui::Rect card = inEditor(*editor.stickyNoteContainerView(), editor);
            const ui::Rect header = inEditor(*editor.headerView(), editor);
            const ui::Rect areas = inEditor(*editor.containerView(), editor);
            const ui::Rect time = inEditor(*editor.timeLabel(), editor);
            EXPECT_TRUE(within(card, screen)) << card;
            // Exact equalities mean the bands touch with no gap: the header starts at the card's
            // top, the areas start where the header ends, and the time starts where the areas end.
            EXPECT_EQ(header.minY(), card.minY());
            EXPECT_EQ(areas.minY(), header.maxY());
            EXPECT_EQ(time.minY(), areas.maxY());
            EXPECT_TRUE(within(time, card)) << time;
            const ui::Rect note = inEditor(*editor.noteTextView(), editor);
            EXPECT_TRUE(within(note, areas)) << note;
            for (const auto& button : { editor.backButton(), editor.deleteButton(), editor.moreButton() })
                EXPECT_TRUE(within(inEditor(*button, editor), header)) << button->accessibilityIdentifier();
            if (c.kind == Kind::Thread) {
                const ui::Rect bar = inEditor(*editor.commentTextFieldContainingView(), editor);
                // The comment bar keeps the fixed height StickyNoteRules::commentBoxHeight. It
                // ends at the bottom of the areas, which is where the time begins.
                EXPECT_EQ(bar.size.height, StickyNoteRules::commentBoxHeight);
                EXPECT_EQ(bar.maxY(), areas.maxY());
                EXPECT_TRUE(within(bar, card)) << bar;
                auto& send = *editor.commentPostButtonView();
                EXPECT_TRUE(within(inEditor(send, editor), bar)) << inEditor(send, editor);
                // The send button's title must sit inside the button, not just the button inside
                // the bar.
                EXPECT_TRUE(within(inEditor(*send.titleLabel(), editor), inEditor(send, editor)));
                EXPECT_TRUE(testing::isTappableAsUser(*editor.enterYourCommentTextField()));
                // The send button may stay disabled while the field is empty, so it only has to be
                // tappable when it is enabled.
                EXPECT_TRUE(testing::isTappableAsUser(*editor.commentPostButtonView()) || !send.isEnabled());
            }
            // For example, areas 400 points high with a passage constraint of 70 must leave the
            // note constraint at 400 − 24 − 70 = 306.
            if (c.kind == Kind::Own) {
                // The box layout: the note is the card's areas less the passage and 24.
                EXPECT_EQ(editor.noteTextContainingViewHtConstraint()->constant(),
                    areas.size.height - 24.0 - editor.selectedTextContainingViewHtConstraint()->constant());
                EXPECT_TRUE(testing::isTappableAsUser(*editor.postButton()) || !editor.postButton()->isEnabled());
                // An own note keeps its post row, and the row's container ends flush with the
                // card's bottom.
                EXPECT_EQ(inEditor(*editor.cancelPostButtonContainingView(), editor).maxY(), card.maxY());
            }
            // A received note has neither the colour strip nor the post row, so the time is the
            // card's last band.
            if (c.kind == Kind::Received)
                EXPECT_EQ(time.maxY(), card.maxY()) << "no strip and no post row below the time";
        };
        expectLaidOut("opened");

        // Turns to the orientation opposite the starting screen: a wide start goes to Portrait and
        // a tall start goes to LandscapeLeft.
        environment.rotateTo(c.screen.width > c.screen.height ? ui::Orientation::Portrait
                                                              : ui::Orientation::LandscapeLeft);
        // Drives the presenter through a size transition to the screen size the turn left, as a
        // rotation while open would.
        uitest::transitionToSize(m_presenter, environment.screenSize());
        // A full second lets the transition finish before the card is measured again.
        base::RunLoop::main().advanceBy(1);
        expectLaidOut("turned while open");
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();

        // Dismisses without animation and completes the presentation, so the next case opens its
        // editor on a presenter showing nothing.
        m_editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
        environment.rotateTo(ui::Orientation::Portrait);
    }
}

// With the keyboard up the card ends above it on every holding, whether the note or a
// thread's comment is typed: the note keeps lines to type in and its post row, the comment
// bar stands whole, and the engine meets no conflict on the way, though the rules move the
// card's bottom before they share its new height out. A phone held sideways folds the time
// and the colour strip away meanwhile; the keyboard gone, the card is as it was.
TEST_F(StickyNotesEditor, TheCardEndsAboveTheKeyboardOnEveryHolding)
{
    // keyboard is the keyboard's height in points for that holding. folds says whether the time
    // and colour strip hide while the keyboard is up, which happens only on the sideways phone.
    struct Case {
        const char* what;
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        double keyboard;
        bool comment;
        bool folds;
    };
    const Case cases[] = {
        { "phone upright, note", ui::UserInterfaceIdiom::Phone, { 375, 667 }, 216, false, false },
        { "phone turned, note", ui::UserInterfaceIdiom::Phone, { 667, 375 }, 162, false, true },
        { "tablet upright, note", ui::UserInterfaceIdiom::Pad, { 768, 1024 }, 264, false, false },
        { "tablet turned, note", ui::UserInterfaceIdiom::Pad, { 1024, 768 }, 352, false, false },
        { "phone upright, comment", ui::UserInterfaceIdiom::Phone, { 375, 667 }, 216, true, false },
        { "phone turned, comment", ui::UserInterfaceIdiom::Phone, { 667, 375 }, 162, true, true },
        { "tablet upright, comment", ui::UserInterfaceIdiom::Pad, { 768, 1024 }, 264, true, false },
        { "tablet turned, comment", ui::UserInterfaceIdiom::Pad, { 1024, 768 }, 352, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& environment = ui::Environment::current();
        holdDevice(c.idiom, c.screen);
        testing::LayoutConflictLog conflicts;
        // A note case opens with an empty note, which starts with the note view focused. A comment
        // case opens with text and moves focus to the comment field.
        auto record = note(c.comment ? "a note with some words" : "");
        // A passage of several lines makes the passage area compete for height when the card
        // shrinks.
        record->text = "a passage long enough to take a few lines of the card when it is at rest, and then some more";
        if (c.comment)
            withThread(record);
        auto& editor = open(record);
        base::RunLoop::main().advanceBy(0.5);
        uitest::settleLayout();
        // The card's frame before any keyboard, compared exactly once the keyboard has gone.
        const ui::Rect atRest = inEditor(*editor.stickyNoteContainerView(), editor);
        if (c.comment)
            ASSERT_TRUE(editor.enterYourCommentTextField()->becomeFirstResponder());
        // Confirms where focus is: the comment field rather than the note in a comment case, and
        // the note itself otherwise.
        ASSERT_TRUE(c.comment ? !editor.noteTextView()->isFirstResponder() : editor.noteTextView()->isFirstResponder());

        // The keyboard's top edge in points. For a 375 by 667 phone with a 216-point keyboard it
        // is 667 − 216 = 451, so the card must end at or above 451.5.
        const double keyboardTop = c.screen.height - c.keyboard;
        // The keyboard spans the full screen width from keyboardTop down to the screen's bottom.
        environment.showKeyboard({ { 0, keyboardTop }, { c.screen.width, c.keyboard } });
        base::RunLoop::main().advanceBy(0.5);
        uitest::settleLayout();
        const ui::Rect card = inEditor(*editor.stickyNoteContainerView(), editor);
        // Half a point of tolerance for rounding. On a phone the next check demands exact
        // equality.
        EXPECT_LE(card.maxY(), keyboardTop + 0.5) << card;
        EXPECT_GE(card.minY(), 0.0) << card;
        if (!environment.isPad())
            EXPECT_EQ(card.maxY(), keyboardTop) << "a phone's card reaches down to the keyboard";
        EXPECT_EQ(editor.timeLabel()->isHidden(), c.folds);
        EXPECT_EQ(editor.highlightColorsCollectionView()->isHidden(), c.folds);
        if (c.comment) {
            const ui::Rect bar = inEditor(*editor.commentTextFieldContainingView(), editor);
            EXPECT_EQ(bar.size.height, StickyNoteRules::commentBoxHeight);
            EXPECT_TRUE(within(bar, card)) << bar << " in " << card;
        } else {
            const ui::Rect text = inEditor(*editor.noteTextView(), editor);
            EXPECT_TRUE(within(text, card)) << text << " in " << card;
            // 40 points is the least height accepted as room for two typed lines.
            EXPECT_GE(text.size.height, 40.0) << "two lines to type in";
            EXPECT_TRUE(within(inEditor(*editor.cancelPostButtonContainingView(), editor), card));
        }
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();

        environment.hideKeyboard();
        base::RunLoop::main().advanceBy(0.5);
        uitest::settleLayout();
        // Exact equality: showing and hiding the keyboard must leave no trace in the card's frame.
        EXPECT_EQ(inEditor(*editor.stickyNoteContainerView(), editor), atRest);
        EXPECT_FALSE(editor.timeLabel()->isHidden());
        EXPECT_FALSE(editor.highlightColorsCollectionView()->isHidden());
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();

        m_editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
        environment.rotateTo(ui::Orientation::Portrait);
    }
}

// The unfolded pop-up stands 2 points below the comment bar's foot and 12 inside the
// header's trailing edge, on either device and after a turn while it is open.
TEST_F(StickyNotesEditor, TheUnfoldedPopUpStandsAtTheCommentBarsFootAndFollowsATurn)
{
    // Sets idiom and screen directly rather than through holdDevice, so the orientation is
    // whatever the previous pass reset it to, which is Portrait.
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        SCOPED_TRACE(idiom == ui::UserInterfaceIdiom::Pad ? "tablet" : "phone");
        auto& environment = ui::Environment::current();
        environment.setIdiom(idiom);
        environment.setScreenSize(idiom == ui::UserInterfaceIdiom::Pad ? ui::Size { 768, 1024 } : ui::Size { 375, 667 });
        testing::LayoutConflictLog conflicts;
        auto& editor = open(note("words"));
        // The pop-up is unfolded once, before the loop. The loop then checks it upright and again
        // after the turn.
        ASSERT_TRUE(testing::tapAsUser(*editor.moreButton()));
        // The first pass measures upright and ends by turning to LandscapeLeft through a size
        // transition, so the second pass measures the turned layout. The turn at the end of the
        // second pass is undone by the reset below.
        for (const char* when : { "upright", "turned" }) {
            SCOPED_TRACE(when);
            uitest::settleLayout();
            const ui::Rect popup = inEditor(*editor.popupView(), editor);
            const ui::Rect bar = inEditor(*editor.commentTextFieldContainingView(), editor);
            const ui::Rect header = inEditor(*editor.headerView(), editor);
            // 45 by 156 is the pop-up's size with sharing on, which the fixture's SetUp turns on.
            EXPECT_EQ(popup.size, (ui::Size { 45, 156 }));
            EXPECT_EQ(popup.maxY(), bar.maxY() + 2.0);
            EXPECT_EQ(popup.maxX(), header.maxX() - 12.0);
            EXPECT_TRUE(testing::isTappableAsUser(*editor.popupCloseButton()));
            EXPECT_TRUE(testing::isTappableAsUser(*editor.popupShareButton()));
            environment.rotateTo(ui::Orientation::LandscapeLeft);
            uitest::transitionToSize(m_presenter, environment.screenSize());
            base::RunLoop::main().advanceBy(1);
        }
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();
        m_editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
        environment.rotateTo(ui::Orientation::Portrait);
    }
}

// Checks each swatch's geometry on both idioms: a round ring whose child disc is inset, with a
// border of its own.
TEST_F(StickyNotesEditor, EachSwatchIsARingAroundAnInsetDisc)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double ring;
        double disc;
    };
    // On a phone, ring radius 15 gives a 30 by 30 ring, and disc radius 10 gives a 20 by 20 disc
    // at (5, 5): 5 + 20 + 5 = 30. On a tablet it is 5 + 22 + 5 = 32.
    for (const auto& c : { Case { ui::UserInterfaceIdiom::Phone, 15.0, 10.0 },
             Case { ui::UserInterfaceIdiom::Pad, 16.0, 11.0 } }) {
        ui::Environment::current().setIdiom(c.idiom);
        // The colour "#B2" is swatch 1, so index 1 is the chosen ring below.
        auto& editor = open(note("words", "#B2"));
        ASSERT_EQ(editor.colorsArray().size(), 5u);
        for (size_t index = 0; index < editor.colorsArray().size(); ++index) {
            auto disc = editor.swatchAtIndex(index);
            ASSERT_TRUE(disc);
            // The ring is the disc's superview. A null superview ends the case before any frame is
            // read from it.
            auto ring = disc->superview();
            ASSERT_TRUE(ring);
            EXPECT_EQ(ring->frame().size, (ui::Size { 2 * c.ring, 2 * c.ring }));
            EXPECT_EQ(ring->layer()->cornerRadius(), c.ring);
            EXPECT_EQ(ring->layer()->borderWidth(), 1.0);
            EXPECT_TRUE(ring->clipsToBounds());
            EXPECT_EQ(disc->frame(), (ui::Rect { { 5, 5 }, { 2 * c.disc, 2 * c.disc } }));
            EXPECT_EQ(disc->layer()->cornerRadius(), c.disc);
            // Each disc keeps an edge of its own: the card behind it takes the chosen colour.
            EXPECT_EQ(disc->layer()->borderWidth(), 1.0);
            EXPECT_GT(disc->layer()->borderColor().alpha(), 0.0);
            // Tags run from 1, one past the swatch's index in colorsArray.
            EXPECT_EQ(disc->tag(), static_cast<int>(index) + 1);
            // Only the chosen colour's ring shows.
            const bool chosen = index == 1;
            // Unchosen rings have a clear border, so only index 1 is drawn.
            EXPECT_EQ(ring->layer()->borderColor() == ui::Color::clear(), !chosen) << index;
        }
        // Dismissed before the loop opens an editor for the next idiom.
        m_editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
    }
}

// On a tablet the keyboard shrinks the card container from 536 to 400 points. It shares those 400
// as 70 for the passage and 330 for the note, and it shrinks the editor's view by the keyboard's
// 324-point height. A new note opens with the note view focused.
TEST_F(StickyNotesEditor, PadKeyboardShrinksTheCardWhileTheNoteIsTypedAndRestoresIt)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Environment::current().setScreenSize({ 768, 1024 });
    auto record = note("");
    record->text = std::string(400, 'w');
    auto& editor = open(record);
    ASSERT_TRUE(editor.noteTextView()->isFirstResponder());
    // 536 is the container's height at rest on this 768 by 1024 tablet with a 400-character
    // passage.
    EXPECT_EQ(editor.heightConstaraintOfContainerView()->constant(), 536.0);
    const double fullHeight = editor.view()->frame().size.height;

    ui::Environment::current().showKeyboard({ { 0, 700 }, { 768, 324 } });
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(editor.isKeyboardOpen());
    EXPECT_EQ(editor.heightConstaraintOfContainerView()->constant(), 400.0);
    EXPECT_EQ(editor.selectedTextContainingViewHtConstraint()->constant(), 70.0);
    EXPECT_EQ(editor.noteTextContainingViewHtConstraint()->constant(), 330.0);
    EXPECT_EQ(editor.view()->frame().size.height, fullHeight - 324.0);

    // A second show before a hide changes nothing.
    editor.selectedTextContainingViewHtConstraint()->setConstant(1.0);
    // A second, taller keyboard (424 points) arrives while the first is still up. The passage
    // constraint keeps the 1.0 marker set just before, so no new sharing is done until a hide.
    ui::Environment::current().showKeyboard({ { 0, 600 }, { 768, 424 } });
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(editor.selectedTextContainingViewHtConstraint()->constant(), 1.0);

    ui::Environment::current().hideKeyboard();
    // Half a second lets the hide take effect, which clears isKeyboardOpen and restores 536.
    base::RunLoop::main().advanceBy(0.5);
    EXPECT_FALSE(editor.isKeyboardOpen());
    EXPECT_EQ(editor.heightConstaraintOfContainerView()->constant(), 536.0);
}

// On a 375 by 812 phone the container's bottom constraint becomes the keyboard's height less 34:
// 336 − 34 = 302. Hiding the keyboard returns it to 0.
TEST_F(StickyNotesEditor, PhoneKeyboardOnA812PointScreenLeavesTheHomeIndicatorOut)
{
    ui::Environment::current().setScreenSize({ 375, 812 });
    auto& editor = open(note(""));
    ASSERT_TRUE(editor.noteTextView()->isFirstResponder());
    ui::Environment::current().showKeyboard({ { 0, 476 }, { 375, 336 } });
    base::RunLoop::main().advanceBy(0.5);
    EXPECT_EQ(editor.containerViewBottomConstraint()->constant(), 336.0 - 34.0);
    ui::Environment::current().hideKeyboard();
    base::RunLoop::main().advanceBy(0.5);
    EXPECT_EQ(editor.containerViewBottomConstraint()->constant(), 0.0);
}

} // namespace
} // namespace lectoro::annotationstest
