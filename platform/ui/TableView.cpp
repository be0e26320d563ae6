/*
 * Lays out a scrolling table of sections and rows, creating cells only for rows that meet the
 * bounds and headers and footers only near them. Each section keeps its header, row and footer
 * heights, and RowHeightIndex sums them, one index across sections and one per section's rows, so
 * a row's position and the row under a point come from prefix sums and a tree descent rather than
 * a walk over every row. reloadData asks the data source and delegate for counts and heights;
 * layoutVisibleRows then runs on each layout, scroll and resize, recycling cells that left into
 * the reuse pool, obtaining ones that entered, measuring self-sizing rows and lazy headers the
 * first time they come near, and feeding height changes back into the indexes. A reload asked for
 * during that pass waits until it ends.
 */
#include "platform/ui/TableView.h"

#include "platform/base/Thread.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Used when neither the delegate nor estimatedRowHeight gives a positive estimate.
constexpr double defaultEstimatedRowHeight = 44;
// The automatic height of a header or footer made from a title.
constexpr double titleHeaderHeight = 28;

// An automatic header or footer: a view placed by constraints is as tall as they make it
// at the table's width; else the height it was given.
double supplementaryHeight(View& view, double width)
{
    // A cell is judged by its content view's constraints rather than its own.
    if (auto* cell = dynamic_cast<TableViewCell*>(&view))
        return placedByConstraints(*cell->contentView()) ? cell->fittingHeight(width) : view.frame().height();
    if (!placedByConstraints(view))
        return view.frame().height();
    // Fitted at the table's width with free height, then rounded up to a whole point.
    return std::ceil(view.systemLayoutSizeFittingSize({ width, 0 }, LayoutPriority::required,
                                 LayoutPriority::fittingSizeLevel)
            .height);
}

// Half-open overlap. A row ending exactly at the top edge, or starting at the bottom edge, is out;
// a zero-height row counts only when its top lies in [minY, maxY). An empty visible area matches
// nothing.
bool rowIntersectsVisible(const Rect& row, const Rect& visible)
{
    if (visible.height() <= 0)
        return false;
    if (row.height() > 0)
        return row.minY() < visible.maxY() && row.maxY() > visible.minY();
    return row.minY() >= visible.minY() && row.minY() < visible.maxY();
}

} // namespace

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    return std::shared_ptr<TableView>(new TableView(frame, style));
}

// The selection validates paths against the current row counts and updates the visible cell, if
// any, on change. Both callbacks capture this, which is safe only while the table owns the
// selection.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
    , m_selection([this](const IndexPath& indexPath) { return isValid(indexPath); },
          [this](const IndexPath& indexPath, bool selected) {
              if (auto cell = cellForRowAtIndexPath(indexPath))
                  cell->setSelected(selected);
          })
{
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// A new data source marks the table unloaded; the next layoutSubviews reloads everything.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    BASE_ASSERT_MAIN_THREAD();
    m_dataSource = std::move(dataSource);
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    BASE_ASSERT_MAIN_THREAD();
    m_delegate = delegate;
    // The table delegate doubles as the scroll view delegate; an expired one becomes an empty
    // pointer.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // Heights come from the delegate: they are asked again at the next load.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::registerCellClass(const std::string& identifier, CellFactory factory)
{
    m_reusePool.registerFactory(identifier, std::move(factory));
}

// A pooled cell for the identifier first, else a new one from the registered factory, tagged with
// the identifier so it returns to that pool later.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    BASE_ASSERT_MAIN_THREAD();
    if (auto cell = m_reusePool.takePooled(identifier))
        return cell;
    auto cell = m_reusePool.makeNew(identifier);
    if (cell)
        cell->setReuseIdentifier(identifier);
    return cell;
}

// The index path is not used; dequeuing depends on the identifier alone.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, const IndexPath&)
{
    return dequeueReusableCellWithIdentifier(identifier);
}

size_t TableView::reusePoolSize(const std::string& identifier) const
{
    return m_reusePool.size(identifier);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    m_reusePool.enqueue(cell);
}

// The delegate hears of the cell before it enters the pool, so it sees it before any reuse; a cell
// moved under another view is not pulled out.
void TableView::endDisplaying(
    const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell, TableViewDelegate* delegate)
{
    if (cell->superview().get() == this)
        cell->removeFromSuperview();
    if (delegate)
        delegate->didEndDisplayingCell(*this, *cell, indexPath);
    enqueue(cell);
}

// Any negative height means automatic; code reading m_rowHeight treats every non-negative value as
// fixed.
void TableView::setRowHeight(double height)
{
    m_rowHeight = height < 0 ? TableViewAutomaticDimension : height;
}

void TableView::setEstimatedRowHeight(double height)
{
    // Zero leaves the estimate to defaultEstimatedRowHeight.
    m_estimatedRowHeight = std::max(0.0, height);
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height < 0 ? TableViewAutomaticDimension : height;
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height < 0 ? TableViewAutomaticDimension : height;
}

// Precedence: the delegate's height, clamped at 0, then a fixed table height. Otherwise the row is
// automatic and starts at an estimate: delegate, table, then 44. E.g. automatic rows with no
// estimates anywhere give 44 with automatic set.
double TableView::resolvedRowHeight(TableViewDelegate* delegate, const IndexPath& indexPath, bool& automatic)
{
    automatic = false;
    if (delegate) {
        if (auto height = delegate->heightForRowAtIndexPath(*this, indexPath))
            return std::max(0.0, *height);
    }
    if (m_rowHeight >= 0)
        return m_rowHeight;
    automatic = true;
    if (delegate) {
        if (auto estimate = delegate->estimatedHeightForRowAtIndexPath(*this, indexPath);
            estimate && *estimate > 0)
            return *estimate;
    }
    return m_estimatedRowHeight > 0 ? m_estimatedRowHeight : defaultEstimatedRowHeight;
}

// Replacing a row's entry also clears its Measured flag, so an automatic row is measured again
// when next shown.
void TableView::setRowHeightEntry(
    Section& section, int row, TableViewDelegate* delegate, const IndexPath& indexPath, bool insert)
{
    bool automatic = false;
    double height = resolvedRowHeight(delegate, indexPath, automatic);
    if (!section.rows)
        section.rows = std::make_unique<Rows>();
    auto& rows = *section.rows;
    const uint8_t state = automatic ? Rows::Automatic : 0;
    // An insertion leaves the positions to the caller, which rebuilds them once for all rows.
    if (insert) {
        rows.heights.insert(rows.heights.begin() + row, height);
        rows.state.insert(rows.state.begin() + row, state);
    } else {
        // An update adds the difference to the index so prefix sums stay right; e.g. 44 to 60 adds
        // 16.
        rows.index.add(row, height - rows.heights[row]);
        rows.heights[row] = height;
        rows.state[row] = state;
    }
}

// A delegate view wins; else a Label is made from the data source's title and titled is set, which
// fixes its height at 28. Null when neither gives anything.
std::shared_ptr<View> TableView::supplementaryView(
    TableViewDataSource* dataSource, TableViewDelegate* delegate, int section, bool header, bool& titled)
{
    titled = false;
    if (delegate) {
        if (auto view = header ? delegate->viewForHeaderInSection(*this, section)
                               : delegate->viewForFooterInSection(*this, section))
            return view;
    }
    if (!dataSource)
        return nullptr;
    auto title = header ? dataSource->titleForHeaderInSection(*this, section)
                        : dataSource->titleForFooterInSection(*this, section);
    if (!title)
        return nullptr;
    auto label = Label::create();
    label->setText(*title);
    titled = true;
    return label;
}

double TableView::automaticSupplementaryHeight(const std::shared_ptr<View>& view, bool titled)
{
    if (!view)
        return 0;
    return titled ? titleHeaderHeight : supplementaryHeight(*view, bounds().width());
}

// Returns a reference to a static empty pointer when the section holds no views.
const std::shared_ptr<View>& TableView::Section::view(bool header) const
{
    static const std::shared_ptr<View> none;
    if (!views)
        return none;
    return header ? views->header : views->footer;
}

// Views is allocated only for a non-null view and freed once both slots are empty, so a section
// without a header or footer costs only a null pointer.
void TableView::Section::setView(bool header, std::shared_ptr<View> view)
{
    if (!views && !view)
        return;
    if (!views)
        views = std::make_unique<Views>();
    (header ? views->header : views->footer) = std::move(view);
    if (!views->header && !views->footer)
        views.reset();
}

TableView::Section TableView::makeSection(
    TableViewDataSource* dataSource, TableViewDelegate* delegate, int section, int rows)
{
    Section result;
    // A header whose height is known without its view waits for the screen: a table of many
    // sections loads without building (and laying out) a view for each. An automatic one
    // without an estimate is built now, to be measured.
    auto resolve = [&](bool header, double& height, bool& measured) {
        // Precedence: the delegate's height, a fixed table height, then the delegate's estimate,
        // which is asked only when no height came. Any of these defers the view and makes the slot
        // lazy, and only an estimate leaves it unmeasured. E.g. automatic headers with an estimate
        // of 30 give height 30, lazy, not measured.
        std::optional<double> asked;
        std::optional<double> estimate;
        if (delegate) {
            asked = header ? delegate->heightForHeaderInSection(*this, section)
                           : delegate->heightForFooterInSection(*this, section);
            if (!asked)
                estimate = header ? delegate->estimatedHeightForHeaderInSection(*this, section)
                                  : delegate->estimatedHeightForFooterInSection(*this, section);
        }
        double fixed = header ? m_sectionHeaderHeight : m_sectionFooterHeight;
        if (asked || fixed >= 0 || estimate) {
            measured = asked || fixed >= 0;
            height = std::max(0.0, asked ? *asked : fixed >= 0 ? fixed : *estimate);
            return true;
        }
        // With nothing to go on, the view is built and measured now, and the slot is not lazy.
        bool titled = false;
        auto view = supplementaryView(dataSource, delegate, section, header, titled);
        height = automaticSupplementaryHeight(view, titled);
        result.setView(header, std::move(view));
        return false;
    };
    result.headerLazy = resolve(true, result.headerHeight, result.headerMeasured);
    // A section without rows keeps a null rows pointer.
    if (rows > 0) {
        result.rows = std::make_unique<Rows>();
        result.rows->heights.reserve(static_cast<size_t>(rows));
        result.rows->state.reserve(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row)
            setRowHeightEntry(result, row, delegate, { section, row }, true);
        // One linear build after all insertions.
        result.rows->index.assign(result.rows->heights);
    }
    result.footerLazy = resolve(false, result.footerHeight, result.footerMeasured);
    return result;
}

// Clears the slot before detaching the view; a lazy slot is rebuilt by buildNearScreen when
// needed.
void TableView::releaseSupplementary(Section& section, bool header)
{
    auto view = section.view(header);
    if (!view)
        return;
    section.setView(header, nullptr);
    if (view->superview().get() == this)
        view->removeFromSuperview();
    // A header made from a reusable cell goes back to the pool for the next one.
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view); cell && !cell->reuseIdentifier().empty())
        enqueue(cell);
}

// Builds a lazy header or footer when its place falls in the near band, and releases it when it
// leaves.
void TableView::buildNearScreen(int sectionIndex, bool header, double top, const Rect& near)
{
    auto& section = m_sections[sectionIndex];
    double& height = header ? section.headerHeight : section.footerHeight;
    bool& measured = header ? section.headerMeasured : section.footerMeasured;
    // An estimate of 0 still counts as near when its place is.
    const bool isNear = top < near.maxY() && top + std::max(height, 1.0) > near.minY();
    if (!isNear) {
        releaseSupplementary(section, header);
        return;
    }
    if (section.view(header))
        return;
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    bool titled = false;
    auto view = supplementaryView(dataSource.get(), delegate.get(), sectionIndex, header, titled);
    section.setView(header, view);
    // The first view replaces the estimate with its measured height, and the difference goes into
    // the section index; e.g. estimate 30, measured 44 moves every later section down 14.
    if (!measured) {
        double old = height;
        height = automaticSupplementaryHeight(view, titled);
        measured = true;
        sectionHeightChanged(sectionIndex, height - old);
    }
}

// Lazy views are released for rebuilding later; other views stay in their section and are only
// taken off the table, as buildNearScreen never runs for them.
void TableView::leaveSections(int first, int end)
{
    end = std::min(end, numberOfSections());
    for (int index = std::max(first, 0); index < end; ++index) {
        auto& section = m_sections[index];
        for (bool header : { true, false }) {
            const auto& view = section.view(header);
            if (header ? section.headerLazy : section.footerLazy)
                releaseSupplementary(section, header);
            else if (view && view->superview().get() == this)
                view->removeFromSuperview();
        }
    }
}

// A zero change skips the index update.
void TableView::sectionHeightChanged(int section, double delta)
{
    if (delta != 0)
        m_sectionIndex.add(section, delta);
}

// Rebuilds the section index from each section's current height.
void TableView::rebuildSectionIndex()
{
    std::vector<double> heights;
    heights.reserve(m_sections.size());
    for (auto& section : m_sections)
        heights.push_back(section.height());
    m_sectionIndex.assign(heights);
}

void TableView::reloadSections()
{
    // Views of the sections last near the screen are let go while those sections still exist.
    leaveSections(m_nearFirst, m_nearEnd);
    m_nearFirst = m_nearEnd = 0;
    m_sections.clear();
    m_sectionIndex.assign({});
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    if (!dataSource)
        return;
    // Negative section or row counts from the data source are treated as 0.
    int count = std::max(0, dataSource->numberOfSectionsInTableView(*this));
    m_sections.reserve(static_cast<size_t>(count));
    for (int section = 0; section < count; ++section) {
        int rows = std::max(0, dataSource->numberOfRowsInSection(*this, section));
        m_sections.push_back(makeSection(dataSource.get(), delegate.get(), section, rows));
    }
    rebuildSectionIndex();
}

void TableView::reloadData()
{
    BASE_ASSERT_MAIN_THREAD();
    // During a layout pass a reload is only flagged; layoutVisibleRows runs it once the pass is
    // over.
    if (m_inLayout) {
        m_reloadRequestedDuringLayout = true;
        return;
    }
    auto delegate = this->delegate();
    auto visible = std::move(m_visibleCells);
    // Clears the moved-from map, whose state is otherwise unspecified.
    m_visibleCells.clear();
    for (auto& [indexPath, cell] : visible)
        endDisplaying(indexPath, cell, delegate.get());
    // The selection is dropped, as its paths may no longer name the same rows.
    m_selection.rawIndexPaths().clear();
    reloadSections();
    m_loaded = true;
    layoutVisibleRows();
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[section].rowCount();
}

bool TableView::isValid(const IndexPath& indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

double TableView::tableHeaderHeight() const
{
    return m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
}

// The table header plus the heights of all earlier sections.
double TableView::sectionTop(int section) const
{
    return tableHeaderHeight() + m_sectionIndex.prefix(section);
}

Rect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    auto& entry = m_sections[section];
    return { 0, sectionTop(section), bounds().width(), entry.height() };
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return { 0, sectionTop(section), bounds().width(), m_sections[section].headerHeight };
}

Rect TableView::rectForFooterInSection(int section) const
{
    // The bottom slice of the section's rect, as tall as the footer.
    Rect sectionRect = rectForSection(section);
    if (sectionRect.isEmpty() && section >= numberOfSections())
        return {};
    double footer = m_sections[section].footerHeight;
    return { 0, sectionRect.maxY() - footer, bounds().width(), footer };
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    if (!isValid(indexPath))
        return {};
    return rowRect(indexPath);
}

// No bounds check: callers pass a valid path. E.g. section top 100, header 28, rows of 44: row 2
// starts at 100 + 28 + 88 = 216.
Rect TableView::rowRect(const IndexPath& indexPath) const
{
    auto& entry = m_sections[indexPath.section];
    auto& rows = *entry.rows;
    double y = sectionTop(indexPath.section) + entry.headerHeight + rows.index.prefix(indexPath.row);
    return { 0, y, bounds().width(), rows.heights[indexPath.row] };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point) const
{
    double top = tableHeaderHeight();
    // The section under the point, found through the running sum of section heights.
    int section = m_sectionIndex.rowsEndingAtOrAbove(point.y - top);
    if (point.y < top || section >= numberOfSections())
        return std::nullopt;
    auto& entry = m_sections[section];
    if (!entry.rows)
        return std::nullopt;
    double rowsTop = top + m_sectionIndex.prefix(section) + entry.headerHeight;
    double rowsHeight = entry.rows->index.total();
    // Points on a header, on a footer or in a section without rows match no row.
    if (point.y < rowsTop || point.y >= rowsTop + rowsHeight)
        return std::nullopt;
    int row = entry.rows->index.rowsEndingAtOrAbove(point.y - rowsTop);
    if (row < entry.rows->index.size())
        return IndexPath(section, row);
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::obtainCell(
    TableViewDataSource* dataSource, const IndexPath& indexPath)
{
    // A data source returning null gets an empty cell. Taking the cell out of the pool stops one
    // cell being handed out twice.
    auto cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
    if (!cell)
        cell = TableViewCell::create();
    m_reusePool.remove(cell);
    return cell;
}

void TableView::placeSupplementary(const std::shared_ptr<View>& view, const Rect& rect, const Rect& visible)
{
    if (!view)
        return;
    // Views of zero height or off the visible area are taken off the table but kept.
    if (rect.height() > 0 && rowIntersectsVisible(rect, visible)) {
        view->setFrame(rect);
        if (view->superview().get() != this)
            addSubview(view);
    } else if (view->superview().get() == this) {
        view->removeFromSuperview();
    }
}

void TableView::layoutVisibleRows()
{
    // Guard against re-entry from layout and scroll callbacks triggered while cells are placed.
    if (m_inLayout)
        return;
    m_inLayout = true;
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    Rect visible = bounds();
    double width = visible.width();
    if (m_backgroundView)
        m_backgroundView->setFrame(visible);

    double y = 0;
    if (m_tableHeaderView) {
        // The table header keeps its own height but takes the table's width.
        y = m_tableHeaderView->frame().height();
        m_tableHeaderView->setFrame({ 0, 0, width, y });
    }
    // Cells that left the bounds go back to the pool first, so the rows coming in can
    // reuse them.
    std::vector<IndexPath> leaving;
    for (auto& [indexPath, cell] : m_visibleCells) {
        if (!isValid(indexPath) || !rowIntersectsVisible(rowRect(indexPath), visible))
            leaving.push_back(indexPath);
    }
    for (auto& indexPath : leaving) {
        // m_visibleCells keeps only cells that stay; the loop below takes them over.
        auto cell = std::move(m_visibleCells[indexPath]);
        m_visibleCells.erase(indexPath);
        endDisplaying(indexPath, cell, delegate.get());
    }

    std::map<IndexPath, std::shared_ptr<TableViewCell>> nowVisible;
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> appeared;
    // Lazy headers and footers are built a screen ahead of the edges, so scrolling meets them
    // measured; only the sections within that band are visited.
    const Rect near { visible.minX(), visible.minY() - visible.height(), visible.width(), visible.height() * 3 };
    const int count = numberOfSections();
    const double sectionsTop = y;
    // The first section reaching the band's top; the loop below stops at the first section
    // starting at or below its bottom.
    int first = std::min(count, m_sectionIndex.rowsEndingAtOrAbove(near.minY() - sectionsTop));
    y = sectionsTop + m_sectionIndex.prefix(first);
    int sectionIndex = first;
    for (; sectionIndex < count && y < near.maxY(); ++sectionIndex) {
        auto& section = m_sections[sectionIndex];
        if (section.headerLazy)
            buildNearScreen(sectionIndex, true, y, near);
        placeSupplementary(section.view(true), { 0, y, width, section.headerHeight }, visible);
        y += section.headerHeight;
        double rowsTop = y;
        if (auto* rows = section.rows.get()) {
            int rowCount = static_cast<int>(rows->heights.size());
            // Only the rows from the one under the top edge down to the bottom edge.
            int row = dataSource ? rows->index.rowsEndingAtOrAbove(visible.minY() - rowsTop) : rowCount;
            double rowTop = rowsTop + rows->index.prefix(row);
            for (; row < rowCount && rowTop < visible.maxY(); ++row) {
                Rect rowRect { 0, rowTop, width, rows->heights[row] };
                if (rowIntersectsVisible(rowRect, visible)) {
                    IndexPath indexPath(sectionIndex, row);
                    std::shared_ptr<TableViewCell> cell;
                    // A cell already showing this path is kept; a new one is reported to
                    // willDisplayCell after the pass.
                    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end()) {
                        cell = std::move(it->second);
                        m_visibleCells.erase(it);
                    } else {
                        cell = obtainCell(dataSource.get(), indexPath);
                        appeared.emplace_back(indexPath, cell);
                    }
                    uint8_t& state = rows->state[row];
                    // An automatic row is measured once, with its real cell. A non-positive result
                    // keeps the estimate but still marks the row measured. Any change goes into
                    // both indexes, so later rows and sections shift, and rowTop advances by the
                    // new height.
                    if ((state & Rows::Automatic) && !(state & Rows::Measured)) {
                        double measured = cell->fittingHeight(width);
                        if (measured > 0) {
                            double delta = measured - rows->heights[row];
                            rows->index.add(row, delta);
                            rows->heights[row] = measured;
                            sectionHeightChanged(sectionIndex, delta);
                        }
                        state |= Rows::Measured;
                        rowRect.size.height = rows->heights[row];
                    }
                    cell->setFrame(rowRect);
                    if (cell->superview().get() != this)
                        addSubview(cell);
                    cell->setSelected(m_selection.contains(indexPath));
                    cell->layoutIfNeeded();
                    nowVisible[indexPath] = cell;
                }
                rowTop += rowRect.height();
            }
        }
        // Recomputed from the full rows height, since the loop stopped at the bottom edge.
        y = rowsTop + section.rowsHeight();
        if (section.footerLazy)
            buildNearScreen(sectionIndex, false, y, near);
        placeSupplementary(section.view(false), { 0, y, width, section.footerHeight }, visible);
        y += section.footerHeight;
    }
    // Sections the last pass visited and this one did not give up their headers and footers.
    leaveSections(m_nearFirst, std::min(m_nearEnd, first));
    leaveSections(std::max(m_nearFirst, sectionIndex), m_nearEnd);
    m_nearFirst = first;
    m_nearEnd = sectionIndex;
    // The total already holds heights measured during this pass.
    y = sectionsTop + m_sectionIndex.total();
    if (m_tableFooterView) {
        double height = m_tableFooterView->frame().height();
        m_tableFooterView->setFrame({ 0, y, width, height });
        y += height;
    }
    // Cells left in the old map were not placed this pass, and are ended and pooled.
    auto gone = std::move(m_visibleCells);
    m_visibleCells = std::move(nowVisible);
    for (auto& [indexPath, cell] : gone)
        endDisplaying(indexPath, cell, delegate.get());
    setContentSize({ width, y });
    reorderSubviews();
    // Cleared before the callbacks, so a reload from willDisplayCell runs at once rather than
    // being deferred.
    m_inLayout = false;

    if (delegate) {
        for (auto& [indexPath, cell] : appeared)
            delegate->willDisplayCell(*this, *cell, indexPath);
    }
    if (m_reloadRequestedDuringLayout) {
        m_reloadRequestedDuringLayout = false;
        reloadData();
    }
}

void TableView::reorderSubviews()
{
    // Back to front: background, table header, then sections top to bottom with their
    // headers and footers above their rows, table footer. Other subviews follow.
    std::vector<std::shared_ptr<View>> order;
    auto take = [&](const std::shared_ptr<View>& view) {
        if (view && view->superview().get() == this)
            order.push_back(view);
    };
    take(m_backgroundView);
    take(m_tableHeaderView);
    // Only sections near the screen are visited. A section's cells are found from {section, 0}
    // while the map's keys keep that section.
    for (int section = m_nearFirst; section < std::min(m_nearEnd, numberOfSections()); ++section) {
        for (auto it = m_visibleCells.lower_bound({ section, 0 });
             it != m_visibleCells.end() && it->first.section == section; ++it)
            take(it->second);
        take(m_sections[section].view(true));
        take(m_sections[section].view(false));
    }
    take(m_tableFooterView);
    // A view is inserted only where the order differs; subviews outside the order end up after it,
    // in their previous order.
    for (size_t index = 0; index < order.size(); ++index) {
        if (index >= subviews().size() || subviews()[index] != order[index])
            insertSubview(order[index], index);
    }
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // The first layout with a data source loads everything; without one the table stays empty.
    if (!m_loaded) {
        if (dataSource())
            reloadData();
        return;
    }
    layoutVisibleRows();
}

void TableView::contentOffsetDidChange()
{
    ScrollView::contentOffsetDidChange();
    if (m_loaded)
        layoutVisibleRows();
}

void TableView::boundsSizeDidChange(const Size& oldSize)
{
    ScrollView::boundsSizeDidChange(oldSize);
    if (!m_loaded)
        return;
    // A width change clears every row's Measured flag. Lazy headers and footers are released and
    // marked unmeasured unless a delegate or fixed table height sets them; the stored height stays
    // the estimate until they are measured again.
    if (oldSize.width != bounds().width()) {
        // Self-sized rows, and lazy headers and footers, are measured again at the new width.
        auto delegate = this->delegate();
        for (int index = 0; index < numberOfSections(); ++index) {
            auto& section = m_sections[index];
            if (section.rows) {
                for (auto& state : section.rows->state)
                    state &= static_cast<uint8_t>(~Rows::Measured);
            }
            if (section.headerLazy && !(delegate && delegate->heightForHeaderInSection(*this, index))
                && m_sectionHeaderHeight < 0) {
                releaseSupplementary(section, true);
                section.headerMeasured = false;
            }
            if (section.footerLazy && !(delegate && delegate->heightForFooterInSection(*this, index))
                && m_sectionFooterHeight < 0) {
                releaseSupplementary(section, false);
                section.footerMeasured = false;
            }
        }
    }
    layoutVisibleRows();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    // In the map's key order.
    for (auto& [indexPath, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (auto& [indexPath, cell] : m_visibleCells)
        paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

// A linear search over the visible cells, matched by address.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (auto& [indexPath, visibleCell] : m_visibleCells) {
        if (visibleCell.get() == &cell)
            return indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return nullptr;
    const auto& view = m_sections[section].view(true);
    // Null for a header that is built but not on the table, e.g. one outside the visible area.
    return view && view->superview().get() == this ? view : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return nullptr;
    const auto& view = m_sections[section].view(false);
    return view && view->superview().get() == this ? view : nullptr;
}

// Takes the old view of a slot (header, footer, background) out of the table, if it is
// still ours, and puts the new one in the slot.
void TableView::replaceSlotView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (slot && slot->superview().get() == this)
        slot->removeFromSuperview();
    slot = std::move(view);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    replaceSlotView(m_tableHeaderView, std::move(view));
    // The header's height comes from its own frame; rows are repositioned only once the table has
    // loaded.
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    if (m_loaded)
        layoutVisibleRows();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    replaceSlotView(m_tableFooterView, std::move(view));
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    if (m_loaded)
        layoutVisibleRows();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSlotView(m_backgroundView, std::move(view));
    if (m_backgroundView) {
        // Kept at the back and sized to the bounds; later layout passes size it again.
        insertSubview(m_backgroundView, 0);
        m_backgroundView->setFrame(bounds());
    }
}

} // namespace ui
