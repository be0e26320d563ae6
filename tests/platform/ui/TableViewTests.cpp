/*
 * Checks a table view against a recording data source and a recording delegate. Each test builds a
 * fixture that registers a reusable cell class, wires the source and delegate, and puts a 320 by
 * 200 table in a window. The tests then drive reloads, scrolling, taps and row updates, and check
 * which cells the table asked for, where it placed them and which delegate calls it made in which
 * order. The source logs each cell request into a vector that tests clear between steps, and the
 * delegate logs its calls as "name [s, r]" strings, so expected sequences are compared as whole
 * vectors. Other helpers cover measured and constraint-sized rows, whose heights come from the
 * cells themselves rather than a fixed row height.
 */
#include "platform/testing/Interaction.h"
#include "platform/testing/Landing.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

// A Default-style cell with a private constructor, so it is built only through make, which the
// fixture registers under the identifier "row".
class CountingCell : public TableViewCell {
public:
    // make uses new rather than make_shared because make_shared cannot reach the private
    // constructor.
    static std::shared_ptr<TableViewCell> make(const std::string& identifier)
    {
        return std::shared_ptr<CountingCell>(new CountingCell(identifier));
    }
    std::string_view className() const override { return "CountingCell"; }
    // Runs the base reset first, then blanks the label, so a cell taken from the pool shows no old
    // row until the source sets new text.
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        textLabel()->setText("");
    }

private:
    explicit CountingCell(const std::string& identifier)
        : TableViewCell(ui::TableViewCellStyle::Default, identifier)
    {
    }
};

// Rows "s.r"; records every cell request.
class RecordingTableSource : public ui::TableViewDataSource {
public:
    // The row count for each section, where the vector's size is the section count;
    // numberOfRowsInSection indexes it directly, so the table must only ask for sections below
    // rows.size(). The default is one section of 100 rows.
    std::vector<int> rows { 100 };
    // Header titles by section number; a section missing from the map answers nullopt and gets no
    // title header.
    std::map<int, std::string> titles;
    // Every index path the table requested, in request order, including requests answered with a
    // null cell.
    std::vector<IndexPath> asked;
    // When set, requests are still logged but answered with null, without dequeuing, to see how
    // the table copes.
    bool nullCells = false;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return rows[section]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(
        TableView& table, const IndexPath& indexPath) override
    {
        asked.push_back(indexPath);
        if (nullCells)
            return nullptr;
        // Dequeues under "row", the identifier the fixture registers, so the table can hand back a
        // pooled cell or build one from the registered factory.
        auto cell = table.dequeueReusableCellWithIdentifier("row", indexPath);
        // Sets the text to section and row, so section 0 row 10 reads "0.10"; tests read this back
        // to confirm that a reused cell was refilled for its new row.
        cell->textLabel()->setText(std::to_string(indexPath.section) + "." + std::to_string(indexPath.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
    {
        auto it = titles.find(section);
        // std::optional(it->second) deduces optional<string>, so both arms of the conditional
        // share one type.
        return it == titles.end() ? std::nullopt : std::optional(it->second);
    }
};

// A delegate whose public fields steer its answers and whose calls vector records the selection
// and display callbacks in the order the table makes them.
class RecordingTableDelegate : public ui::TableViewDelegate {
public:
    // Row heights by index path; a row absent from the map answers nullopt, leaving its height to
    // the table's rowHeight.
    std::map<IndexPath, double> heights;
    // When set, willSelect answers this path instead of the tapped one, so the selection lands
    // elsewhere.
    std::optional<IndexPath> redirect;
    // When set, willSelect answers nullopt; the "refused" case expects this to leave the previous
    // selection untouched and to skip didSelect.
    bool refuseSelection = false;
    // Rows answered false by shouldHighlight; the "not highlightable" case expects such a tap to
    // produce no delegate calls and no selection.
    std::set<IndexPath> unhighlightable;
    std::vector<std::string> calls;

    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        auto it = heights.find(indexPath);
        return it == heights.end() ? std::nullopt : std::optional(it->second);
    }
    bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        return !unhighlightable.count(indexPath);
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        // Logged before deciding the answer, so a refused or redirected tap still shows which row
        // was tapped.
        calls.push_back("willSelect " + indexPath.toString());
        if (refuseSelection)
            return std::nullopt;
        // Both arms are optional<IndexPath>; with no redirect the tapped row is accepted as is.
        return redirect ? redirect : indexPath;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        calls.push_back("didSelect " + indexPath.toString());
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        calls.push_back("didDeselect " + indexPath.toString());
    }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& indexPath) override
    {
        calls.push_back("willDisplay " + indexPath.toString());
    }
    void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath& indexPath) override
    {
        calls.push_back("didEndDisplaying " + indexPath.toString());
    }
};

// Members are initialised in declaration order, so the UI scope exists before the table is
// created. The constructor wires the cell class, source and delegate before any test reloads.
struct TableFixture {
    uitest::UIScope scope;
    std::shared_ptr<RecordingTableSource> dataSource = std::make_shared<RecordingTableSource>();
    std::shared_ptr<RecordingTableDelegate> delegate = std::make_shared<RecordingTableDelegate>();
    // 320 by 200 points; at the default 44-point rows this shows five rows at offset 0.
    std::shared_ptr<TableView> table = TableView::create({ 0, 0, 320, 200 });

    TableFixture()
    {
        // The factory is only called when the table dequeues "row" and neither the pool nor an
        // existing cell can serve, which first happens on a reload or layout.
        table->registerCellClass(
            "row", [](const std::string& identifier) { return CountingCell::make(identifier); });
        table->setDataSource(dataSource);
        table->setDelegate(delegate);
        // On screen, where a finger can reach its rows.
        scope.window()->addSubview(table);
    }

    // An inclusive range of rows in one section: rows(0, 10, 14) gives the five paths 10 to 14,
    // and from greater than to gives an empty vector.
    std::vector<IndexPath> rows(int section, int from, int to) const
    {
        std::vector<IndexPath> paths;
        for (int row = from; row <= to; ++row)
            paths.emplace_back(section, row);
        return paths;
    }
};

// Only rows that intersect the bounds get cells. 100 rows of 44 points make a content height of
// 4400, row 2 sits at 2 x 44 = 88, and row 5 starts at 220, past the 200-point bounds, so it has
// no cell.
TEST(TableViewTests, ReloadAsksForExactlyTheVisibleRows)
{
    TableFixture fixture;
    fixture.table->reloadData();
    // 200 points of 44-point rows: rows 0 to 4 (row 4 spans 176 to 220).
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 0, 4));
    EXPECT_EQ(fixture.table->indexPathsForVisibleRows(), fixture.rows(0, 0, 4));
    EXPECT_EQ(fixture.table->contentSize(), ui::Size(320, 4400));
    EXPECT_EQ(fixture.table->cellForRowAtIndexPath({ 0, 2 })->frame(), ui::Rect(0, 88, 320, 44));
    EXPECT_FALSE(fixture.table->cellForRowAtIndexPath({ 0, 5 }));
}

TEST(TableViewTests, ScrollingReusesCellsThatLeftTheBounds)
{
    TableFixture fixture;
    fixture.table->reloadData();
    // Kept so that the cells after the scroll can be matched against these by identity.
    auto firstCells = fixture.table->visibleCells();
    fixture.dataSource->asked.clear();

    // 440 is 10 x 44, so row 10's top meets the top of the bounds and rows 10 to 14 cover 440 to
    // 660 against a window of 440 to 640.
    fixture.table->setContentOffset({ 0, 440 });
    // Rows 10 to 14 now; the five cells that left came back from the pool.
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 10, 14));
    auto nowCells = fixture.table->visibleCells();
    // Raw pointers make identity checks easy; all five first cells must reappear.
    std::set<TableViewCell*> before;
    for (auto& cell : firstCells)
        before.insert(cell.get());
    for (auto& cell : nowCells) {
        EXPECT_TRUE(before.count(cell.get()));
        // One reuse each: every first-screen cell left the bounds and was dequeued once for a new
        // row.
        EXPECT_EQ(cell->reuseCount(), 1);
    }
    EXPECT_EQ(fixture.table->cellForRowAtIndexPath({ 0, 10 })->existingTextLabel()->text(), "0.10");
    // Frames are in content coordinates, so row 10 sits at y 440 whatever the offset.
    EXPECT_EQ(fixture.table->cellForRowAtIndexPath({ 0, 10 })->frame(), ui::Rect(0, 440, 320, 44));

    fixture.dataSource->asked.clear();
    // The window is now 462 to 662: row 10 (440 to 484) is still partly in, and row 15 (660 to
    // 704) enters by 2 points.
    fixture.table->setContentOffset({ 0, 462 });
    // Row 10 half out, row 15 half in: only row 15 is new.
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 15, 15));
    // No row left the bounds in this step, so row 15's cell cannot have come from a returned cell,
    // and the pool, emptied by the last scroll, stays empty.
    EXPECT_EQ(fixture.table->reusePoolSize("row"), 0u);
}

// A reload should drop the selection and refill the same visible cells, each taken through the
// pool once rather than built anew.
TEST(TableViewTests, ReloadDataReusesTheVisibleCellsAndClearsSelection)
{
    TableFixture fixture;
    fixture.table->reloadData();
    fixture.table->selectRowAtIndexPath(IndexPath(0, 1));
    auto before = fixture.table->visibleCells();
    fixture.table->reloadData();
    EXPECT_FALSE(fixture.table->indexPathForSelectedRow());
    EXPECT_EQ(fixture.table->visibleCells().size(), before.size());
    for (auto& cell : fixture.table->visibleCells())
        EXPECT_EQ(cell->reuseCount(), 1);
}

// Nothing is requested before the first layout; layoutIfNeeded alone loads the table, and five
// 44-point rows cover the 200-point height.
TEST(TableViewTests, FirstLayoutLoadsTheTable)
{
    TableFixture fixture;
    EXPECT_TRUE(fixture.dataSource->asked.empty());
    fixture.table->layoutIfNeeded();
    EXPECT_EQ(fixture.table->visibleCells().size(), 5u);
}

// A table header, a per-row delegate height, a table-wide rowHeight and a titled section combine
// into one running sum of heights.
TEST(TableViewTests, HeightsFromDelegateRowHeightAndTitles)
{
    TableFixture fixture;
    fixture.dataSource->rows = { 2, 3 };
    fixture.dataSource->titles = { { 1, "Second" } };
    // Only row (0, 1) gets a delegate height; every other row falls back to the rowHeight of 30
    // set below.
    fixture.delegate->heights = { { { 0, 1 }, 100 } };
    fixture.table->setRowHeight(30);
    auto header = ui::View::create({ 0, 0, 320, 50 });
    fixture.table->setTableHeaderView(header);
    fixture.table->reloadData();

    // Header 50; section 0: 30 + 100; section 1: title 28 + 3 x 30.
    EXPECT_EQ(fixture.table->rectForRowAtIndexPath({ 0, 0 }), ui::Rect(0, 50, 320, 30));
    EXPECT_EQ(fixture.table->rectForRowAtIndexPath({ 0, 1 }), ui::Rect(0, 80, 320, 100));
    EXPECT_EQ(fixture.table->rectForHeaderInSection(1), ui::Rect(0, 180, 320, 28));
    EXPECT_EQ(fixture.table->rectForRowAtIndexPath({ 1, 0 }), ui::Rect(0, 208, 320, 30));
    // 50 + 30 + 100 + 28 + 3 x 30 = 298.
    EXPECT_EQ(fixture.table->contentSize().height, 298);
    // Section 1 has three rows, so row 3 is out of range and answers an empty rect.
    EXPECT_EQ(fixture.table->rectForRowAtIndexPath({ 1, 3 }), ui::Rect());
    // y 190 falls inside section 1's title header (180 to 208), which is not a row.
    EXPECT_EQ(fixture.table->indexPathForRowAtPoint({ 10, 190 }), std::nullopt);
    EXPECT_EQ(fixture.table->indexPathForRowAtPoint({ 10, 210 }), IndexPath(1, 0));

    // The window becomes 150 to 350, which brings section 1's header (180 to 208) into view so its
    // view exists.
    fixture.table->setContentOffset({ 0, 150 });
    auto title = std::dynamic_pointer_cast<ui::Label>(fixture.table->headerViewForSection(1));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Second");
    EXPECT_EQ(title->frame(), ui::Rect(0, 180, 320, 28));
}

// A cell that reports a fixed height at any width; its reuse identifier is empty because its
// source builds a fresh cell for each request and never dequeues.
class SizingCell : public TableViewCell {
public:
    static std::shared_ptr<TableViewCell> make(double height)
    {
        return std::shared_ptr<SizingCell>(new SizingCell(height));
    }
    // Keeps the offered width and replaces the height, so a height of 0 gives the table nothing to
    // use and the row keeps its estimate.
    ui::Size sizeThatFits(const ui::Size& size) const override { return { size.width, m_height }; }

private:
    explicit SizingCell(double height)
        : TableViewCell(ui::TableViewCellStyle::Default, "")
        , m_height(height)
    {
    }
    double m_height;
};

// A source of 50 rows that builds a new SizingCell for each request: 60 points tall, except row 1.
class SizingSource : public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(TableView&, int) override { return 50; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        // Row 1 has no opinion of its own height and keeps the estimate.
        return SizingCell::make(indexPath.row == 1 ? 0 : 60);
    }
};

// A list of the sizing source's rows at automatic height, loaded.
std::shared_ptr<TableView> automaticTable(
    const std::shared_ptr<SizingSource>& source, double height, double estimatedRowHeight)
{
    // The table is not added to a window; reloadData loads it directly.
    auto table = TableView::create({ 0, 0, 320, height });
    // With automatic dimension, rows that have had a cell take the cell's measured height, and all
    // others use estimatedRowHeight.
    table->setRowHeight(ui::TableViewAutomaticDimension);
    table->setEstimatedRowHeight(estimatedRowHeight);
    table->setDataSource(source);
    table->reloadData();
    return table;
}

// Estimate 20 against a 100-point table. Row 0 measures 60 (0 to 60), row 1 keeps 20 (60 to 80),
// and row 2 measures 60 (80 to 140) and crosses the bottom, so three rows are visible. Row 3 never
// had a cell and keeps the estimate, and the content height is 60 + 20 + 60 + 47 x 20 = 1080.
TEST(TableViewTests, AutomaticRowsUseTheEstimateUntilTheirCellIsMeasured)
{
    uitest::UIScope scope;
    auto source = std::make_shared<SizingSource>();
    auto table = automaticTable(source, 100, 20);
    // Row 0 measures 60, row 1 keeps 20: rows 0 and 1 fill 80, row 2 (60) starts at 80.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), 60);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 1 }).height(), 20);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 2 }), ui::Rect(0, 80, 320, 60));
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 3 }).height(), 20);
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 3u);
    EXPECT_EQ(table->contentSize().height, 60 + 20 + 60 + 47 * 20);
}

// Rows estimated taller than they measure: taken to the last row, the list ends on it, with
// no empty room below, though the rows passed on the way were only measured as they came on.
TEST(TableViewTests, ScrollingToTheLastAutomaticRowEndsOnIt)
{
    uitest::UIScope scope;
    auto source = std::make_shared<SizingSource>();
    // Estimate 112 against 60-point cells: the unmeasured content starts near 50 x 112 = 5600 and
    // shrinks as rows get measured during the scroll.
    auto table = automaticTable(source, 200, 112);
    table->scrollToRowAtIndexPath({ 0, 49 }, ui::TableViewScrollPosition::Bottom);
    // A second layout lets heights measured during the scroll settle before the last row's rect is
    // read.
    table->layoutIfNeeded();
    const ui::Rect last = table->rectForRowAtIndexPath({ 0, 49 });
    EXPECT_EQ(last.height(), 60);
    // DOUBLE_EQ tolerates rounding accumulated in the running sum of heights.
    EXPECT_DOUBLE_EQ(last.maxY(), table->contentOffset().y + table->bounds().height());
    EXPECT_DOUBLE_EQ(table->contentSize().height, last.maxY());
}

// A row placed by constraints: a wrapping label 12 below the top and 12 above the bottom,
// between a 20-point leading inset and a 40-point badge on the trailing side.
class ConstrainedCell : public TableViewCell {
public:
    // Builds the cell, adds the label and badge to its content view, turns off autoresizing
    // constraints for both, and activates the layout below.
    static std::shared_ptr<ConstrainedCell> make(const std::string& text)
    {
        std::shared_ptr<ConstrainedCell> cell(new ConstrainedCell());
        const auto& content = cell->contentView();
        cell->label = ui::Label::create();
        // Zero lines lets the label wrap to as many lines as its width needs.
        cell->label->setNumberOfLines(0);
        cell->label->setFont(ui::Font::systemFont(17));
        cell->label->setText(text);
        auto badge = ui::View::create();
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> { cell->label, badge }) {
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            content->addSubview(view);
        }
        auto bottom = content->bottomAnchor().constraintEqualTo(cell->label->bottomAnchor(), 12);
        // One below required, so when the content view's height is set from outside, this gap can
        // give way rather than conflict with the required constraints.
        bottom->setPriority(ui::LayoutPriority::required - 1);
        ui::Constraint::activate({
            cell->label->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 20),
            cell->label->topAnchor().constraintEqualTo(content->topAnchor(), 12),
            bottom,
            cell->label->trailingAnchor().constraintLessThanOrEqualTo(badge->leadingAnchor()),
            badge->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
            badge->topAnchor().constraintEqualTo(content->topAnchor()),
            badge->widthAnchor().constraintEqualToConstant(40),
            badge->heightAnchor().constraintEqualToConstant(30),
        });
        return cell;
    }
    // Kept so that a test can read the label's frame after layout.
    std::shared_ptr<ui::Label> label;

private:
    ConstrainedCell()
        : TableViewCell(ui::TableViewCellStyle::Default, "")
    {
    }
};

// Acts as both source and delegate; each request builds a new ConstrainedCell, and the header,
// when set, is another ConstrainedCell sized the same way.
class ConstrainedSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> texts;
    std::optional<std::string> header;
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(texts.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        // Indexed by row without a check; the row count is texts.size(), so the table only asks
        // for rows in range.
        return ConstrainedCell::make(texts[indexPath.row]);
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int) override
    {
        return header ? ConstrainedCell::make(*header) : nullptr;
    }
};

// What a label of that text needs at that width, with the row's 24 points around it.
double rowHeightFor(const std::string& text, double labelWidth)
{
    // Builds a label like the cell's own, so its fitted size stands for the cell's label at that
    // width.
    auto label = ui::Label::create();
    label->setNumberOfLines(0);
    label->setFont(ui::Font::systemFont(17));
    label->setText(text);
    // The text height is rounded up, then 12 above and 12 below are added; a 20.3-point text gives
    // 21 + 24 = 45.
    return std::ceil(label->sizeThatFits({ labelWidth, 0 }).height) + 24;
}

TEST(TableViewTests, RowsPlacedByConstraintsAreAsTallAsTheirConstraintsMakeThemAtTheTablesWidth)
{
    uitest::UIScope scope;
    const std::string shortText = "One line";
    const std::string longText = "A title long enough to wrap over several lines of a narrow table, "
                                 "and then some more words so that it wraps again when the table turns";
    auto source = std::make_shared<ConstrainedSource>();
    source->texts = { shortText, longText };
    source->header = longText;
    auto table = TableView::create({ 0, 0, 320, 600 });
    table->setRowHeight(ui::TableViewAutomaticDimension);
    table->setEstimatedRowHeight(44);
    table->setDataSource(source);
    table->setDelegate(source);
    scope.window()->addSubview(table);
    table->reloadData();
    // Settles the first load before the loop changes the width.
    uitest::settleLayout();

    struct Case {
        double width;
    };
    for (const Case& at : { Case { 320 }, Case { 700 } }) {
        SCOPED_TRACE("table width " + std::to_string(at.width));
        // Each pass changes only the width; the reload and settling below must re-fit every row at
        // that width.
        table->setFrame({ 0, 0, at.width, 600 });
        table->reloadData();
        uitest::settleLayout();
        // 320 gives a label width of 260 and 700 gives 640, after the 20-point inset and the
        // 40-point badge.
        const double labelWidth = at.width - 20 - 40;
        const double headerHeight = rowHeightFor(longText, labelWidth);
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), headerHeight) << "the header is fitted too";
        // The short row is as tall as its badge or its line, whichever is taller.
        EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), std::max(30.0, rowHeightFor(shortText, labelWidth)));
        const ui::Rect longRow = table->rectForRowAtIndexPath({ 0, 1 });
        EXPECT_EQ(longRow.height(), rowHeightFor(longText, labelWidth));
        // The wrapped text is shown whole inside its row, not cut at the estimate.
        auto cell = std::dynamic_pointer_cast<ConstrainedCell>(table->cellForRowAtIndexPath({ 0, 1 }));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame(), longRow);
        // The label's bottom plus the 12-point gap equals the row height, so the lowered-priority
        // bottom constraint holds exactly at the fitted height.
        EXPECT_EQ(cell->label->frame().maxY() + 12, longRow.height());
        EXPECT_LE(cell->label->frame().width(), labelWidth);
    }
    // Guards the test's premise: if the long text fitted equally at both widths, the loop could
    // not show that rows are re-fitted.
    EXPECT_GT(rowHeightFor(longText, 320 - 60), rowHeightFor(longText, 700 - 60)) << "the case wraps differently";
}

// Each case starts from a fresh fixture, sets up an optional preselection and the delegate's
// answers, taps one row, then compares the delegate's calls, the selected paths and each visible
// cell's selected flag. Note that toggling off under multiple selection expects didDeselect
// without any willSelect.
TEST(TableViewTests, UserTapGoesThroughTheDelegate)
{
    struct Case {
        const char* name;
        bool multiple;
        std::optional<IndexPath> preselected;
        IndexPath tapped;
        std::optional<IndexPath> redirect;
        bool refuse;
        bool unhighlightable;
        std::vector<std::string> calls;
        std::vector<IndexPath> selected;
    };
    const Case cases[] = {
        { "plain", false, std::nullopt, { 0, 2 }, std::nullopt, false, false,
            { "willSelect [0, 2]", "didSelect [0, 2]" }, { { 0, 2 } } },
        { "replaces the previous row", false, IndexPath(0, 1), { 0, 2 }, std::nullopt, false, false,
            { "willSelect [0, 2]", "didDeselect [0, 1]", "didSelect [0, 2]" }, { { 0, 2 } } },
        { "redirected", false, std::nullopt, { 0, 2 }, IndexPath(0, 3), false, false,
            { "willSelect [0, 2]", "didSelect [0, 3]" }, { { 0, 3 } } },
        { "refused", false, IndexPath(0, 1), { 0, 2 }, std::nullopt, true, false, { "willSelect [0, 2]" },
            { { 0, 1 } } },
        { "not highlightable", false, std::nullopt, { 0, 2 }, std::nullopt, false, true, {}, {} },
        { "multiple adds", true, IndexPath(0, 1), { 0, 2 }, std::nullopt, false, false,
            { "willSelect [0, 2]", "didSelect [0, 2]" }, { { 0, 1 }, { 0, 2 } } },
        { "multiple toggles off", true, IndexPath(0, 2), { 0, 2 }, std::nullopt, false, false,
            { "didDeselect [0, 2]" }, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TableFixture fixture;
        fixture.table->setAllowsMultipleSelection(testCase.multiple);
        fixture.table->reloadData();
        // A nullopt preselection is expected to leave nothing selected, as the plain case's single
        // selected row shows.
        fixture.table->selectRowAtIndexPath(testCase.preselected);
        // Cleared after preselecting, so only the tap's callbacks are compared.
        fixture.delegate->calls.clear();
        fixture.delegate->redirect = testCase.redirect;
        fixture.delegate->refuseSelection = testCase.refuse;
        if (testCase.unhighlightable)
            fixture.delegate->unhighlightable.insert(testCase.tapped);

        uitest::tapRow(*fixture.table, testCase.tapped);
        EXPECT_EQ(fixture.delegate->calls, testCase.calls);
        EXPECT_EQ(fixture.table->indexPathsForSelectedRows(), testCase.selected);
        for (auto& indexPath : fixture.table->indexPathsForVisibleRows()) {
            // A linear search of the expected list decides whether this visible row's cell must
            // show as selected.
            bool selected = std::find(testCase.selected.begin(), testCase.selected.end(), indexPath)
                != testCase.selected.end();
            EXPECT_EQ(fixture.table->cellForRowAtIndexPath(indexPath)->isSelected(), selected) << indexPath;
        }
    }
}

// willDeselect answers both for a row the tap toggles off and for the row a single
// selection gives up; only the toggled row's answer must still be in range.
TEST(TableViewTests, WillDeselectMayCancelOrRedirectATapsDeselection)
{
    // Extends the recording delegate with willDeselect, whose answers come from a map of
    // optionals: a nullopt entry cancels, a path redirects, and a missing key allows the row as
    // asked.
    class DeselectionDelegate : public RecordingTableDelegate {
    public:
        std::map<IndexPath, std::optional<IndexPath>> answers;

        std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) override
        {
            calls.push_back("willDeselect " + indexPath.toString());
            auto it = answers.find(indexPath);
            // With no entry the row itself is returned, which lets the deselection go ahead.
            return it == answers.end() ? std::optional(indexPath) : it->second;
        }
    };
    struct Case {
        const char* name;
        bool multiple;
        IndexPath preselected;
        IndexPath tapped;
        std::optional<IndexPath> answer;
        bool tappedThrough;
        std::vector<std::string> calls;
        std::vector<IndexPath> selected;
    };
    const Case cases[] = {
        { "gives up the previous row", false, { 0, 1 }, { 0, 2 }, IndexPath(0, 1), true,
            { "willSelect [0, 2]", "willDeselect [0, 1]", "didDeselect [0, 1]", "didSelect [0, 2]" },
            { { 0, 2 } } },
        { "keeps the previous row", false, { 0, 1 }, { 0, 2 }, std::nullopt, true,
            { "willSelect [0, 2]", "willDeselect [0, 1]", "didSelect [0, 2]" }, { { 0, 1 }, { 0, 2 } } },
        { "toggles off", true, { 0, 2 }, { 0, 2 }, IndexPath(0, 2), true,
            { "willDeselect [0, 2]", "didDeselect [0, 2]" }, {} },
        { "toggle off cancelled", true, { 0, 2 }, { 0, 2 }, std::nullopt, false, { "willDeselect [0, 2]" },
            { { 0, 2 } } },
        { "toggle off redirected out of range", true, { 0, 2 }, { 0, 2 }, IndexPath(0, 500), false,
            { "willDeselect [0, 2]" }, { { 0, 2 } } },
    };
    // In the single-selection case "keeps the previous row", cancelling the give-up leaves two
    // rows selected even with multiple selection off. In the out-of-range case, the answer (0,
    // 500) lies past the 100 rows, so the tap is expected to fail and change nothing.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TableFixture fixture;
        auto delegate = std::make_shared<DeselectionDelegate>();
        fixture.table->setDelegate(delegate);
        fixture.table->setAllowsMultipleSelection(testCase.multiple);
        fixture.table->reloadData();
        fixture.table->selectRowAtIndexPath(testCase.preselected);
        delegate->calls.clear();
        // Stored under the preselected row because that is the row willDeselect is asked about in
        // every case, whether it is given up or toggled off.
        delegate->answers[testCase.preselected] = testCase.answer;

        // tapRow reports whether the tap went through, which is false when the toggle-off is
        // cancelled or sent out of range.
        EXPECT_EQ(uitest::tapRow(*fixture.table, testCase.tapped), testCase.tappedThrough);
        EXPECT_EQ(delegate->calls, testCase.calls);
        EXPECT_EQ(fixture.table->indexPathsForSelectedRows(), testCase.selected);
    }
}

// A tap on a view inside a cell selects that cell's row; turning selection off clears the current
// selection and makes later taps fail.
TEST(TableViewTests, TapOnACellViewSelectsItsRowUnlessSelectionIsOff)
{
    TableFixture fixture;
    fixture.table->reloadData();
    auto label = fixture.table->cellForRowAtIndexPath({ 0, 3 })->textLabel();
    EXPECT_TRUE(uitest::tap(*label));
    EXPECT_EQ(fixture.table->indexPathForSelectedRow(), IndexPath(0, 3));
    fixture.table->setAllowsSelection(false);
    EXPECT_FALSE(fixture.table->indexPathForSelectedRow());
    EXPECT_FALSE(uitest::tap(*label));
}

// Selection belongs to the index path, not the cell. At offset 440 the cell that showed row 1 now
// shows another row and must not look selected, and scrolling back marks whichever cell receives
// row 1. The last check shows that programmatic selection makes no didSelect call.
TEST(TableViewTests, SelectionFollowsCellsAcrossReuse)
{
    TableFixture fixture;
    fixture.table->reloadData();
    fixture.table->selectRowAtIndexPath(IndexPath(0, 1));
    fixture.table->setContentOffset({ 0, 440 });
    for (auto& cell : fixture.table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
    fixture.table->setContentOffset({ 0, 0 });
    EXPECT_TRUE(fixture.table->cellForRowAtIndexPath({ 0, 1 })->isSelected());
    EXPECT_TRUE(fixture.delegate->calls.end()
        == std::find(fixture.delegate->calls.begin(), fixture.delegate->calls.end(), "didSelect [0, 1]"));
}

// With 44-point rows and a 200-point table, row 10 spans 440 to 484. Middle centres it: 462 - 100
// = 362. Bottom puts its bottom at the bottom of the bounds: 484 - 200 = 284. None leaves an
// already visible row alone and scrolls an off-screen lower row like Bottom. Row 99's top (4356)
// is clamped to the last offset, 4400 - 200 = 4200, and row 0 at Bottom (44 - 200) is clamped to
// 0.
TEST(TableViewTests, ScrollToRowPositions)
{
    struct Case {
        IndexPath row;
        ui::TableViewScrollPosition position;
        double offset;
    };
    using Position = ui::TableViewScrollPosition;
    const Case cases[] = {
        { { 0, 10 }, Position::Top, 440 },
        { { 0, 10 }, Position::Middle, 440 + 22 - 100 },
        { { 0, 10 }, Position::Bottom, 484 - 200 },
        { { 0, 2 }, Position::None, 0 },
        { { 0, 10 }, Position::None, 484 - 200 },
        { { 0, 99 }, Position::Top, 4400 - 200 },
        { { 0, 0 }, Position::Bottom, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(
            testing::Message() << testCase.row << " position " << static_cast<int>(testCase.position));
        TableFixture fixture;
        fixture.table->reloadData();
        fixture.table->scrollToRowAtIndexPath(testCase.row, testCase.position);
        EXPECT_DOUBLE_EQ(fixture.table->contentOffset().y, testCase.offset);
        // The target row has a cell right after the call, without a separate layout.
        EXPECT_TRUE(fixture.table->cellForRowAtIndexPath(testCase.row));
    }
}

// With ten 44-point rows, rows 0 to 4 are visible and row 1 is selected.
TEST(TableViewTests, InsertAndDeleteRowsShiftVisibleCellsAndSelection)
{
    TableFixture fixture;
    fixture.dataSource->rows = { 10 };
    fixture.table->reloadData();
    fixture.table->selectRowAtIndexPath(IndexPath(0, 1));
    auto oldRow1 = fixture.table->cellForRowAtIndexPath({ 0, 1 });
    fixture.dataSource->asked.clear();

    // Two rows in at the top: old rows 0 to 2 slide to 2 to 4, old 3 and 4 leave.
    fixture.dataSource->rows = { 12 };
    // The paths are given out of order; the table is expected to ask for the new rows in ascending
    // order, 0 then 1.
    fixture.table->insertRowsAtIndexPaths({ { 0, 1 }, { 0, 0 } });
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 0, 1));
    EXPECT_EQ(fixture.table->cellForRowAtIndexPath({ 0, 3 }), oldRow1);
    EXPECT_EQ(fixture.table->indexPathForSelectedRow(), IndexPath(0, 3));
    EXPECT_TRUE(oldRow1->isSelected());
    // The table's own row count follows the source's 12 after the update.
    EXPECT_EQ(fixture.table->numberOfRowsInSection(0), 12);

    // Deleting the selected row pulls the next one (old row 3, now row 4) into view.
    fixture.dataSource->asked.clear();
    fixture.dataSource->rows = { 11 };
    // The selected row, old row 1, is deleted; the rows below move up one, and old row 3 (now row
    // 4) enters the bounds and is the only one asked for.
    fixture.table->deleteRowsAtIndexPaths({ { 0, 3 } });
    EXPECT_FALSE(fixture.table->indexPathForSelectedRow());
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 4, 4));
    EXPECT_EQ(fixture.table->indexPathsForVisibleRows(), fixture.rows(0, 0, 4));
    // 11 x 44 = 484.
    EXPECT_EQ(fixture.table->contentSize().height, 11 * 44);
}

// The source is left at 10 rows, so neither update matches the count the table would expect after
// it, and the table is expected to reload all five visible rows each time.
TEST(TableViewTests, UpdatesThatDoNotMatchTheDataSourceReloadInstead)
{
    TableFixture fixture;
    fixture.dataSource->rows = { 10 };
    fixture.table->reloadData();
    fixture.dataSource->asked.clear();
    // The data source still answers 10 rows.
    fixture.table->insertRowsAtIndexPaths({ { 0, 0 } });
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 0, 4));
    fixture.dataSource->asked.clear();
    // Row 42 is also past the 10 rows.
    fixture.table->deleteRowsAtIndexPaths({ { 0, 42 } });
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 0, 4));
    EXPECT_EQ(fixture.table->numberOfRowsInSection(0), 10);
}

// Only (0, 1) is on screen; (0, 50) is off-screen and section 3 does not exist, so neither causes
// a request.
TEST(TableViewTests, ReloadRowsAsksAgainOnlyForVisibleOnes)
{
    TableFixture fixture;
    fixture.table->reloadData();
    fixture.dataSource->asked.clear();
    fixture.table->reloadRowsAtIndexPaths({ { 0, 1 }, { 0, 50 }, { 3, 0 } });
    EXPECT_EQ(fixture.dataSource->asked, fixture.rows(0, 1, 1));
}

// With null cells the table still shows one cell per row and calls willDisplay for each in row
// order.
TEST(TableViewTests, DisplayCallbacksAndNullCells)
{
    TableFixture fixture;
    fixture.dataSource->rows = { 3 };
    fixture.dataSource->nullCells = true;
    fixture.table->reloadData();
    EXPECT_EQ(fixture.table->visibleCells().size(), 3u);
    EXPECT_EQ(fixture.delegate->calls,
        (std::vector<std::string> { "willDisplay [0, 0]", "willDisplay [0, 1]", "willDisplay [0, 2]" }));
    fixture.delegate->calls.clear();
    fixture.dataSource->rows = { 1 };
    // On reload all three old cells end before the single new row is displayed, even row 0, whose
    // path is unchanged.
    fixture.table->reloadData();
    EXPECT_EQ(fixture.delegate->calls,
        (std::vector<std::string> { "didEndDisplaying [0, 0]", "didEndDisplaying [0, 1]",
            "didEndDisplaying [0, 2]", "willDisplay [0, 0]" }));
}

// An unknown identifier with an empty pool gives null. After a class is registered, a fresh cell
// of that class is built with the identifier and a reuse count of 0.
TEST(TableViewTests, DequeueWithoutRegistrationOrPool)
{
    uitest::UIScope scope;
    auto table = TableView::create({ 0, 0, 320, 200 });
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("unknown"));
    table->registerCellClass<TableViewCell>("plain");
    auto cell = table->dequeueReusableCellWithIdentifier("plain");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "plain");
    EXPECT_EQ(cell->reuseCount(), 0);
}

// The only shared_ptr to the source ends with this block; the test expects the table not to keep
// it alive, so the reload finds zero sections, no cells, and a tap that hits nothing.
TEST(TableViewTests, ExpiredDataSourceShowsNothing)
{
    uitest::UIScope scope;
    auto table = TableView::create({ 0, 0, 320, 200 });
    {
        auto source = std::make_shared<RecordingTableSource>();
        table->setDataSource(source);
    }
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_FALSE(uitest::tapRow(*table, { 0, 0 }));
}

// The disclosure indicator takes 40 points, leaving a 280-point content view; with 16-point insets
// the labels get 280 - 32 = 248.
TEST(TableViewTests, StandardCellLayoutAndSizing)
{
    uitest::UIScope scope;
    auto subtitle = TableViewCell::create(ui::TableViewCellStyle::Subtitle, "s");
    subtitle->setFrame({ 0, 0, 320, 60 });
    subtitle->textLabel()->setText("Title");
    subtitle->detailTextLabel()->setText("Detail");
    subtitle->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    subtitle->layoutIfNeeded();
    EXPECT_EQ(subtitle->contentView()->frame(), ui::Rect(0, 0, 280, 60));
    // The title and its subtitle stand together in the middle of the row.
    EXPECT_EQ(subtitle->textLabel()->frame(), ui::Rect(16, 12, 248, 21));
    // The title (12 to 33) and detail (33 to 48) leave 12 points above and below in the 60-point
    // row.
    EXPECT_EQ(subtitle->detailTextLabel()->frame(), ui::Rect(16, 33, 248, 15));
    EXPECT_GE(subtitle->sizeThatFits({ 320, 0 }).height, 44);
    // Without a subtitle the title is centred in the row, level with its accessory.
    subtitle->detailTextLabel()->setText("");
    subtitle->setNeedsLayout();
    subtitle->layoutIfNeeded();
    EXPECT_EQ(subtitle->textLabel()->frame(), ui::Rect(16, 0, 248, 60));

    auto plain = TableViewCell::create();
    EXPECT_FALSE(plain->detailTextLabel());
    // A Default cell has no detail label, and with no text its fitted height is 0.
    EXPECT_EQ(plain->sizeThatFits({ 320, 0 }).height, 0);
}

} // namespace

namespace {

// Three sections with an empty one in the middle; no headers are set, so the expected positions
// are a plain running sum of row heights.
TEST(TableViewTests, VisibleRowsMatchARunningSumOfVariedHeights)
{
    TableFixture fixture;
    fixture.dataSource->rows = { 700, 0, 300 };
    for (int section : { 0, 2 }) {
        for (int row = 0; row < fixture.dataSource->rows[section]; ++row)
            fixture.delegate->heights[{ section, row }] = 10 + (row * 7 + section) % 13 + 0.5 * (row % 2);
    }
    fixture.table->reloadData();
    // Recomputes visibility independently: a row counts if it overlaps the open interval from top
    // to bottom, so a row that only touches an edge is left out.
    auto expectedRows = [&fixture](double top, double bottom) {
        std::vector<IndexPath> rows;
        double y = 0;
        for (int section = 0; section < 3; ++section) {
            for (int row = 0; row < fixture.dataSource->rows[section]; ++row) {
                // Every row of the two filled sections has an entry, so operator[] only reads
                // here.
                double height = fixture.delegate->heights[{ section, row }];
                if (y < bottom && y + height > top)
                    rows.emplace_back(section, row);
                y += height;
            }
        }
        return rows;
    };
    // The last offset is the bottom of the content, so the expected rows end at section 2's last
    // row.
    for (double offset : { 0.0, 123.25, 4321.5, 9000.0, fixture.table->contentSize().height - 200 }) {
        SCOPED_TRACE(offset);
        fixture.table->setContentOffset({ 0, offset });
        EXPECT_EQ(fixture.table->indexPathsForVisibleRows(), expectedRows(offset, offset + 200));
        for (auto& indexPath : fixture.table->indexPathsForVisibleRows())
            EXPECT_EQ(fixture.table->cellForRowAtIndexPath(indexPath)->frame(),
                fixture.table->rectForRowAtIndexPath(indexPath));
    }
    auto middle = fixture.table->rectForRowAtIndexPath({ 2, 150 });
    // A point at the middle of row (2, 150) maps back to that row.
    EXPECT_EQ(fixture.table->indexPathForRowAtPoint({ 1, middle.midY() }), IndexPath(2, 150));
}

// A header of a given height, counted as the table asks for it.
class CountingHeaders : public RecordingTableDelegate {
public:
    int made = 0;
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return 20; }
    std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int section) override
    {
        ++made;
        auto header = ui::Label::create();
        header->setText("Section " + std::to_string(section));
        return header;
    }
};

// Ten thousand sections of a 20-point header and one 30-point row: the table builds the
// headers within a screen of the bounds only, and finds rows and places anywhere in it through
// the running sum of the sections' heights.
TEST(TableViewTests, ALongTableBuildsOnlyTheHeadersNearTheScreen)
{
    constexpr int sections = 10000;
    TableFixture fixture;
    auto headers = std::make_shared<CountingHeaders>();
    fixture.table->setDelegate(headers);
    fixture.table->setRowHeight(30);
    // Ten thousand sections of one row each, 20 + 30 = 50 points per section.
    fixture.dataSource->rows.assign(sections, 1);
    // The first layout loads the table with no explicit reload.
    fixture.table->layoutIfNeeded();
    // The screen (200) and the one below it: at most 400 / 50 sections' headers and a part.
    EXPECT_LE(headers->made, 9);
    // 10000 x 50 = 500000.
    EXPECT_EQ(fixture.table->contentSize().height, sections * 50);
    auto first = std::dynamic_pointer_cast<ui::Label>(fixture.table->headerViewForSection(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Section 0");
    // Section 5000 starts at 250000, and its row follows the 20-point header.
    EXPECT_EQ(fixture.table->rectForRowAtIndexPath({ 5000, 0 }), ui::Rect(0, 5000 * 50 + 20, 320, 30));
    // Section 7000's row spans 350020 to 350050, so y 350025 is inside it, while 350005 falls in
    // that section's header.
    EXPECT_EQ(fixture.table->indexPathForRowAtPoint({ 10, 7000 * 50 + 25 }), IndexPath(7000, 0));
    EXPECT_EQ(fixture.table->indexPathForRowAtPoint({ 10, 7000 * 50 + 5 }), std::nullopt) << "a header";

    headers->made = 0;
    // The last screen: 500000 - 200 = 499800.
    fixture.table->setContentOffset({ 0, sections * 50 - 200 });
    EXPECT_LE(headers->made, 9);
    EXPECT_EQ(fixture.table->indexPathsForVisibleRows().back(), IndexPath(sections - 1, 0));
    auto last = std::dynamic_pointer_cast<ui::Label>(fixture.table->headerViewForSection(sections - 1));
    ASSERT_TRUE(last);
    // The last header starts at 9999 x 50 = 499950.
    EXPECT_EQ(last->frame(), ui::Rect(0, (sections - 1) * 50, 320, 20));
    // Section 0 is far from the screen, so its header view has been dropped.
    EXPECT_EQ(fixture.table->headerViewForSection(0), nullptr);
    EXPECT_LT(fixture.table->subviews().size(), 20u) << "views far from the screen stayed in the table";
}

} // namespace
