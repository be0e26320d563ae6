/*
 * Runs the report setup screen: a header with back and cancel, a chapters/learners segmented
 * switch, a select-all button, a table of tickable rows and a next button. Each segment keeps its
 * own row list and its own set of ticked row ids. setData fills whichever segment is on screen
 * when it is called, so the owner switches segment before handing over that segment's rows. Ticks
 * are kept by id rather than row position, and ticks whose id left the list are dropped when new
 * rows arrive. The delegate hears of segment changes, back and cancel, and on next gets the ticked
 * chapter and learner ids; every data change ends in refresh, which does nothing until the view
 * has loaded.
 */
#include "LectoroSDKWithReader/teacherreview/report/GenerateReportViewController.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewLearner.h"
#include "LectoroSDKWithReader/teacherreview/report/GenerateReportParser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace lectoro {

namespace {

// Layout sizes used by viewDidLayoutSubviews; the table takes whatever height is left between the
// select-all row and the footer.
constexpr double reportHeaderHeight = 50;
constexpr double reportInset = 16;
constexpr double reportSegmentHeight = 32;
constexpr double reportSelectAllHeight = 36;
constexpr double reportFooterHeight = 56;
constexpr double reportButtonWidth = 70;

// Disabled titles turn light grey, which is how select-all and next look when refresh disables
// them; with no theme colour titles are black.
std::shared_ptr<ui::Button> reportButton(const std::string& title, const std::optional<ui::Color>& color)
{
    auto button = ui::Button::create();
    button->setTitle(title);
    button->setTitleColor(color.value_or(ui::Color::black()));
    button->setTitleColor(ui::Color::lightGray(), ui::ControlState::Disabled);
    button->setFont(chrome::customFont(16));
    return button;
}

// A tick box on every row, not only a mark on the chosen ones: with nothing chosen yet a
// row with no box gives no hint that it can be chosen at all. The boxes are the icon font's,
// as the share settings draw theirs.
std::shared_ptr<ui::View> tickBox(bool ticked, const std::optional<ui::Color>& color)
{
    constexpr double side = 26;
    auto box = ui::Label::create();
    box->setFrame({ 0, 0, side, side });
    box->setTextAlignment(ui::TextAlignment::Center);
    box->setFont(chrome::iconFont(20));
    box->setTextColor(color.value_or(ui::Color::black()));
    box->setText(ticked ? ICON_CHECKEDBOX : ICON_UNCHECKEDBOX);
    // The tick state is also given as the accessibility value "1" or "0", since the icon glyph
    // does not read as text.
    box->setAccessibilityValue(std::string(ticked ? "1" : "0"));
    return box;
}

} // namespace

// The controller is owned by a shared_ptr from the start; viewDidLoad relies on this when it calls
// shared_from_this for its weak callbacks.
std::shared_ptr<GenerateReportViewController> GenerateReportViewController::create(std::optional<ui::Color> themeColor)
{
    return std::shared_ptr<GenerateReportViewController>(new GenerateReportViewController(std::move(themeColor)));
}

GenerateReportViewController::GenerateReportViewController(std::optional<ui::Color> themeColor)
    : m_themeColor(std::move(themeColor))
{
}

// MARK: - Data

void GenerateReportViewController::setData(const base::Value& rows)
{
    // A value that is not a list empties the segment's rows instead of keeping the old ones.
    const auto* list = rows.asList();
    (m_segment == ChapterSegment ? m_chapters : m_learners) = list ? *list : base::Value::List {};
    // Runs before refresh so that the next button's enabling already ignores ids that are no
    // longer listed. Example: ticks {a, b} and new rows a, c leave ticks {a}.
    keepListedTicks();
    refresh();
}

void GenerateReportViewController::setStatusData(const base::Value& status)
{
    // A value that is not a dictionary clears every status, so every learner then shows as not
    // submitted.
    const auto* dictionary = status.asDictionary();
    m_status = dictionary ? *dictionary : base::Value::Dictionary {};
    refresh();
}

bool GenerateReportViewController::hasSubmittedWork(const std::string& learnerID) const
{
    // Only a status whose text is "1" counts as handed in; a missing id or any other value reads
    // as not submitted.
    const auto* value = m_status.find(learnerID);
    return value && value->description() == "1";
}

// An empty result means the row has no usable id: a null chapter id, or a learner record
// readLearnerRecord cannot read. Such rows can never be ticked and are skipped by select-all.
std::string GenerateReportViewController::rowID(const base::Value& row, Segment segment)
{
    if (segment == ChapterSegment) {
        const auto& id = row[chapterIDKey];
        return id.isNull() ? std::string() : id.description();
    }
    auto learner = readLearnerRecord(row);
    return learner ? learner->learnerID : std::string();
}

const base::Value::List& GenerateReportViewController::rowsOnScreen() const
{
    return m_segment == ChapterSegment ? m_chapters : m_learners;
}

std::set<std::string>& GenerateReportViewController::ticksOnScreen()
{
    return m_segment == ChapterSegment ? m_selectedChapters : m_selectedLearners;
}

// Only the segment on screen is pruned; the other segment's ticks stay as they were.
void GenerateReportViewController::keepListedTicks()
{
    std::set<std::string> listed;
    for (const auto& row : rowsOnScreen())
        listed.insert(rowID(row, m_segment));
    auto& ticks = ticksOnScreen();
    std::erase_if(ticks, [&](const std::string& id) { return !listed.contains(id); });
}

// Walks the row lists rather than the tick sets, so ids come out in list order, one per ticked
// row. Chapters send the row's raw id value and learners the row's user.id value, not the text
// form the ticks are keyed by.
base::Value GenerateReportViewController::reportData() const
{
    base::Value::List chapterIDs;
    for (const auto& row : m_chapters) {
        if (m_selectedChapters.contains(rowID(row, ChapterSegment)))
            chapterIDs.push_back(row[chapterIDKey]);
    }
    base::Value::List learnerIDs;
    for (const auto& row : m_learners) {
        if (m_selectedLearners.contains(rowID(row, StudentSegment)))
            learnerIDs.push_back(row["user"]["id"]);
    }
    return base::Value::Dictionary { { chapterIDKey, std::move(chapterIDs) }, { studentIDKey, std::move(learnerIDs) } };
}

// MARK: - Taps

void GenerateReportViewController::selectSegment(Segment segment)
{
    // The control is only set when it differs, because this also runs from the control's own
    // change event. The delegate is told after m_segment changes, so rows it hands back through
    // setData land in the new segment.
    m_segment = segment;
    if (m_segmentedControl && m_segmentedControl->selectedSegmentIndex() != segment)
        m_segmentedControl->setSelectedSegmentIndex(segment);
    refresh();
    if (auto listener = delegate()) {
        if (segment == ChapterSegment)
            listener->didSelectChapterSegmentForGenerateReport();
        else
            listener->didSelectStudentSegmentForGenerateReport();
    }
}

void GenerateReportViewController::toggleRow(size_t row)
{
    const auto& rows = rowsOnScreen();
    if (row >= rows.size())
        return;
    const std::string id = rowID(rows[row], m_segment);
    // A row without an id could not be named in the request.
    if (id.empty())
        return;
    auto& ticks = ticksOnScreen();
    // erase returns 0 when the id was not ticked, so one tap ticks the row and the next tap
    // unticks it.
    if (!ticks.erase(id))
        ticks.insert(id);
    refresh();
}

void GenerateReportViewController::toggleAll()
{
    auto& ticks = ticksOnScreen();
    std::set<std::string> every;
    for (const auto& row : rowsOnScreen()) {
        if (auto id = rowID(row, m_segment); !id.empty())
            every.insert(id);
    }
    // Clears only when every listed id is already ticked; otherwise ticks them all. Example: three
    // rows with two ticked, so the first tap ticks the third and a second tap clears all three.
    ticks = ticks == every ? std::set<std::string> {} : every;
    refresh();
}

void GenerateReportViewController::cancelTapped()
{
    if (auto listener = delegate())
        listener->didTapOnCancelForGenerateReport();
}

void GenerateReportViewController::backTapped()
{
    if (auto listener = delegate())
        listener->didTapOnBackForGenerateReport();
}

void GenerateReportViewController::nextTapped()
{
    // The same rule refresh uses to enable the button: at least one chapter and one learner,
    // whichever segment is on screen.
    if (m_selectedChapters.empty() || m_selectedLearners.empty())
        return;
    if (auto listener = delegate())
        listener->didTapOnNextToSendMailWithReportData(reportData());
}

// MARK: - Views

void GenerateReportViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Control callbacks hold the controller only weakly, so the controls its view owns do not keep
    // it alive.
    std::weak_ptr<GenerateReportViewController> weak
        = std::static_pointer_cast<GenerateReportViewController>(shared_from_this());
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    // Turns a member function into a control target that does nothing once the controller is gone.
    auto on = [weak](void (GenerateReportViewController::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };

    m_header = ui::View::create();
    root->addSubview(m_header);
    m_backButton = reportButton(std::string(ICON_BACK), m_themeColor);
    m_backButton->setFont(chrome::iconFont(18));
    m_backButton->setAccessibilityIdentifier("GenerateReportBackButton");
    m_backButton->addTarget(ui::ControlEvent::TouchUpInside, on(&GenerateReportViewController::backTapped));
    m_header->addSubview(m_backButton);
    m_titleLabel = ui::Label::create();
    m_titleLabel->setText(teacherReviewLocalizedString("GENERATE_REPORT"));
    m_titleLabel->setFont(chrome::customFont(18));
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_header->addSubview(m_titleLabel);
    m_cancelButton = reportButton(teacherReviewLocalizedString("CANCEL"), m_themeColor);
    m_cancelButton->setAccessibilityIdentifier("GenerateReportCancelButton");
    m_cancelButton->addTarget(ui::ControlEvent::TouchUpInside, on(&GenerateReportViewController::cancelTapped));
    m_header->addSubview(m_cancelButton);

    m_segmentedControl = ui::SegmentedControl::create({ teacherReviewLocalizedString("GENERATE_REPORT_CHAPTERS"),
        teacherReviewLocalizedString("GENERATE_REPORT_STUDENTS") });
    m_segmentedControl->setSelectedSegmentIndex(m_segment);
    m_segmentedControl->setSelectedSegmentTintColor(m_themeColor);
    // The selected segment is filled with the theme's dark icon colour; its title must read on it.
    m_segmentedControl->setTitleColor(m_themeColor.value_or(ui::Color::black()));
    m_segmentedControl->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
    // noSegment is ignored; any index other than StudentSegment maps to chapters.
    m_segmentedControl->addTarget(ui::ControlEvent::ValueChanged, [weak](ui::Control& control) {
        auto self = weak.lock();
        auto& segments = static_cast<ui::SegmentedControl&>(control);
        if (self && segments.selectedSegmentIndex() != ui::SegmentedControl::noSegment)
            self->selectSegment(segments.selectedSegmentIndex() == StudentSegment ? StudentSegment : ChapterSegment);
    });
    root->addSubview(m_segmentedControl);

    m_selectAllButton = reportButton(teacherReviewLocalizedString("GENERATE_REPORT_SELECT_ALL"), m_themeColor);
    m_selectAllButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    m_selectAllButton->addTarget(ui::ControlEvent::TouchUpInside, on(&GenerateReportViewController::toggleAll));
    root->addSubview(m_selectAllButton);

    m_tableView = ui::TableView::create();
    // Subtitle rows: a learner's row says whether the learner handed in work.
    m_tableView->registerCellClass(rowReuseIdentifier, [](const std::string& reuseIdentifier) {
        return ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, reuseIdentifier);
    });
    auto self = weak.lock();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(m_tableView);
    m_emptyLabel = ui::Label::create();
    m_emptyLabel->setTextAlignment(ui::TextAlignment::Center);
    m_emptyLabel->setFont(chrome::customFont(15));
    root->addSubview(m_emptyLabel);

    m_nextButton = reportButton(teacherReviewLocalizedString("GENERATE_REPORT_NEXT"), m_themeColor);
    m_nextButton->setAccessibilityIdentifier("GenerateReportNextButton");
    m_nextButton->addTarget(ui::ControlEvent::TouchUpInside, on(&GenerateReportViewController::nextTapped));
    root->addSubview(m_nextButton);
    // refresh returns early until the table exists, so this call shows any rows or statuses set
    // before the view loaded.
    refresh();
}

void GenerateReportViewController::viewDidLayoutSubviews()
{
    // Returns when called before load or before viewDidLoad built the header. Example at 768 by
    // 1024: cancel at x 682, segment from y 50, select-all from y 90, table from y 126 with height
    // 842, next at y 968.
    auto root = viewIfLoaded();
    if (!root || !m_header)
        return;
    const auto bounds = root->bounds();
    const double width = bounds.width();
    const double inner = std::max(0.0, width - 2 * reportInset);
    m_header->setFrame({ 0, 0, width, reportHeaderHeight });
    m_backButton->setFrame({ 0, 0, reportHeaderHeight, reportHeaderHeight });
    m_cancelButton->setFrame({ std::max(0.0, width - reportButtonWidth - reportInset), 0, reportButtonWidth, reportHeaderHeight });
    m_titleLabel->setFrame({ reportHeaderHeight, 0, std::max(0.0, width - 2 * (reportButtonWidth + reportInset)), reportHeaderHeight });
    double y = reportHeaderHeight;
    m_segmentedControl->setFrame({ reportInset, y, inner, reportSegmentHeight });
    y += reportSegmentHeight + 8;
    m_selectAllButton->setFrame({ reportInset, y, inner, reportSelectAllHeight });
    y += reportSelectAllHeight;
    const double tableHeight = std::max(0.0, bounds.height() - y - reportFooterHeight);
    m_tableView->setFrame({ 0, y, width, tableHeight });
    m_emptyLabel->setFrame({ reportInset, y, inner, std::min(tableHeight, 60.0) });
    m_nextButton->setFrame({ std::max(0.0, width - reportButtonWidth - reportInset), y + tableHeight, reportButtonWidth,
        reportFooterHeight });
}

void GenerateReportViewController::refresh()
{
    if (!m_tableView)
        return;
    // The empty label replaces the table when the segment has no rows, and its text follows the
    // segment on screen.
    const bool empty = rowsOnScreen().empty();
    m_emptyLabel->setText(teacherReviewLocalizedString(
        m_segment == ChapterSegment ? "GENERATE_REPORT_NO_CHAPTERS" : "GENERATE_REPORT_NO_STUDENTS"));
    m_emptyLabel->setHidden(!empty);
    m_tableView->setHidden(empty);
    m_selectAllButton->setEnabled(!empty);
    m_nextButton->setEnabled(!m_selectedChapters.empty() && !m_selectedLearners.empty());
    m_tableView->reloadData();
}

// MARK: - Table

int GenerateReportViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(rowsOnScreen().size());
}

std::shared_ptr<ui::TableViewCell> GenerateReportViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(rowReuseIdentifier, indexPath);
    const auto& rows = rowsOnScreen();
    // A missing cell, or a row outside the current list, is returned as dequeued without being
    // filled.
    if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size())
        return cell;
    const auto& row = rows[indexPath.row];
    std::string text;
    std::string detail;
    // Chapter rows show their title; a learner record readLearnerRecord cannot read leaves the row
    // blank with no detail.
    if (m_segment == ChapterSegment) {
        text = row[GenerateReportParser::titleKey].description();
    } else if (auto learner = readLearnerRecord(row)) {
        text = learner->fullName;
        detail = teacherReviewLocalizedString(
            hasSubmittedWork(learner->learnerID) ? "GENERATE_REPORT_SUBMITTED" : "GENERATE_REPORT_NOT_SUBMITTED");
    }
    auto label = cell->textLabel();
    label->setText(text);
    label->setFont(chrome::customFont(15));
    if (auto detailLabel = cell->detailTextLabel()) {
        detailLabel->setText(detail);
        // Hiding an empty detail keeps chapter rows to one line.
        detailLabel->setHidden(detail.empty());
    }
    const std::string id = rowID(row, m_segment);
    const auto& ticks = m_segment == ChapterSegment ? m_selectedChapters : m_selectedLearners;
    const bool ticked = !id.empty() && ticks.contains(id);
    // The tick shows both as the accessory type and as a fresh tick box, so a reused cell never
    // keeps the previous row's box.
    cell->setAccessoryType(ticked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    cell->setAccessoryView(tickBox(ticked, m_themeColor));
    return cell;
}

void GenerateReportViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Negative rows are ignored; toggleRow itself skips rows past the end of the list.
    if (indexPath.row >= 0)
        toggleRow(static_cast<size_t>(indexPath.row));
}

} // namespace lectoro
