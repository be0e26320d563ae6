/*
 * Applies row insertions, deletions and reloads to a loaded table without a full reload. Insert
 * and delete first check that the data source's counts equal the table's current counts adjusted
 * by the request, then update each section's row entries, shift the paths of visible cells and
 * selected rows, rebuild the height indexes and lay out the visible rows again. An out-of-range
 * path or a count mismatch falls back to reloadData. While the table is unloaded or in layout,
 * insert and delete only mark it unloaded for the next layout.
 */
#include "platform/ui/TableView.h"

#include "platform/base/Thread.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Rows inserted, deleted and reloaded in place: the data source must already count the new
// rows, and the rows on screen keep their cells.

namespace ui {

namespace {

// Rows above an inserted or deleted row keep their paths; the ones below move with it.
template<typename Shift>
void remapIndexPaths(std::map<IndexPath, std::shared_ptr<TableViewCell>>& visibleCells,
    std::set<IndexPath>& selectedPaths, const Shift& shift)
{
    // Fresh containers are filled because a shifted path can equal a key not yet moved, which an
    // in-place edit would overwrite.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : visibleCells)
        cells[shift(path)] = cell;
    visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    for (auto& path : selectedPaths)
        selected.insert(shift(path));
    selectedPaths = std::move(selected);
}

// Sorting sets the order inserts and deletes walk in; duplicates would otherwise be counted twice.
std::vector<IndexPath> sortedUnique(const std::vector<IndexPath>& indexPaths)
{
    std::vector<IndexPath> sorted(indexPaths);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Counts as the table last loaded them, before the data source changed.
std::vector<int> rowCounts(const TableView& tableView)
{
    std::vector<int> counts;
    for (int section = 0; section < tableView.numberOfSections(); ++section)
        counts.push_back(tableView.numberOfRowsInSection(section));
    return counts;
}

} // namespace

bool TableView::dataSourceCountsMatch(const std::vector<int>& expected)
{
    auto dataSource = this->dataSource();
    if (!dataSource)
        return false;
    // Negative counts from the data source are read as 0, for sections and rows alike.
    int sections = std::max(0, dataSource->numberOfSectionsInTableView(*this));
    if (sections != static_cast<int>(expected.size()))
        return false;
    for (int section = 0; section < sections; ++section) {
        if (std::max(0, dataSource->numberOfRowsInSection(*this, section)) != expected[section])
            return false;
    }
    return true;
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!m_loaded || m_inLayout) {
        // Not shown yet: the next load reads the new counts.
        m_loaded = false;
        setNeedsLayout();
        return;
    }
    std::vector<IndexPath> sorted = sortedUnique(indexPaths);
    std::vector<int> expected = rowCounts(*this);
    for (auto& indexPath : sorted) {
        if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0) {
            reloadData();
            return;
        }
        ++expected[indexPath.section];
    }
    // Checked after all insertions are counted, so a row past the old end is valid if it fits the
    // new count. Example: a 3-row section with inserts at 3 and 4 expects 5, so both pass; an
    // insert at 6 calls reloadData.
    for (auto& indexPath : sorted) {
        if (indexPath.row >= expected[indexPath.section]) {
            reloadData();
            return;
        }
    }
    if (!dataSourceCountsMatch(expected)) {
        reloadData();
        return;
    }
    auto delegate = this->delegate();
    // Ascending order: each path is in final numbering, so rows from an earlier insertion point
    // shift down before the next one is added.
    for (auto& inserted : sorted) {
        setRowHeightEntry(m_sections[inserted.section], inserted.row, delegate.get(), inserted, true);
        auto shift = [&inserted](const IndexPath& path) {
            return path.section == inserted.section && path.row >= inserted.row
                ? IndexPath(path.section, path.row + 1)
                : path;
        };
        remapIndexPaths(m_visibleCells, m_selection.rawIndexPaths(), shift);
    }
    for (auto& section : m_sections) {
        // The indexes are rebuilt once, after every row has changed.
        if (section.rows)
            section.rows->index.assign(section.rows->heights);
    }
    rebuildSectionIndex();
    layoutVisibleRows();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!m_loaded || m_inLayout) {
        m_loaded = false;
        setNeedsLayout();
        return;
    }
    std::vector<IndexPath> sorted = sortedUnique(indexPaths);
    std::vector<int> expected = rowCounts(*this);
    for (auto& indexPath : sorted) {
        // Checked against the old counts, since a deleted row must exist now.
        if (!isValid(indexPath)) {
            reloadData();
            return;
        }
        --expected[indexPath.section];
    }
    if (!dataSourceCountsMatch(expected)) {
        reloadData();
        return;
    }
    auto delegate = this->delegate();
    // Descending order keeps the paths still to be deleted pointing at their rows.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const IndexPath deleted = *it;
        auto& rows = *m_sections[deleted.section].rows;
        rows.heights.erase(rows.heights.begin() + deleted.row);
        rows.state.erase(rows.state.begin() + deleted.row);
        if (auto visible = m_visibleCells.find(deleted); visible != m_visibleCells.end()) {
            auto cell = std::move(visible->second);
            m_visibleCells.erase(visible);
            endDisplaying(deleted, cell, delegate.get());
        }
        // Removed before the shift, or the row sliding up into this path would show as selected.
        m_selection.rawIndexPaths().erase(deleted);
        auto shift = [&deleted](const IndexPath& path) {
            return path.section == deleted.section && path.row > deleted.row
                ? IndexPath(path.section, path.row - 1)
                : path;
        };
        remapIndexPaths(m_visibleCells, m_selection.rawIndexPaths(), shift);
    }
    for (auto& section : m_sections) {
        if (section.rows)
            section.rows->index.assign(section.rows->heights);
    }
    rebuildSectionIndex();
    layoutVisibleRows();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation)
{
    BASE_ASSERT_MAIN_THREAD();
    // Unlike insert and delete, an unloaded table is not marked for reload here.
    if (!m_loaded || m_inLayout)
        return;
    auto delegate = this->delegate();
    for (auto& indexPath : indexPaths) {
        // Invalid paths are skipped one by one rather than forcing reloadData.
        if (!isValid(indexPath))
            continue;
        auto& section = m_sections[indexPath.section];
        double before = section.height();
        setRowHeightEntry(section, indexPath.row, delegate.get(), indexPath, false);
        // The entry is re-read from the delegate, so the section's change in height is passed on.
        sectionHeightChanged(indexPath.section, section.height() - before);
        // The old cell leaves the visible map and is ended, so it no longer stands for this row
        // when layoutVisibleRows runs.
        if (auto visible = m_visibleCells.find(indexPath); visible != m_visibleCells.end()) {
            auto cell = std::move(visible->second);
            m_visibleCells.erase(visible);
            endDisplaying(indexPath, cell, delegate.get());
        }
    }
    layoutVisibleRows();
}

} // namespace ui
