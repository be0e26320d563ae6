/*
 * Hosts the glossary panel and the multi-link list that open over reader pages, and passes the
 * closing of players, web pop-ups and answer pop-ups to the three helpers it owns. Widget
 * callbacks arrive through the nested Delegates object, which forwards them to the matching
 * methods here. The shared ReaderContext::activeMode records which pop-up is open: a glossary sets
 * Glossary, a phone multi-link list sets MultiLink, and the remove methods reset it to None, which
 * removePopOverForActiveMode switches on. On a pad each pop-up is presented as a popover;
 * otherwise it becomes a child controller of the reader's presenting controller.
 */
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVPopOverBackgroundView.h"
#include "LectoroSDKWithReader/interactive/InteractiveReader.h"
#include "LectoroSDKWithReader/interactive/LinkAddresses.h"
#include "LectoroSDKWithReader/interactive/MultiLinkController.h"
#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswers.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/base/FileManager.h"
#include "platform/base/URL.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace lectoro {

// The delegate seats the framework's widgets hold weakly; they forward to the feature,
// which owns this object, so a widget outliving the feature reaches nothing.
class ReaderInteractiveContent::Delegates final : public MarkupHitAreaDelegate,
                                                  public GlossaryViewControllerDelegate,
                                                  public MultiLinkControllerDelegate,
                                                  public ui::PopoverPresentationControllerDelegate {
public:
    // Stores only a reference to the owner, which builds this object in its own constructor and
    // keeps it in m_delegates.
    explicit Delegates(ReaderInteractiveContent& owner)
        : m_owner(owner)
    {
    }
    // Each override forwards to the owner method of the same name, except the popover dismissal,
    // which goes to glossaryPopoverDidDismiss.
    void didTapOnMarkupHitArea(MarkupHitAreaLabel& area) override { m_owner.didTapOnMarkupHitArea(area); }
    void didSelectGlossaryItemWithType(int64_t kind, const std::string& path) override
    {
        m_owner.didSelectGlossaryItemWithType(kind, path);
    }
    void didSelectLinkVo(const std::shared_ptr<PXLinkVO>& link) override { m_owner.didSelectLinkVo(link); }
    void popoverPresentationControllerDidDismissPopover(ui::PopoverPresentationController&) override
    {
        m_owner.glossaryPopoverDidDismiss();
    }

private:
    ReaderInteractiveContent& m_owner;
};

// The answers helper also gets this object, so its code can call back for accessibility
// (addAccessibilityOnMarkups, setFibArrayForAccessibility); the players and web helpers get only
// the context and the reader.
ReaderInteractiveContent::ReaderInteractiveContent(ReaderContext& context, InteractiveReader& reader)
    : m_context(context)
    , m_reader(reader)
    , m_delegates(std::make_shared<Delegates>(*this))
    , m_answers(std::make_unique<InteractiveAnswers>(context, reader, *this))
    , m_players(std::make_unique<InteractiveMarkupPlayers>(context, reader))
    , m_web(std::make_unique<InteractiveWebContent>(context, reader))
{
}

ReaderInteractiveContent::~ReaderInteractiveContent() = default;

// Null when no book is open or the current book is not a PXBookVO; callers that need the book's
// data return early or refuse on null.
std::shared_ptr<PXBookVO> ReaderInteractiveContent::pageBook() const
{
    return std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
}

// Hands out a weak handle to the same Delegates object that the glossary and list widgets are
// given.
std::weak_ptr<MarkupHitAreaDelegate> ReaderInteractiveContent::hitAreaDelegate() const { return m_delegates; }

// --- Glossary ---

void ReaderInteractiveContent::loadGlossaryMarkUp(const PXLinkVO& link)
{
    // Only one glossary is kept: an open one is torn down first, which resets activeMode before it
    // is set to Glossary again below.
    if (m_glossary)
        removeGlossaryController();
    auto book = pageBook();
    auto presenter = m_reader.presentingController();
    // With no book or presenter the call ends here, after any previous glossary has already been
    // closed and without touching activeMode.
    if (!book || !presenter)
        return;
    // Set before presenting, so removePopOverForActiveMode can close this glossary.
    m_context.activeMode = ReaderActiveModeGlossary;
    auto glossary = GlossaryViewController::create();
    // Each theme colour is applied only when the theme names one; the others are left unset here.
    if (const auto& theme = m_context.theme) {
        if (auto c = theme->glossary_icon_color())
            glossary->setIconColor(*c);
        if (auto c = theme->glossary_icon_border_color())
            glossary->setIconBorderColor(*c);
        if (auto c = theme->glossary_alphabet_label_color())
            glossary->setAlphabetLabelColor(*c);
        if (auto c = theme->glossary_keyword_label_color())
            glossary->setKeywordLabelColor(*c);
        if (auto c = theme->glossary_description_color())
            glossary->setDescriptionColor(*c);
    }
    // The entry shown is the one the book's glossary holds under the link's url.
    glossary->setGlossaryItem(book->glossary[link.url]);
    // A pop-up never shows the page through it, also with a theme that names no colour.
    auto background = m_context.theme ? m_context.theme->glossary_popup_background_color() : std::nullopt;
    glossary->setPopupBackgroundColor(background.value_or(ui::Color::white()));
    // Item picks come back through didSelectGlossaryItemWithType.
    glossary->setDelegate(m_delegates);
    m_glossary = glossary;
    // The link holds its icon weakly, so the icon may be gone; both layouts then fall back, the
    // popover to no source and the phone panel to an empty icon rectangle.
    auto icon = link.iconView.lock();
    report("loadGlossaryMarkUp", link.url, link.linkID);

    // Pad layout: a 300 by 300 popover anchored at the icon, with Delegates as popover delegate so
    // a dismissal by tapping outside reaches glossaryPopoverDidDismiss.
    if (device().isPad) {
        glossary->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        glossary->setPreferredContentSize({ 300, 300 });
        if (auto* popover = glossary->popoverPresentationController()) {
            if (icon) {
                popover->setSourceView(icon);
                popover->setSourceRect(icon->bounds());
            }
            popover->setBackgroundColor(ui::Color::clear());
            // Called on the class itself, not on this popover's background view, so the arrow
            // colour is not tied to this popover alone.
            MVPopOverBackgroundView::setArrowColor(ui::Color::clear());
            popover->setPopoverBackgroundViewClass("MVPopOverBackgroundView", MVPopOverBackgroundView::factory());
            popover->setDelegate(m_delegates);
        }
        // Presented without animation; the return skips the phone layout.
        presenter->presentViewController(glossary, false);
        return;
    }
    // Phone layout: the icon's frame is in its superview's coordinates and is converted into the
    // presenter's view, where the panel is added, so glossaryPhoneFrame can place the panel next
    // to the icon within the presenter's size.
    ui::Rect iconFrame = icon ? icon->frame() : ui::Rect {};
    if (icon) {
        if (auto super = icon->superview())
            iconFrame = super->convertRectTo(iconFrame, presenter->view().get());
    }
    glossary->view()->setFrame(glossaryPhoneFrame(iconFrame, presenter->view()->frame().size));
    auto layer = glossary->view()->layer();
    layer->setShadowRadius(2.0);
    layer->setShadowColor(ui::Color::black());
    layer->setShadowOffset({ 0, 0 });
    layer->setShadowOpacity(1.2);
    // Clipping is off so the shadow set above, which falls outside the view's bounds, stays
    // visible.
    glossary->view()->setClipsToBounds(false);
    // Attached as a child controller with its view on the presenter's view;
    // removeGlossaryController undoes both steps when the glossary was not presented.
    presenter->addChildViewController(glossary);
    presenter->view()->addSubview(glossary->view());
}

void ReaderInteractiveContent::removeGlossaryController()
{
    // Only a glossary that is open hands the screen back; another pop-up keeps its mode.
    if (!m_glossary)
        return;
    // The member is emptied before teardown, so a second call returns at the guard above.
    auto glossary = std::move(m_glossary);
    m_glossary = nullptr;
    // Only the pad path presents the glossary; without a presenting controller the phone child
    // attachment is undone instead.
    if (glossary->presentingViewController())
        glossary->dismissViewControllerAnimated(false);
    else {
        glossary->view()->removeFromSuperview();
        glossary->removeFromParentViewController();
    }
    m_context.activeMode = ReaderActiveModeNone;
}

// The popover has already left the screen, so only state is cleared: the stored controller, the
// mode if it still reads Glossary (a mode set since by something else is kept), and the players'
// action bars through the reader.
void ReaderInteractiveContent::glossaryPopoverDidDismiss()
{
    // A tap beside the pop-over closed it; the controller is gone from the screen.
    m_glossary = nullptr;
    if (m_context.activeMode == ReaderActiveModeGlossary)
        m_context.activeMode = ReaderActiveModeNone;
    m_reader.resetAllPlayerActionBar();
}

// The glossary is closed for every kind; then kind 0 plays audio, 1 a video, 2 an image and 3 a
// web address or local page, and any other value does nothing more.
void ReaderInteractiveContent::didSelectGlossaryItemWithType(int64_t kind, const std::string& path)
{
    removeGlossaryController();
    auto book = pageBook();
    // A glossary names files of the book; one that would leave the book's folder is never opened.
    auto refuse = [&] {
        report("resourceRefused", path);
        m_players->showAlertControllerWithMsg(LocalizationHelper::localizedStringWithKey("RESOURCE_NOT_FOUND"),
            LocalizationHelper::localizedStringWithKey("ERROR_ALERT_TITLE"));
    };
    switch (kind) {
    case 0:
        report("AudioPlayerWithURL", path);
        m_players->isExternalResource = false;
        // Audio goes through bookRelativePath and images pass as given, each with the players'
        // isExternalResource flag cleared first; video and local pages go through the folder check
        // below.
        m_players->AudioPlayerWithURL(bookRelativePath(path), true, true, false);
        break;
    case 1: {
        // pathInsideFolder gives nothing when the path resolves outside book->path; a missing book
        // also gives nothing, and both end in the refusal alert.
        auto video = book ? base::pathInsideFolder(book->path, path) : std::nullopt;
        if (!video) {
            refuse();
            break;
        }
        report("VideoPlayerWithVideoPath", *video);
        m_players->VideoPlayerWithVideoPath(*video, 0, book->contentKey);
        break;
    }
    case 2:
        report("ImageControllerWithImagePath", path);
        m_players->isExternalResource = false;
        m_players->ImageControllerWithImagePath(path, "", 4, true);
        break;
    case 3: {
        // A web address skips the folder check; if URL::parse fails, the pick is dropped without
        // an alert.
        if (base::isWebAddress(path)) {
            report("webPlayer", path);
            if (auto url = base::URL::parse(path))
                m_web->webPlayer(*url);
            break;
        }
        // Any other path is treated as a file of the book, checked like a video and opened as a
        // file URL.
        auto page = book ? base::pathInsideFolder(book->path, path) : std::nullopt;
        if (!page) {
            refuse();
            break;
        }
        report("webPlayer", fileAddressForPath(*page));
        m_web->webPlayer(base::URL::fileURL(*page));
        break;
    }
    default:
        break;
    }
}

// --- Multi-link list ---

std::vector<std::shared_ptr<PXLinkVO>> ReaderInteractiveContent::getLinksArrayForMultiLink(const PXLinkVO& group) const
{
    // Members are the links on the group's page (its pageID read as an integer) flagged
    // isMultiLinkMember and sharing the group's anchor, in the order the book returns them;
    // without a book the list is empty.
    std::vector<std::shared_ptr<PXLinkVO>> members;
    auto book = pageBook();
    if (!book)
        return members;
    for (const auto& link : book->getLinksForForPagenumber(base::Value(group.pageID).integerValue())) {
        if (link && link->isMultiLinkMember && sameMultiLinkAnchor(*link, group))
            members.push_back(link);
    }
    return members;
}

void ReaderInteractiveContent::loadMultiLinkMarkup(const PXLinkVO& group)
{
    // With no book or no members nothing opens, and a list already open stays.
    if (!pageBook())
        return;
    auto members = getLinksArrayForMultiLink(group);
    if (members.empty())
        return;
    if (m_multiLinkController)
        removeMultiLinkPopOver();
    auto icon = group.iconView.lock();
    // A member that is itself a group (picked from the list) has an icon no page shows: its
    // list opens at the icon the page shows for their shared anchor.
    if (!icon || !icon->superview()) {
        const int64_t page = base::Value(group.pageID).integerValue();
        // Takes the first placed link in m_multiLinksArray that is on the same page, still has an
        // icon on screen and shares the anchor.
        for (const auto& placed : m_multiLinksArray) {
            auto placedIcon = placed ? placed->iconView.lock() : nullptr;
            if (placedIcon && placedIcon->superview() && base::Value(placed->pageID).integerValue() == page
                && sameMultiLinkAnchor(*placed, group)) {
                icon = placedIcon;
                break;
            }
        }
    }
    // Without any icon the frame from multiLinkListFrame is used as is, with an empty icon
    // rectangle.
    ui::Rect iconFrame = icon ? icon->frame() : ui::Rect {};
    ui::Rect frame = multiLinkListFrame(group, iconFrame, members.size());
    // The anchor is in the book's page units; the icon is where the page is shown now, so the
    // list opens at the icon and wholly on the page.
    if (auto page = icon ? icon->superview() : nullptr)
        frame = frameAtMarkup(iconFrame, frame.size, popUpRoomOnPage(page->bounds()));
    auto list = MultiLinkController::create(frame, members);
    // Picks from the list come back through didSelectLinkVo.
    list->setDelegate(m_delegates);
    m_multiLinkController = list;
    report("loadMultiLinkMarkup", std::to_string(members.size()));
    // The renderer places the list with its icon on the page; with no renderer the list is kept in
    // the member but not shown.
    if (m_context.renderer)
        m_context.renderer->addMultiLinkController(list, icon, base::Value(group.pageID).integerValue());
    // Only phones record the MultiLink mode; on a pad activeMode is left as it was, so
    // removePopOverForActiveMode does not close a pad list by mode.
    if (!device().isPad)
        m_context.activeMode = ReaderActiveModeMultiLink;
}

void ReaderInteractiveContent::didSelectLinkVo(const std::shared_ptr<PXLinkVO>& link)
{
    // The list is closed before the pick is handled, also when the link is null.
    removeMultiLinkPopOver();
    if (!link)
        return;
    // The pick then acts as a tap on its icon, if that icon still exists and is a MarkupView.
    if (auto icon = std::dynamic_pointer_cast<MarkupView>(link->iconView.lock()))
        didTapOnLink(*icon);
}

void ReaderInteractiveContent::removeMultiLinkPopOver()
{
    if (!m_multiLinkController)
        return;
    auto list = std::move(m_multiLinkController);
    m_multiLinkController = nullptr;
    // A presented pad list is dismissed; otherwise a phone resets the mode and the list's view, if
    // loaded, is taken off the screen.
    if (device().isPad && list->presentingViewController()) {
        list->dismissViewControllerAnimated(false, [] {});
    } else {
        if (!device().isPad)
            m_context.activeMode = ReaderActiveModeNone;
        if (list->isViewLoaded())
            list->view()->removeFromSuperview();
    }
}

// --- What the shell closes ---

void ReaderInteractiveContent::stopInlineVideo() { m_players->stopInlineVideo(); }

void ReaderInteractiveContent::removeInlineYoutubePlayer() { m_players->removeInlineYoutubePlayer(); }

void ReaderInteractiveContent::resetAudioPlayer() { m_players->resetAudioPlayer(); }

// True while the players helper holds an audio player.
bool ReaderInteractiveContent::hasAudioPlayer() const { return m_players->audioPlayer() != nullptr; }

ui::Rect ReaderInteractiveContent::getFrameForAudioPlayerView(const ui::View& playerView) const
{
    return m_players->getFrameForAudioPlayerView(playerView);
}

void ReaderInteractiveContent::removeInstructionMarkupPopOver() { m_web->removeInstructionMarkupPopOver(); }

void ReaderInteractiveContent::didSelectActionToCloseDropDown() { m_answers->didSelectActionToCloseDropDown(); }

// Closes the pop-up that matches activeMode and returns true, or returns false when the mode names
// none of these three, leaving the caller to handle it.
bool ReaderInteractiveContent::removePopOverForActiveMode()
{
    switch (m_context.activeMode) {
    case ReaderActiveModeMultiLink:
        removeMultiLinkPopOver();
        return true;
    case ReaderActiveModeGlossary:
        removeGlossaryController();
        return true;
    case ReaderActiveModeInstructionPopup:
        removeInstructionMarkupPopOver();
        return true;
    default:
        return false;
    }
}

void ReaderInteractiveContent::removeFIBPopOver() { m_answers->removeFIBPopOver(); }

} // namespace lectoro
