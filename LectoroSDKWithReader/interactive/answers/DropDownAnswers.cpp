// Drop-down markups: the item list, the learner's choice stored as an answer record, and
// the feedback colours of a handed-in choice.

#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswers.h"
#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswersDelegates.h"

#include "LectoroSDKWithReader/interactive/InteractiveReader.h"
#include "LectoroSDKWithReader/interactive/MarkupGeometry.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerReview.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerRules.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/LinkDropDownViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/base/Date.h"
#include "platform/base/Strings.h"
#include "platform/ui/Presentation.h"

namespace lectoro {

// answers::dropDownItems reads the items from the link's properties string, with the localized
// SELECT_KEY text as the placeholder; an empty or missing result stops didTapOnDropDownLink.
std::optional<std::vector<std::string>> InteractiveAnswers::getDropDownItemsArrayForPropertyDictionary(
    const std::string& properties) const
{
    return answers::dropDownItems(properties, LocalizationHelper::localizedStringWithKey("SELECT_KEY"));
}

void InteractiveAnswers::didTapOnDropDownLink(const std::shared_ptr<PXLinkVO>& link)
{
    if (!link)
        return;
    if (m_context.activeMode == ReaderActiveModeFillInBlank) {
        // The tap only closes the keyboard of the field being edited.
        endRendererEditing();
        // Clearing the mode lets the next tap on a drop-down open its list.
        m_context.activeMode = ReaderActiveModeNone;
        return;
    }
    auto items = getDropDownItemsArrayForPropertyDictionary(link->properties);
    if (!items || items->empty())
        return;
    // The box is null when the icon is gone or is not a MarkupView; the list is still made, with
    // no popover source and no repositioning.
    auto box = std::dynamic_pointer_cast<MarkupView>(link->iconView.lock());
    auto presenter = m_reader.presentingController();
    if (!presenter)
        return;
    // Any list already open is closed first, so m_dropDown holds at most one.
    didSelectActionToCloseDropDown();
    auto list = LinkDropDownViewController::create(*items, box);
    list->setDelegate(m_delegates);
    m_dropDown = list;
    if (MarkupDevice::current().isPad) {
        list->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        list->setPreferredContentSize({ 220, 220 });
        if (auto* popover = list->popoverPresentationController()) {
            // The popover reports to the reader's shared popover delegate, not to this helper's
            // Delegates.
            popover->setDelegate(m_reader.readerPopoverDelegate());
            popover->setBackgroundColor(ui::Color::black());
            popover->setPermittedArrowDirections(ui::PopoverArrowDirection::Any);
            if (box) {
                popover->setSourceView(box);
                popover->setSourceRect(box->bounds());
            }
        }
        presenter->presentViewController(list, false);
        return;
    }
    // Phone layout: a child controller whose view goes on the presenter's view;
    // didSelectActionToCloseDropDown undoes both.
    presenter->addChildViewController(list);
    auto host = presenter->view();
    auto listView = list->view();
    host->addSubview(listView);
    // At its box, not wherever the list was made: the page's own controls stay uncovered.
    if (box && box->window()) {
        // The box's bounds are converted into the host view's coordinates, and frameAtMarkup fits
        // the list's size at that spot within the host's bounds; a box outside any window leaves
        // the list's created frame.
        ui::Rect boxInHost = box->convertRectTo(box->bounds(), host.get());
        listView->setFrame(frameAtMarkup(boxInHost, listView->frame().size, host->bounds()));
    }
}

void InteractiveAnswers::didSelectDropDownItemWithText(
    const std::optional<std::string>& text, const std::shared_ptr<MarkupView>& box)
{
    // The box is retitled even when no stored link is found; saving and review both need the link.
    if (!text || !box)
        return;
    auto link = storedLink(box->pageID, box->linkID);
    // A drop-down box keeps its arrow with the picked choice, so it still reads as one to open.
    if (box->isDropDown()) {
        box->updateForDropDownWithInputText(*text, link ? link->properties : std::string());
    } else {
        box->setTitle(*text, ui::ControlState::Normal);
        box->setTitle(*text, ui::ControlState::Highlighted);
    }
    if (link)
        m_content.addAccessibilityOnMarkups(*link);
    if (!inTeacherReview()) {
        // Picking the SELECT_KEY placeholder saves empty text, which saveDropDownLink marks as
        // deleted.
        if (link)
            saveDropDownLink(
                *link, *text == LocalizationHelper::localizedStringWithKey("SELECT_KEY") ? "" : *text);
        return;
    }
    auto panel = review();
    if (!panel || !link)
        return;
    // The learner's newest answer of the link (greatest server id as a number); a learner
    // without one has nothing to mark.
    auto chosen
        = answers::reviewedAnswerForLink(panel->getFIBUGCForPageIdentifier(link->pageID), link->linkID);
    // The learner's record gets the new text and review 1 before going to the panel; the page's
    // drop-downs are redrawn even when there was no record.
    if (chosen) {
        chosen->text = *text;
        chosen->review = 1;
        panel->updateFIBData(chosen);
    }
    panel->drawTeacherReviewDropDownOnPageNumber(box->pageID);
}

void InteractiveAnswers::didSelectActionToCloseDropDown()
{
    // The member is moved out and cleared first, so a second call finds nothing to close.
    auto list = std::move(m_dropDown);
    m_dropDown = nullptr;
    if (!list)
        return;
    if (list->presentingViewController()) {
        list->dismissViewControllerAnimated(false);
    } else {
        list->removeFromParentViewController();
        if (list->isViewLoaded())
            list->view()->removeFromSuperview();
    }
}

void InteractiveAnswers::saveDropDownLink(const PXLinkVO& link, const std::string& text)
{
    // A stored record for this link and user is reused as Updated; otherwise a new one starts as
    // New, with a creation date, the not-uploaded id and a fresh local id.
    auto fib
        = m_context.dbManager ? m_context.dbManager->getFIBObjectWithLinkId(link.linkID, userID()) : nullptr;
    std::string now = currentUGCDateString();
    if (fib) {
        fib->status = UGCStatusUpdated;
    } else {
        fib = std::make_shared<SDKFIBVO>();
        fib->status = UGCStatusNew;
        fib->createdDate = now;
        fib->ugcID = UGCNotUploadedID;
        fib->localID = base::makeUuid();
    }
    // Every save marks the answer as a drop-down, unsubmitted, with review 0 and not synced,
    // whatever its earlier state.
    fib->isDropDown = true;
    fib->modifiedDate = now;
    fib->isSubmitted = false;
    fib->review = 0;
    fib->setIsSynced(false);
    fib->text = text;
    fib->linkID = link.linkID;
    fib->pageIdentifier = link.pageID;
    fib->displayNum = link.folioNumber;
    // Empty text overrides the status, so didUpdateSDKFIBVO deletes the record instead of storing
    // it.
    if (text.empty())
        fib->status = UGCStatusDeleted;
    didUpdateSDKFIBVO(fib);
}

void InteractiveAnswers::compareAndShowInstantFeedbackForDropDownLink(
    const PXLinkVO& link, const SDKFIBVO& fib, bool forTeacherReview)
{
    auto box = std::dynamic_pointer_cast<MarkupView>(link.iconView.lock());
    if (!box)
        return;
    // answers::dropDownFeedback decides the colours; with no result the box is left unchanged, and
    // the background changes only when a colour is given.
    auto feedback = answers::dropDownFeedback(link, fib, forTeacherReview);
    if (!feedback)
        return;
    box->setTitleColor(feedback->titleColor, ui::ControlState::Normal);
    box->setTitleColor(feedback->titleColor, ui::ControlState::Highlighted);
    if (feedback->background)
        box->setBackgroundColor(*feedback->background);
}

void InteractiveAnswers::didTapOnSubmittedDropDown(const std::shared_ptr<MarkupView>& box)
{
    if (!box || !pageBook())
        return;
    // In teacher review a tap opens the review view for the box's stored record, when it has one
    // and a renderer exists.
    if (inTeacherReview()) {
        if (box->sdkFIBVO && m_context.renderer)
            m_context.renderer->addReviewViewOnFib(box->sdkFIBVO);
        return;
    }
    auto link = storedLink(box->pageID, box->linkID);
    // The drawn box shows its choice with the list arrow after it; only the choice is judged.
    if (!link || !link->isInstantFeedback || answers::isAnswerCorrect(*link, box->dropDownText()))
        return;
    // The stored record may be null; didSelectSubmittedFIB still runs with only the link.
    auto fib
        = m_context.dbManager ? m_context.dbManager->getFIBObjectWithLinkId(link->linkID, userID()) : nullptr;
    didSelectSubmittedFIB(fib, link, box);
}

} // namespace lectoro
