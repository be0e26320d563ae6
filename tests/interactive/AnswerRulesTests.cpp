// The rules of answers, players and web markups that need no views, by tables.

#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/interactive/MarkupTexts.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerRules.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"

#include <gtest/gtest.h>

namespace lectoro {
namespace {

using Items = std::optional<std::vector<std::string>>;

// Each row gives a link's raw properties text and the list dropDownItems should return, with the
// placeholder first. Three results differ here: std::nullopt means the text could not be read as
// XML, an empty vector means there is no items element, and a vector holding only "Select" means
// there is an items element with no nodes.
TEST(AnswerRules, DropDownItemsFromEveryFormTheBooksWrite)
{
    struct Case {
        const char* name;
        std::string properties;
        Items expected;
    };
    const Case cases[] = {
        { "plain list keeps order and empty parts", "<activity><items>a,,b</items></activity>",
            Items { { "Select", "a", "", "b" } } },
        { "escaped brackets", "&lt;activity&gt;&lt;items&gt;up,down&lt;/items&gt;&lt;/activity&gt;",
            Items { { "Select", "up", "down" } } },
        { "percent-escaped", "%3Cactivity%3E%3Citems%3Ewarm%2Ccold%3C%2Fitems%3E%3C%2Factivity%3E",
            Items { { "Select", "warm", "cold" } } },
        { "one node", "<activity><items><node><nodeName>only</nodeName></node></items></activity>",
            Items { { "Select", "only" } } },
        { "several nodes",
            "<activity><items><node><nodeName>x</nodeName></node><node><nodeName>y</nodeName></node></"
            "items></activity>",
            Items { { "Select", "x", "y" } } },
        { "items without nodes", "<activity><items><other>z</other></items></activity>",
            Items { { "Select" } } },
        { "no items", "<activity><title>t</title></activity>", Items { std::vector<std::string> {} } },
        { "not XML", "<activity><items>a,b</activity>", std::nullopt },
        // The bytes are UTF-8 whatever the fragment's own declaration says.
        { "UTF-8 text under a Latin-1 declaration",
            "<activity><items>caf\xc3\xa9,na\xc3\xafve</items></activity>",
            Items { { "Select", "caf\xc3\xa9", "na\xc3\xafve" } } },
    };
    // All rows share one EXPECT, so SCOPED_TRACE adds the row's name to any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the placeholder that begins every non-empty list above.
        EXPECT_EQ(answers::dropDownItems(c.properties, "Select"), c.expected);
    }
}

// The rows give the rule. Type 13 compares letter case only when isCaseSenstive is set, so "Cools"
// is wrong and "COOLS" is right without the flag. Type 5 accepts "COOLS" even with the flag set. A
// different word is wrong either way.
TEST(AnswerRules, CaseMattersOnlyForCaseSensitiveDropDowns)
{
    struct Case {
        int32_t type;
        bool caseSensitive;
        const char* entered;
        bool correct;
    };
    const Case cases[] = {
        { 13, true, "Cools", false },
        { 13, true, "cools", true },
        { 13, false, "COOLS", true },
        { 5, true, "COOLS", true },
        { 5, false, "warms", false },
    };
    for (const auto& c : cases) {
        // Each row builds a fresh link, so no flag is left over from the row before.
        PXLinkVO link;
        link.linkType = c.type;
        link.isCaseSenstive = c.caseSensitive;
        link.answer = "cools";
        EXPECT_EQ(answers::isAnswerCorrect(link, c.entered), c.correct) << c.type << " " << c.entered;
    }
}

// Accepted answers are stored joined by "##" and shown joined by " | " after the label. With no
// answer, the label gets one trailing space, so "Label" becomes "Label ".
TEST(AnswerRules, CorrectAnswerTextJoinsAcceptedAnswers)
{
    EXPECT_EQ(
        answers::correctAnswerText("Correct answer: ", std::string("a##b")), "Correct answer: a | b");
    EXPECT_EQ(answers::correctAnswerText("Correct answer: ", std::string("one")), "Correct answer: one");
    EXPECT_EQ(answers::correctAnswerText("Label", std::nullopt), "Label ");
}

// keyboardLift returns how far the page must move up, or std::nullopt when the field is already
// high enough.
TEST(AnswerRules, PageLiftsSoTheFieldStaysThirtyPointsAboveTheKeyboard)
{
    struct Case {
        const char* name;
        ui::Rect field;
        std::optional<double> lift;
    };
    // A renderer 768 × 1024 with a keyboard 300 high: its top edge is at 724.
    const Case cases[] = {
        { "field over the keyboard's edge", { 100, 700, 200, 24 }, 30.0 },
        { "bottom edge exactly on the keyboard", { 100, 690, 200, 34 }, 30.0 },
        { "field inside the keyboard", { 100, 800, 200, 24 }, 130.0 },
        { "field above the keyboard", { 100, 600, 200, 24 }, std::nullopt },
    };
    // Worked rows: the field inside the keyboard ends at 800 + 24 = 824, which is 100 below the
    // edge at 724, and adding the 30-point gap gives 130. A field ending exactly at 724 needs only
    // the 30. The field ending at 624 is already more than 30 above the edge, so it gets no lift.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answers::keyboardLift({ 768, 1024 }, 300, c.field), c.lift);
    }
}

TEST(AnswerRules, EquationButtonStandsAtTheBottomRightAboveTheKeyboard)
{
    // The button sits at the right edge on top of the keyboard: 375 − 45 = 330 across and 600 −
    // 260 − 45 = 295 down. The third argument moves it down by that amount (305). With the last
    // flag set, the side grows to 75, giving 1024 − 75 = 949 and 768 − 400 − 75 = 293.
    EXPECT_EQ(answers::equationButtonFrame({ 375, 600 }, 260, 0, false), (ui::Rect { 330, 295, 45, 45 }));
    EXPECT_EQ(answers::equationButtonFrame({ 375, 600 }, 260, 10, false), (ui::Rect { 330, 305, 45, 45 }));
    EXPECT_EQ(answers::equationButtonFrame({ 1024, 768 }, 400, 0, true), (ui::Rect { 949, 293, 75, 75 }));

    PXLinkVO link;
    link.boxTansformedRect = { 10, 120.5, 100, 30 };
    // With the flag on, the box's transformed y is written as CSS pixels with six decimals. With
    // the flag off, the value is always "2px", whatever the box.
    EXPECT_EQ(answers::equationKeyboardPosY(link, true), "120.500000px");
    EXPECT_EQ(answers::equationKeyboardPosY(link, false), "2px");
}

// Per the rows, there is no feedback before hand-in, except in the teacher view of an unreviewed
// answer. After hand-in, the title is green or red by correctness, or light grey without instant
// feedback. A teacher's marking swaps the title for a fixed colour chosen by correctness and adds
// a background chosen by the marking. In the teacher view, a reviewed answer gets no feedback.
TEST(AnswerRules, DropDownFeedbackColoursByHandInCorrectnessAndTeacherMarking)
{
    // colorWithHexString returns an optional, and every string in the table is expected to parse,
    // so it is unwrapped directly.
    auto hex = [](const char* text) { return *UIColorExpanded::colorWithHexString(text); };
    struct Case {
        const char* name;
        bool instant;
        bool submitted;
        int review;
        bool teacherView;
        const char* text;
        const char* marking;
        std::optional<answers::DropDownFeedback> expected;
    };
    const Case cases[] = {
        { "not handed in", true, false, 0, false, "cools", "", std::nullopt },
        { "right", true, true, 0, false, "cools", "",
            answers::DropDownFeedback { answers::systemGreen(), std::nullopt } },
        { "wrong", true, true, 0, false, "warms", "",
            answers::DropDownFeedback { answers::systemRed(), std::nullopt } },
        { "no instant feedback", false, true, 0, false, "warms", "",
            answers::DropDownFeedback { ui::Color::lightGray(), std::nullopt } },
        { "wrong, marked incorrect", true, true, 0, false, "warms", "incorrect",
            answers::DropDownFeedback { hex("#870000"), hex("#ff4a54") } },
        { "right, marked incorrect", true, true, 0, false, "cools", "incorrect",
            answers::DropDownFeedback { hex("#006400"), hex("#ff4a54") } },
        { "right, marked correct", true, true, 0, false, "cools", "correct",
            answers::DropDownFeedback { hex("#006400"), hex("#00FF00") } },
        { "teacher view of an unreviewed answer", true, false, 0, true, "warms", "",
            answers::DropDownFeedback { answers::systemRed(), std::nullopt } },
        { "teacher view of a reviewed answer", true, true, 1, true, "warms", "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PXLinkVO link;
        link.linkType = 13;
        link.answer = "cools";
        link.isInstantFeedback = c.instant;
        SDKFIBVO fib;
        fib.isSubmitted = c.submitted;
        fib.review = c.review;
        fib.text = c.text;
        fib.answerStatus = c.marking;
        auto feedback = answers::dropDownFeedback(link, fib, c.teacherView);
        // ASSERT_EQ ends the test on a mismatch, so the optionals below are never dereferenced
        // when empty.
        ASSERT_EQ(feedback.has_value(), c.expected.has_value());
        if (!feedback)
            continue;
        EXPECT_EQ(feedback->titleColor, c.expected->titleColor);
        EXPECT_EQ(feedback->background, c.expected->background);
    }
}

// The themed colour holds until hand-in. A submitted answer without instant feedback is grey.
// Instant feedback turns it red or green by correctness.
TEST(AnswerRules, EquationColourFollowsSubmissionAndCorrectness)
{
    PXLinkVO link;
    link.linkType = 5;
    link.answer = "x=2##x = 2";
    SDKFIBVO fib;
    fib.text = "X = 2";
    const ui::Color themed = ui::Color::blue();
    EXPECT_EQ(answers::equationColour(link, fib, themed), themed);
    fib.isSubmitted = true;
    EXPECT_EQ(answers::equationColour(link, fib, themed), answers::systemGray());
    link.isInstantFeedback = true;
    // The accepted answers are one text joined by "##"; only that whole text is right.
    EXPECT_EQ(answers::equationColour(link, fib, themed), answers::systemRed());
    // Matching the whole joined text, apart from letter case, is enough for green.
    fib.text = "X=2##X = 2";
    EXPECT_EQ(answers::equationColour(link, fib, themed), answers::systemGreen());
}

// reviewedAnswerForLink looks only at records of the given link and picks the greatest ugcID as a
// number. "-1" loses, a non-numeric "draft" loses to "3", and a link with no record gives nullptr.
TEST(AnswerRules, ReviewedDropDownAnswerIsTheGreatestServerIdAsANumber)
{
    auto answer = [](int64_t link, const char* id) {
        auto fib = std::make_shared<SDKFIBVO>();
        fib->linkID = link;
        fib->ugcID = id;
        return fib;
    };
    std::vector<std::shared_ptr<SDKFIBVO>> answers { answer(7, "9"), answer(7, "10"), answer(8, "99"),
        answer(7, "-1") };
    // Compared as text "9" would win over "10".
    EXPECT_EQ(answers::reviewedAnswerForLink(answers, 7)->ugcID, "10");
    EXPECT_EQ(answers::reviewedAnswerForLink(answers, 8)->ugcID, "99");
    EXPECT_EQ(answers::reviewedAnswerForLink(answers, 5), nullptr);
    EXPECT_EQ(answers::reviewedAnswerForLink({ answer(7, "draft"), answer(7, "3") }, 7)->ugcID, "3");
}

// imageCaptions takes the property beginning "captions:", splits it at "#$#", and keeps each
// part's text after its first "=". Parts without "=" are dropped. "captionsA" and "caption:" are
// not the key, so they give no captions.
TEST(MarkupTexts, CaptionsSplitAtTheFirstSeparator)
{
    using Captions = std::vector<std::string>;
    struct Case {
        std::vector<std::string> properties;
        Captions expected;
    };
    const Case cases[] = {
        { { "captions:1=A#$#2=B" }, { "A", "B" } },
        { { "captions:1=Time: 5 = five" }, { "Time: 5 = five" } },
        { { "title:x", "captions:1=A#$#no caption#$#3=C" }, { "A", "C" } },
        { { "captionsA", "caption:1=A" }, {} },
    };
    // The failure message shows only each row's first property.
    for (const auto& c : cases)
        EXPECT_EQ(imageCaptions(c.properties), c.expected) << c.properties.front();
}

// Properties are separated by ";", and the last "instruction:" entry wins. Its text is kept whole
// after the first colon, so later colons stay. A missing key, or a key with no colon, gives an
// empty string.
TEST(MarkupTexts, InstructionTextKeepsEverythingAfterItsFirstColon)
{
    EXPECT_EQ(instructionText("title:Tip;instruction:Compare: snow and rain"), "Compare: snow and rain");
    EXPECT_EQ(instructionText("instruction:first;instruction:second"), "second");
    EXPECT_EQ(instructionText("title:Tip"), "");
    EXPECT_EQ(instructionText("instruction"), "");
    // webPackageFolder keeps the URL up to its last slash, dropping the file name and that slash.
    EXPECT_EQ(webPackageFolder("file:///b/pkg/index.html"), "file:///b/pkg");
}

} // namespace
} // namespace lectoro
