// The list side of the My Data panel: the list of each segment, the filters, the rows, a
// row tap, and the answers to received notes.

#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/FilterViewController.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "LectoroSDKWithReader/readersdk/utilities/NumberLocalizationHandler.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace lectoro {

namespace {

// Table name handed to AccessibilityHelper for each row icon; the highlight, note and answer cells
// all use it.
constexpr const char* myDataListAccessibilityTable = "ReaderLectoroAccessibility";

// Widens the count to int64 inside a base::Value and lets NumberLocalizationHandler render it, so
// counts appear in the language's digits. Used for the segment count labels and for each note
// row's comment and share counts.
std::string localizedCount(size_t count)
{
    return NumberLocalizationHandler::localizeNumberWithNumber(base::Value(static_cast<int64_t>(count)));
}

} // namespace

// True only when the book is a PXBookVO. An EPUB book, or no book at all, gives false, which drops
// the page prefix from row dates.
bool LXMyDataViewController::isPageBook() const
{
    return std::dynamic_pointer_cast<PXBookVO>(m_book) != nullptr;
}

// Always unhides the label; when their list is empty, callers hide it themselves instead of
// calling this.
void LXMyDataViewController::setCountLabel(const std::shared_ptr<ui::Label>& label, size_t count)
{
    label->setText(localizedCount(count));
    label->setHidden(false);
}

// Fills m_dataArray for the highlights segment. With an active highlight filter the list is the
// filtered one, the filter icon shows, and the filter button's enabled state is left as it was.
// Without a filter the unfiltered list decides the button, which is disabled only when the
// highlights segment is the one shown and has no rows.
void LXMyDataViewController::highlightsSegmantWithMyHighlights()
{
    if (m_filter.highlightWithFilter) {
        m_dataArray = filteredHighlights(m_ugcArray, m_filter);
        m_filterIcon->setHidden(false);
        return;
    }
    m_dataArray = myHighlights(m_ugcArray);
    m_filterButton->setEnabled(!m_dataArray.empty() || m_selectedSegment != MyDataSegmentHighlights);
    m_filterIcon->setHidden(true);
}

// Unlike the highlight variant, this returns the list for the caller to store in m_dataArray. Only
// the unfiltered path refreshes m_myNoteArray and the filter button, so m_myNoteArray keeps the
// last unfiltered notes while a notes filter is on.
MyDataRecords LXMyDataViewController::notesSegmantWithMyNotes()
{
    if (m_filter.notesWithFilter) {
        m_filterIcon->setHidden(false);
        return filteredNotes(m_ugcArray, m_filter);
    }
    auto notes = myNotes(m_ugcArray);
    m_myNoteArray = notes;
    m_filterButton->setEnabled(!notes.empty() || m_selectedSegment != MyDataSegmentNotes);
    m_filterIcon->setHidden(true);
    return notes;
}

// Rebuilds the visible list for the selected segment, syncs the segment buttons, empty-state icon
// and text, count labels, table and print button, then reloads the table. It returns early until
// the table view exists. For the received segment neither branch runs, and m_dataArray keeps
// whatever was last put there.
void LXMyDataViewController::filterData()
{
    if (!m_tableView)
        return;
    if (m_selectedSegment == MyDataSegmentHighlights) {
        m_highlightButton->setSelected(true);
        m_notesButton->setSelected(false);
        m_noDataIconLbl->setText(ICON_HighlightNew);
        highlightsSegmantWithMyHighlights();
        // A filter that matches nothing gets the plain no-highlights text; an unfiltered empty
        // list gets the hint on how to add highlights.
        m_noDataLabel->setText(mydata::text(m_filter.highlightWithFilter
                ? "NO_HIGHLIGHTS_KEY"
                : "Highlight_text_to_add_a_note_or_mark them_as_important"));
        // An empty list hides the count rather than showing a localized zero.
        if (!m_dataArray.empty())
            setCountLabel(m_highlightCountLbl, m_dataArray.size());
        else
            m_highlightCountLbl->setHidden(true);
    } else if (m_selectedSegment == MyDataSegmentNotes) {
        m_notesButton->setSelected(true);
        m_highlightButton->setSelected(false);
        m_noDataIconLbl->setText(ICON_TAPPABLE_STICKY_NOTE);
        m_dataArray = notesSegmantWithMyNotes();
        m_noDataLabel->setText(mydata::text(m_filter.notesWithFilter
                ? "NO_NOTES_KEY"
                : "Notes_added/shared_with_will_appear_color_coded_on_the_basis_of_recently_create/shared"));
        if (!m_dataArray.empty()) {
            // Stored so that didHighlight can raise the shown notes count by one for each accepted
            // received note without rebuilding the notes list.
            m_noteCount = m_dataArray.size();
            setCountLabel(m_noteCountLbl, m_dataArray.size());
        } else {
            m_noteCountLbl->setHidden(true);
        }
    }
    // The notification controller always hides the empty-state container and leaves the table and
    // print button alone. The normal panel shows either the table or the empty state, and dims the
    // print button to half alpha and disables it when there are no rows.
    if (m_isMyDataNotificationController) {
        m_noDataContainerView->setHidden(true);
    } else {
        bool rows = !m_dataArray.empty();
        m_tableView->setHidden(!rows);
        m_printButton->setAlpha(rows ? 1.0 : 0.5);
        m_printButton->setUserInteractionEnabled(rows);
        m_noDataContainerView->setHidden(rows);
    }
    reloadMyDataTableView();
}

// The button's tag is taken as the segment value, so the segment buttons' tags must be the
// MyDataSegment values (100, 101, 102). The underline and header move first, then filterData
// rebuilds the list for the new segment.
void LXMyDataViewController::segmentbuttonAction(ui::Button& sender)
{
    m_selectedSegment = sender.tag();
    placeUnderline();
    updateHeaderTitle();
    filterData();
}

// Needs the controller built by inilializeFilterViewController; before that, or without a
// navigation controller to present from, the tap does nothing. The filter is told which list it
// edits on each tap, because one controller serves both segments.
void LXMyDataViewController::filterButtonAction()
{
    if (!m_filterViewController)
        return;
    m_filterViewController->setIsHighlightFilter(m_selectedSegment == MyDataSegmentHighlights);
    if (auto navigation = navigationController())
        navigation->presentViewController(m_filterViewController, true, [] {});
}

// Does nothing when no received note waits for an answer. On iPad the panel switches to the answer
// list in place; on other devices presentMyDataForNotification takes over.
void LXMyDataViewController::notificationButtonAction()
{
    if (dataWithAllRequest().empty())
        return;
    if (isIpad())
        updateViewForMyNotification();
    else
        presentMyDataForNotification();
}

// The delegate is held weakly; once it is gone the tap is dropped.
void LXMyDataViewController::printButtonTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnPrint();
}

void LXMyDataViewController::shareSettingsButtonTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnShareSettings();
}

// A notification controller is popped from its navigation controller; the main panel is dismissed
// as a whole.
void LXMyDataViewController::backButtonTapped()
{
    if (m_isMyDataNotificationController) {
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    dismissMyDataController();
}

// Builds the one filter pop-over the panel reuses and wires its three callbacks back to the panel.
// Each callback captures a weak pointer, since the panel owns the filter through
// m_filterViewController and a strong capture would keep both alive. Each callback restores the
// panel's alpha to 1; an Apply also stores the choice in m_filter and rebuilds the list through
// filterData.
void LXMyDataViewController::inilializeFilterViewController()
{
    auto filter = FilterViewController::create();
    m_filterViewController = filter;
    // Sharing starts on and is switched off further down unless sharing is enabled and neither
    // share setting is disabled.
    filter->isSharingEnabled = true;
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_book);
    // Sticky-note filters are offered for page books and for EPUB books whose meta.layout is 1.
    if (isPageBook() || (epub && epub->meta.layout == 1))
        filter->isStickyNotesEnabled = true;
    // On iPad the filter shows over the current context with a cross-dissolve; on other devices it
    // covers the full screen.
    if (isIpad()) {
        filter->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
        filter->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    } else {
        filter->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    }
    filter->bookOrientationMode = m_bookOrientationMode;
    filter->themeVO = m_themeVO;
    filter->userSettingsModel = m_userSettingsModel;
    std::weak_ptr<LXMyDataViewController> weak = self();
    filter->dissmisFilterController = [weak] {
        if (auto panel = weak.lock()) {
            panel->view()->setAlpha(1);
            // Closing without applying only reloads the rows; m_dataArray and m_filter stay
            // unchanged.
            panel->reloadMyDataTableView();
        }
    };
    filter->filterNotesAction
        = [weak](const std::vector<std::string>& sticky, const std::vector<std::string>& contextual, bool all,
              bool stickyShared, bool contextualShared) {
              if (auto panel = weak.lock()) {
                  panel->view()->setAlpha(1);
                  panel->m_filter.applyNotesFilter(sticky, contextual, all, stickyShared, contextualShared);
                  panel->filterData();
              }
          };
    filter->filterHighlightsAction = [weak](const std::vector<std::string>& colours, bool all, bool shared) {
        if (auto panel = weak.lock()) {
            panel->view()->setAlpha(1);
            panel->m_filter.applyHighlightFilter(colours, all, shared);
            panel->filterData();
        }
    };
    // Example: with sharing enabled but m_isShareWithMeDisabled set, the filter's sharing options
    // are turned off.
    if (!(sharingEnabled() && !m_isShareSettingsDisabled && !m_isShareWithMeDisabled))
        filter->isSharingEnabled = false;
    // Without a theme, the colour texts are built from std::nullopt.
    filter->setColorsForFilter(
        mydata::colourTexts(m_themeVO ? m_themeVO->highlight_Color_Array() : std::nullopt));
}

// Switches the header between the segment bar and the notification bar. On collapses the segment
// row from 60 to 0 and hides it, opens the 40-point notification bar and shows the accept and
// decline buttons; off restores the segment row.
void LXMyDataViewController::unableNotificationSetup(bool on)
{
    m_segmentHeightConstraint->setConstant(on ? 0 : 60);
    m_notificationTopHeightConstraint->setConstant(on ? 40 : 0);
    m_acceptButton->setHidden(!on);
    m_declineButton->setHidden(!on);
    m_segmentView->setHidden(on);
}

// MARK: - Answers

void LXMyDataViewController::didTapOnAcceptButton(const std::string& ugcId)
{
    // Both row buttons go through answerReceived, so the connection check applies to every single
    // answer.
    answerReceived(ugcId, true);
}

void LXMyDataViewController::didTapOnRejectButton(const std::string& ugcId)
{
    answerReceived(ugcId, false);
}

void LXMyDataViewController::answerReceived(const std::string& ugcId, bool accepted)
{
    // When offline, the alert goes on whatever the root controller currently presents, or on the
    // root itself. The answer is dropped, so the row stays unanswered and can be tapped again.
    if (!LectoroNetworkManager::getInstance().isInternetAvailable()) {
        auto root
            = std::static_pointer_cast<ui::ViewController>(ui::Environment::current().rootViewController());
        std::shared_ptr<ui::ViewController> presenter = root ? root->presentedViewController() : nullptr;
        AlertView::sharedManager().presentAlertWithTitle("", mydata::text("INTERNET_UNAVAILABLE_MESSAGE"),
            std::vector<std::string> { mydata::text("OK") }, presenter ? presenter : root,
            [](int64_t, const std::string&) {});
        return;
    }
    didHighlight(ugcId, accepted);
}

void LXMyDataViewController::answerAllReceived(bool accepted)
{
    // When offline, one alert covers the whole batch by reusing answerReceived with an empty ID,
    // which only alerts and returns.
    if (!LectoroNetworkManager::getInstance().isInternetAvailable()) {
        // One question for the lot: the offline alert of a row's own answer.
        answerReceived(std::string(), accepted);
        return;
    }
    // The IDs are gathered before any answer is sent, because each didHighlight call can replace
    // m_dataArray and, after the last one, switch or pop the panel. Records already answered and
    // null entries are skipped.
    std::vector<std::string> waiting;
    for (const auto& record : dataWithAllRequest()) {
        if (record && !m_answeredIDs.count(record->ugcID))
            waiting.push_back(record->ugcID);
    }
    for (const auto& ugcID : waiting)
        didHighlight(ugcID, accepted);
}

void LXMyDataViewController::didHighlight(const std::string& ugcID, bool accepted)
{
    // One answer per note: the row stays listed until the refreshed records come.
    if (m_answeredIDs.count(ugcID))
        return;
    // A record is marked, has its collab-submitted flag cleared and is reported to the delegate
    // only if it is in the current list. An ID not in m_dataArray sends nothing, though the
    // remaining-requests check below still runs.
    for (const auto& record : m_dataArray) {
        if (record && record->ugcID == ugcID) {
            m_answeredIDs.insert(ugcID);
            record->setIsCollabSubmitted(false);
            if (auto delegate = m_delegate.lock())
                delegate->didAnsweredHighlight(record, accepted);
            break;
        }
    }
    // Pending requests are counted without those answered in this session, since
    // dataWithAllRequest still returns them until refreshed records arrive. Example: of three
    // pending, answering one leaves two, so the list is rebuilt and stays; after the third nothing
    // is left and the panel leaves answer mode.
    auto pending = dataWithAllRequest();
    std::erase_if(pending, [this](const auto& record) { return m_answeredIDs.count(record->ugcID) != 0; });
    if (!pending.empty()) {
        // The rebuilt list still holds the answered rows, which the answer cell shows as answered
        // through m_answeredIDs.
        m_dataArray = dataWithAllRequest();
        // Only an acceptance adds a note to the user's notes, so a decline leaves the count as it
        // was.
        if (accepted && m_noteCountLbl) {
            ++m_noteCount;
            setCountLabel(m_noteCountLbl, m_noteCount);
        }
        if (m_tableView)
            reloadMyDataTableView();
        return;
    }
    // On iPad the panel returns to the notes segment in place: the segment bar comes back, the
    // notification icon is hidden and its button disabled, and the list is rebuilt. The segment is
    // set before the table check, so a later filterData still lists notes. On other devices the
    // notification controller is popped.
    if (isIpad()) {
        m_selectedSegment = MyDataSegmentNotes;
        if (!m_tableView)
            return;
        unableNotificationSetup(false);
        m_notificationIcon->setHidden(true);
        m_notificationButton->setEnabled(false);
        filterData();
    } else if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// MARK: - Rows

int LXMyDataViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // One section whose rows map one to one onto m_dataArray.
    return static_cast<int>(m_dataArray.size());
}

ui::Color LXMyDataViewController::rowColor(const SDKHighlightVO& record) const
{
    // Parses the hex from myDataRowColorHex and falls back to pure yellow (255, 255, 0) when the
    // string does not parse.
    return UIColorExpanded::colorWithHexString(myDataRowColorHex(record))
        .value_or(ui::Color::fromRGB255(0xFF, 0xFF, 0));
}

std::shared_ptr<ui::TableViewCell> LXMyDataViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto row = indexPath.row;
    // An index outside m_dataArray or a null record yields a plain empty cell instead of touching
    // the list.
    if (row < 0 || static_cast<size_t>(row) >= m_dataArray.size() || !m_dataArray[row])
        return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "MyDataEmptyCell");
    const auto& record = *m_dataArray[row];
    bool pad = isIpad();
    ui::Color colour = rowColor(record);
    std::string date = myDataDateText(record, isPageBook());
    // Without a theme, a default-constructed LXMVThemeVO supplies the colours.
    auto theme = m_themeVO ? m_themeVO : std::make_shared<LXMVThemeVO>();
    auto clearBackgrounds = [](ui::TableViewCell& cell) {
        cell.contentView()->setBackgroundColor(ui::Color::clear());
        cell.setBackgroundColor(ui::Color::clear());
    };

    if (m_selectedSegment == MyDataSegmentHighlights) {
        // A dequeued cell of another class casts to null and a fresh one is created, so reuse
        // never hands back the wrong cell type.
        auto cell = std::dynamic_pointer_cast<LXMyDataHighlightCell>(
            table.dequeueReusableCellWithIdentifier(LXMyDataHighlightCell::reuseIdentifier));
        if (!cell)
            cell = LXMyDataHighlightCell::create(
                ui::TableViewCellStyle::Default, LXMyDataHighlightCell::reuseIdentifier);
        // Accessibility IDs carry the row index; for example, row 3 gives "highlightCell3".
        cell->setAccessibilityIdentifier(base::format("highlightCell%ld", static_cast<long>(row)));
        cell->chapterTitleLabel()->setTextColor(mydata::colour(theme->mydata_chpater_text_color()));
        cell->dateLabel()->setTextColor(mydata::colour(theme->mydata_page_date_text_color()));
        cell->noteTextLabel()->setTextColor(mydata::colour(theme->mydata_note_text_color()));
        clearBackgrounds(*cell);
        cell->updateCellWithChapterName(myDataChapterName(m_book.get(), record), date, record.text, colour);
        cell->iconLabel()->setText(ICON_HIGHLIGHTER_K12);
        AccessibilityHelper::setAccessibilityForElementID(
            *cell->iconLabel(), "MyDataHighlightIcon", myDataListAccessibilityTable, "");
        cell->iconLabel()->setFont(mydata::iconFont(pad ? 30 : 26));
        cell->chapterTitleLabel()->setFont(mydata::customFont(pad ? 16 : 15));
        cell->dateLabel()->setFont(mydata::customFont(13));
        return cell;
    }

    if (m_selectedSegment == MyDataSegmentNotes) {
        auto cell = std::dynamic_pointer_cast<LXMyDataNoteCell>(
            table.dequeueReusableCellWithIdentifier(LXMyDataNoteCell::reuseIdentifier));
        if (!cell)
            cell = LXMyDataNoteCell::create(
                ui::TableViewCellStyle::Default, LXMyDataNoteCell::reuseIdentifier);
        cell->setAccessibilityIdentifier(base::format("noteCell%ld", static_cast<long>(row)));
        cell->commentButton()->setAccessibilityIdentifier(
            base::format("noteCellCommentBtn%ld", static_cast<long>(row)));
        cell->shareButton()->setAccessibilityIdentifier(
            base::format("noteCellShareBtn%ld", static_cast<long>(row)));
        cell->chapterNameLabel()->setTextColor(mydata::colour(theme->mydata_chpater_text_color()));
        cell->dateLabel()->setTextColor(mydata::colour(theme->mydata_page_date_text_color()));
        cell->noteTextLabel()->setTextColor(mydata::colour(theme->mydata_note_text_color()));
        cell->highlightLabel()->setTextColor(mydata::colour(theme->mydata_note_text_color()));
        clearBackgrounds(*cell);
        // localId and index are kept on the cell so that the comment and share taps can be checked
        // against the current list by recordForRow.
        cell->localId = record.localID;
        cell->setDelegate(std::weak_ptr<MyDataNoteCellDelegate>(self()));
        cell->index = row;
        // A note with quoted text is contextual; one with empty text is a sticky note.
        bool contextual = !record.text.empty();
        cell->iconLabel()->setText(contextual ? NOTE_TEXT_ICON : ICON_TAPPABLE_STICKY_NOTE);
        // A teacher review note gets its own icon and colour, replacing the icon and row colour
        // chosen above.
        if (record.isTeacherReviewNote) {
            cell->iconLabel()->setText(ICON_TEACHER_COMMENT);
            colour = *UIColorExpanded::colorWithHexString(MyDataTeacherNoteColor);
        }
        cell->iconLabel()->setFont(mydata::iconFont(pad ? 30 : 26));
        cell->chapterNameLabel()->setFont(mydata::customFont(pad ? 16 : 15));
        cell->dateLabel()->setFont(mydata::customFont(pad ? 13 : 12));
        cell->noteTextLabel()->setFont(mydata::customFont(pad ? 15 : 14));
        cell->commentButton()->setFont(mydata::customFont(pad ? 16 : 15));
        cell->shareButton()->setFont(mydata::customFont(pad ? 16 : 15));
        cell->showShareButton(true);
        // Comment or share values that are not lists count as zero.
        const auto* comments = record.noteComments.asList();
        const auto* shared = record.sharedUsers.asList();
        size_t commentCount = comments ? comments->size() : 0;
        size_t shareCount = shared ? shared->size() : 0;
        cell->updateCellWithChapterName(myDataChapterName(m_book.get(), record), date, record.text, record.noteText, colour,
            static_cast<int64_t>(commentCount), localizedCount(commentCount), localizedCount(shareCount),
            mydata::colour(theme->mydata_commentShare_button_text_icon_color()));
        // Every branch sets both buttons, so a reused cell never keeps another row's visibility.
        // Teacher notes, or sharing switched off, show neither button; disabled share settings
        // hide both for the user's own notes.
        if (!sharingEnabled() || record.isTeacherReviewNote) {
            cell->showShareButton(false);
            cell->showCommentButton(false);
        } else if (record.isReceived) {
            // The comment thread stays open to a received note; a reused row must not
            // carry an earlier row's hidden comment button.
            cell->showShareButton(false);
            cell->showCommentButton(true);
        } else if (m_isShareSettingsDisabled) {
            cell->showShareButton(false);
            cell->showCommentButton(false);
        } else {
            cell->showShareButton(true);
            cell->showCommentButton(true);
        }
        AccessibilityHelper::setAccessibilityForElementID(*cell->iconLabel(),
            contextual ? "MyDataContextualNoteIcon" : "MyDataStickyNoteIcon", myDataListAccessibilityTable,
            "");
        return cell;
    }

    // Reached for any segment other than highlights and notes; in the received segment (102),
    // every row is an answer cell.
    auto cell = std::dynamic_pointer_cast<LXMyDataNoteAnswerCell>(
        table.dequeueReusableCellWithIdentifier(LXMyDataNoteAnswerCell::reuseIdentifier));
    if (!cell)
        cell = LXMyDataNoteAnswerCell::create(
            ui::TableViewCellStyle::Default, LXMyDataNoteAnswerCell::reuseIdentifier);
    cell->setAccessibilityIdentifier(base::format("notificationCell%ld", static_cast<long>(row)));
    cell->acceptButton()->setAccessibilityIdentifier(
        base::format("notificationCellAcceptBtn%ld", static_cast<long>(row)));
    cell->rejectButton()->setAccessibilityIdentifier(
        base::format("notificationCellRejectBtn%ld", static_cast<long>(row)));
    cell->creatorNameLabel()->setTextColor(mydata::colour(theme->mydata_chpater_text_color()));
    // The creator's name, then the localized sharing phrase, joined by a space.
    cell->creatorNameLabel()->setText(
        base::format("%@ %@", record.creatorName, mydata::text("MY_DATA_STARTED_SHARING_DATA_WITH_YOU")));
    cell->acceptButton()->setBackgroundColor(theme->settings_done_button_background());
    cell->acceptButton()->setTitleColor(mydata::colour(theme->settings_done_button_text_color()));
    cell->rejectButton()->setTitleColor(mydata::colour(theme->settings_cancel_button_text_color()));
    cell->rejectButton()->layer()->setBorderColor(
        mydata::colour(theme->settings_cancel_button_border_color()));
    cell->setDelegate(std::weak_ptr<MyDataNoteAnswerCellDelegate>(self()));
    cell->ugcId = record.ugcID;
    // The answered state comes from this session's m_answeredIDs, so a reloaded or reused row
    // keeps its answered look.
    cell->setAnswered(m_answeredIDs.count(record.ugcID) != 0);
    // Here the icon follows isStickyNote, whereas the notes segment decides by whether the quoted
    // text is empty.
    cell->iconLabel()->setText(record.isStickyNote ? ICON_TAPPABLE_STICKY_NOTE : NOTE_TEXT_ICON);
    cell->iconLabel()->setTextColor(colour);
    AccessibilityHelper::setAccessibilityForElementID(*cell->iconLabel(),
        record.isStickyNote ? "MyDataStickyNoteIcon" : "MyDataContextualNoteIcon",
        myDataListAccessibilityTable, "");
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    cell->iconLabel()->setFont(mydata::iconFont(pad ? 32 : 26));
    cell->creatorNameLabel()->setFont(mydata::customFont(pad ? 15 : 14));
    cell->acceptButton()->setFont(mydata::customFont(pad ? 15 : 14));
    cell->rejectButton()->setFont(mydata::customFont(pad ? 15 : 14));
    return cell;
}

void LXMyDataViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Only rows in the highlights and notes segments navigate; answer rows do nothing on tap.
    if (m_selectedSegment != MyDataSegmentHighlights && m_selectedSegment != MyDataSegmentNotes)
        return;
    auto row = indexPath.row;
    if (row < 0 || static_cast<size_t>(row) >= m_dataArray.size() || !m_dataArray[row])
        return;
    auto record = m_dataArray[row];
    // A received note that has not been answered yet does not open its page.
    if (record->isReceived && !record->isAnswered)
        return;
    // After a valid tap the panel closes whether or not a delegate or a page target exists.
    if (auto delegate = m_delegate.lock()) {
        if (auto target = myDataPageTarget(*record, m_book.get()))
            delegate->navigateTopage(*target);
    }
    dismissMyDataController();
}

std::shared_ptr<SDKHighlightVO> LXMyDataViewController::recordForRow(
    int64_t index, const std::string& localId) const
{
    // A row filled before the list was rebuilt reports an index that may now name another
    // record, or none.
    if (index < 0 || static_cast<size_t>(index) >= m_dataArray.size())
        return nullptr;
    // The record is returned only when the index is in range and the record there still has the
    // same localID.
    auto record = m_dataArray[static_cast<size_t>(index)];
    if (!record || record->localID != localId)
        return nullptr;
    return record;
}

void LXMyDataViewController::showCommentsViewForIndex(int64_t index, const std::string& localId)
{
    auto record = recordForRow(index, localId);
    // Both a matching record and a live delegate are needed; otherwise the tap is dropped.
    auto delegate = m_delegate.lock();
    if (record && delegate)
        delegate->didTapOnNotesComment(record);
}

void LXMyDataViewController::showShareViewForIndex(int64_t index, const std::string& localId)
{
    auto record = recordForRow(index, localId);
    // Same check as the comment tap, leading to the note's share settings.
    auto delegate = m_delegate.lock();
    if (record && delegate)
        delegate->didTapOnNoteShareSettings(record);
}

} // namespace lectoro
