// The answer boxes of a fixed-layout page as the renderer scales them with their page (a
// phone, a turned device, a spread): the blank's field, an equation and a drop-down's choice
// stay inside their boxes, keep their own text size on a page shown at its own size or larger,
// and shrink with a page drawn smaller, but not below a readable size.

#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/AnswerBoxText.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/TextMetrics.h"

#include <gtest/gtest.h>

namespace lectoro {
namespace {

// The book's blank: 160 x 36 on its page.
const ui::Rect ownBox { { 200, 300 }, { 160, 36 } };

ui::Rect scaled(const ui::Rect& rect, double scale)
{
    return ui::Rect { { rect.origin.x * scale, rect.origin.y * scale },
        { rect.size.width * scale, rect.size.height * scale } };
}

std::shared_ptr<PXLinkVO> blankLink()
{
    auto link = std::make_shared<PXLinkVO>();
    link->linkID = 1051;
    link->linkType = 5;
    link->boxPageRect = ownBox;
    link->boxTansformedRect = ownBox;
    return link;
}

struct PageScale {
    const char* shown;
    double scale;
    double fontSize;
};

// The page's scale on the view, as the devices of the sample book show it.
const PageScale pageScales[] = {
    { "at its own size", 1.0, 17 },
    { "larger than its own size", 1.25, 17 },
    { "a little smaller", 0.8, 13.6 },
    { "on a turned tablet", 2.0 / 3.0, 17 * 2.0 / 3.0 },
    { "on an upright phone", 0.488, answerBoxLeastFontSize },
    { "on a turned phone", 0.366, answerBoxLeastFontSize },
};

void expectInside(const ui::View& box, const ui::View& inner, const char* what, const PageScale& page)
{
    EXPECT_TRUE(box.bounds().insetBy(-0.01, -0.01).contains(inner.frame()))
        << what << " of a page " << page.shown << " is " << inner.frame().size.width << " x "
        << inner.frame().size.height << " in a box " << box.bounds().size.width << " x "
        << box.bounds().size.height;
}

TEST(AnswerBoxScaling, AFieldFollowsItsBoxAsThePageIsDrawnAtEachScale)
{
    uitest::UIScope ui;
    for (const auto& page : pageScales) {
        SCOPED_TRACE(page.shown);
        // Made on the page at one size, then the page scaled as a turn scales it.
        auto field = MVFIB::create(blankLink(), nullptr, false);
        field->setFrame(scaled(ownBox, page.scale));
        field->layoutIfNeeded();
        const auto& text = *field->textField();
        EXPECT_EQ(text.frame(), field->bounds());
        EXPECT_NEAR(text.font().pointSize(), page.fontSize, 0.01);
        EXPECT_LE(ui::TextMetrics::lineHeight(text.font()), text.bounds().size.height);

        auto fib = std::make_shared<SDKFIBVO>();
        fib->text = "x^2 + 1";
        fib->isEquation = true;
        auto equation = FIBMathEquationView::create(blankLink(), fib, ownBox, true);
        equation->setFrame(scaled(ownBox, page.scale));
        equation->layoutIfNeeded();
        expectInside(*equation, *equation->equationLabel(), "the equation", page);
        EXPECT_NEAR(equation->equationLabel()->font().pointSize(), page.fontSize, 0.01);
    }
}

TEST(AnswerBoxScaling, ADropDownsChoiceFollowsItsBoxAsThePageIsDrawnAtEachScale)
{
    uitest::UIScope ui;
    for (const auto& page : pageScales) {
        SCOPED_TRACE(page.shown);
        auto box = MarkupView::create(ownBox);
        box->boxPageRect = ownBox;
        box->updateForDropDownWithInputText("cools", "");
        box->setFrame(scaled(ownBox, page.scale));
        box->layoutIfNeeded();
        auto title = box->titleLabel();
        ASSERT_TRUE(title);
        expectInside(*box, *title, "the choice", page);
        EXPECT_NEAR(title->font().pointSize(), page.fontSize, 0.01)
            << "a choice reads as large as a typed answer";
        EXPECT_LE(ui::TextMetrics::lineHeight(title->font()), box->bounds().size.height);
    }
}

// The rule at its edges: a box with no place on the book's page (made in code) or not yet laid
// out counts as shown at its own size; a box shown smaller in one direction only takes the
// smaller; a low box keeps its line inside it.
TEST(AnswerBoxScaling, TheTextSizeOfABox)
{
    EXPECT_EQ(answerBoxPageScale({ 80, 18 }, std::nullopt), 1);
    EXPECT_EQ(answerBoxPageScale({ 0, 0 }, ownBox), 1);
    EXPECT_EQ(answerBoxPageScale({ 320, 72 }, ownBox), 1);
    EXPECT_DOUBLE_EQ(answerBoxPageScale({ 80, 36 }, ownBox), 0.5);
    EXPECT_EQ(answerBoxFontSize(17, { 0, 0 }, ownBox), 17);
    EXPECT_DOUBLE_EQ(answerBoxFontSize(17, { 160, 20 }, std::nullopt), 12) << "a low box made in code";
    EXPECT_EQ(answerBoxFontSize(17, { 40, 12 }, ownBox), answerBoxLeastFontSize) << "the least size while its line fits";
    EXPECT_DOUBLE_EQ(answerBoxFontSize(17, { 41.8, 9.4 }, ownBox), 9.4 / 1.25)
        << "a box lower than the least size's line keeps its text inside it";
    EXPECT_EQ(answerBoxFontSize(6, { 80, 18 }, ownBox), 6)
        << "text whose own size is below the least keeps it";
}

} // namespace
} // namespace lectoro
