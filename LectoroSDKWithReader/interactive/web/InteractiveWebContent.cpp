/*
 * Opens web content from markups in player view controllers laid over the reader's presenting
 * controller. A folder holding imsmanifest.xml gets a SCORM player and any other address gets a
 * plain web player. While a SCORM player is open, a repeating 10-second timer pulls its learner
 * data into the database; the player's close callback stores the final data and starts an upload
 * through the sync manager. Players call back through Delegates, which forwards each call to this
 * object, and a page that opens a new window gets a nested player inside the calling web view.
 * Also builds, places and removes the instruction pop-over, switching the reader's active mode
 * while it is shown.
 */
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/interactive/InteractiveReader.h"
#include "LectoroSDKWithReader/interactive/MarkupGeometry.h"
#include "LectoroSDKWithReader/interactive/MarkupTexts.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/InfomationPopOverContentViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroScormWebPlayer.h"
#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"
#include "platform/base/Timer.h"
#include "platform/ui/Constraint.h"
#include "platform/web/WebView.h"

#include <algorithm>

namespace lectoro {

using Events = LectoroReaderEventConstant;

// The players' delegate seat, owned by the feature; a player outliving it reaches nothing.
class InteractiveWebContent::Delegates final : public LectoroWebPlayerDelegate {
public:
    // Holds a plain reference to the owner. The timer and data callbacks lock a weak pointer to
    // this object before touching the owner, so its lifetime is what they test.
    explicit Delegates(InteractiveWebContent& owner)
        : m_owner(owner)
    {
    }
    // Ignored: teardown happens in webPLayerDidClosed.
    void didCloseWebPlayer(LectoroWebPlayer&) override { }
    void webPlayerWillCloseWithScormData(const std::string& data, const std::string& activityName,
        const std::string& scormID, const std::string& pageID) override
    {
        m_owner.webPlayerWillCloseWithScormData(data, activityName, scormID, pageID);
    }
    void webPLayerDidClosed() override { m_owner.webPLayerDidClosed(); }
    void webPlayerDidFailedWithError(const base::Error& error) override
    {
        m_owner.webPlayerDidFailedWithError(error);
    }
    std::shared_ptr<web::WebView> createLectoroPlayerWebView(web::WebView& view,
        const std::shared_ptr<web::WebViewConfiguration>& configuration,
        const web::NavigationAction& action) override
    {
        return m_owner.createLectoroPlayerWebView(view, configuration, action);
    }

private:
    InteractiveWebContent& m_owner;
};

// m_delegates is built here from *this, and the owner holds its only pointer shown here. Weak
// pointers to it therefore go dead once this object is destroyed.
InteractiveWebContent::InteractiveWebContent(ReaderContext& context, InteractiveReader& reader)
    : m_context(context)
    , m_reader(reader)
    , m_delegates(std::make_shared<Delegates>(*this))
{
}

// The SCORM timer's block captures a raw this, so it must be invalidated before the object goes.
InteractiveWebContent::~InteractiveWebContent()
{
    stopScormTimer();
}

// Without an analytics handler nothing is sent. Otherwise the value goes under the markup
// parameter key of the single markup event name.
void InteractiveWebContent::notifyMarkupEvent(const std::string& value)
{
    if (m_context.analyticsHandler)
        m_context.analyticsHandler->notifyEvent(Events::markupEventName(),
            base::Value::Dictionary { { Events::markupEventParameterKey(), value } });
}

bool InteractiveWebContent::CheckIfSCORMType(const std::string& folder)
{
    std::string path = folder;
    if (folder.starts_with("file:")) {
        auto url = base::URL::parse(folder);
        if (!url)
            return false;
        path = url->path();
    } else if (folder.find("://") != std::string::npos) {
        // A package on the web is never run as SCORM: its manifest cannot be read here.
        return false;
    }
    if (path.empty())
        return false;
    bool isDirectory = false;
    // The manifest must exist and be a regular file; a directory named imsmanifest.xml does not
    // count.
    return base::FileManager::defaultManager().fileExists(path + "/imsmanifest.xml", &isDirectory)
        && !isDirectory;
}

void InteractiveWebContent::webPlayer(const base::URL& url, const std::shared_ptr<PXLinkVO>& link)
{
    if (link) {
        // Only these three link types send a markup event here, and a null link sends none. A
        // SCORM package still sends its own event below.
        switch (link->linkType) {
        case 15:
            notifyMarkupEvent(Events::markupEventLectoroWidgetParameterValue());
            break;
        case 12:
            notifyMarkupEvent(Events::markupEventHTMLActivityParameterValue());
            break;
        case 8:
            notifyMarkupEvent(Events::markupEventWebLinkParameterValue());
            break;
        default:
            break;
        }
    }
    std::shared_ptr<LectoroWebPlayer> player;
    // The test runs on webPackageFolder of the URL's relative string, so only a local folder
    // containing the manifest selects the SCORM player.
    if (CheckIfSCORMType(webPackageFolder(url.relativeString()))) {
        notifyMarkupEvent(Events::markupEventScormParameterValue());
        // Without a link the id is 0. It is used both for the stored-data lookup and as the
        // player's SCORM id, so every linkless package reads and writes under "0".
        int64_t linkID = link ? link->linkID : 0;
        std::optional<std::string> stored;
        // Without a database manager or a user the lookup is skipped, and the player starts with
        // no stored data.
        if (m_context.dbManager && m_context.user)
            stored = m_context.dbManager->fetchScormDataWithBookID(
                std::to_string(m_context.bookID), m_context.user->numericUserID(), std::to_string(linkID));
        player = LectoroScormWebPlayer::create(
            url, std::to_string(linkID), stored, link ? link->pageID : std::string {});
        // Any earlier timer is stopped first, so only one SCORM timer ticks at a time.
        stopScormTimer();
        std::weak_ptr<Delegates> weak = m_delegates;
        // Repeats every 10 seconds. The weak Delegates check skips the save once this object has
        // gone.
        m_scormTimer = base::Timer::scheduled(10.0, true, [this, weak](base::Timer&) {
            if (weak.lock())
                saveScormData();
        });
    } else {
        player = LectoroWebPlayer::create(url, link, m_context.currentBook);
    }
    m_webPlayer = player;
    attach(player, true);
}

// A plain player with a fresh configuration. It sends no analytics, starts no SCORM timer, and its
// view is sized once to the root's bounds without constraints.
void InteractiveWebContent::webPlayer(const base::URL& url)
{
    auto player = LectoroWebPlayer::create(url, web::WebViewConfiguration::create());
    m_webPlayer = player;
    attach(player, false);
}

// The delegate and theme colour are set before any presenter check. With no presenting controller
// the player is kept in m_webPlayer but never shown.
void InteractiveWebContent::attach(const std::shared_ptr<LectoroWebPlayer>& player, bool pinned)
{
    player->setDelegate(m_delegates);
    if (m_context.theme) {
        if (auto color = m_context.theme->top_toolbar_icons_color())
            player->setThemeColorToView(*color);
    }
    auto presenter = m_reader.presentingController();
    if (!presenter)
        return;
    presenter->addChildViewController(player);
    auto view = player->view();
    auto root = presenter->view();
    root->addSubview(view);
    view->setFrame(root->bounds());
    // Pinned views get autoresizing off and four edge constraints, so they follow later size
    // changes. Unpinned views keep only the one-time frame.
    if (pinned) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::Constraint::activate({ view->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
            view->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
            view->topAnchor().constraintEqualTo(root->topAnchor()),
            view->bottomAnchor().constraintEqualTo(root->bottomAnchor()) });
    }
}

// Can be called repeatedly. The pointer is always cleared, so isScormTimerRunning reports false
// afterwards.
void InteractiveWebContent::stopScormTimer()
{
    if (m_scormTimer)
        m_scormTimer->invalidate();
    m_scormTimer = nullptr;
}

// Does nothing without a database manager or user. The page id text is turned into an integer by
// base::integerValue, and the save's result is discarded.
void InteractiveWebContent::storeScormData(const std::string& scormID, const std::string& data,
    const std::string& pageID, const std::string& activityName)
{
    if (!m_context.dbManager || !m_context.user)
        return;
    (void)m_context.dbManager->saveSCORMdataToDB(std::to_string(m_context.bookID),
        m_context.user->numericUserID(), scormID, data, m_context.classID, base::integerValue(pageID),
        activityName, false);
}

// Only a SCORM player is asked. The data comes back through a callback, so the weak pointer is
// checked again before storing.
void InteractiveWebContent::saveScormData()
{
    auto scorm = std::dynamic_pointer_cast<LectoroScormWebPlayer>(m_webPlayer);
    if (!scorm)
        return;
    std::weak_ptr<Delegates> weak = m_delegates;
    scorm->getScormActivityData([this, weak](const std::string& data, const base::Value& information) {
        if (!weak.lock())
            return;
        // PageID is taken through description(), so any value kind becomes text. ScormID and
        // ActivityName must be strings or they become empty.
        storeScormData(information["ScormID"].asString().value_or(""), data,
            information["PageID"].description(), information["ActivityName"].asString().value_or(""));
    });
}

void InteractiveWebContent::webPlayerWillCloseWithScormData(const std::string& data,
    const std::string& activityName, const std::string& scormID, const std::string& pageID)
{
    // The timer stops first so no tick can save after the final data. The data is stored locally
    // before the sync manager uploads the SCORM data for this user, book and class.
    stopScormTimer();
    storeScormData(scormID, data, pageID, activityName);
    if (m_context.dataSyncManager && m_context.user)
        m_context.dataSyncManager->saveSormDataForUserID(m_context.user->numericUserID(), m_context.bookID,
            m_context.classID, m_reader.syncDelegate(), m_context.user->userToken);
}

void InteractiveWebContent::webPLayerDidClosed()
{
    // Any nested window player goes first, and the reader's active mode returns to none.
    removeInternalWebPlayer();
    m_context.activeMode = ReaderActiveModeNone;
    // A closing player stops the SCORM timer even when the package never reported its
    // last data, so no save runs against a player that is gone.
    stopScormTimer();
    // m_webPlayer is emptied before teardown. webPlayerDidFailedWithError only records an alert
    // while a player is held, so no alert is tied to a player being removed.
    auto player = std::move(m_webPlayer);
    m_webPlayer = nullptr;
    // Only a failure alert that still exists and is not already being dismissed is dismissed,
    // without animation.
    if (auto alert = m_failureAlert.lock(); alert && !alert->isBeingDismissed()) {
        if (auto presenter = alert->presentingViewController())
            presenter->dismissViewControllerAnimated(false);
    }
    m_failureAlert.reset();
    if (player) {
        // The view is removed only if it was loaded, so a never-shown player's view is left
        // untouched.
        if (player->isViewLoaded())
            player->view()->removeFromSuperview();
        player->removeFromParentViewController();
    }
}

void InteractiveWebContent::webPlayerDidFailedWithError(const base::Error& error)
{
    // An error with code 204 is dropped: no alert, and the active mode is kept.
    if (error.code == 204)
        return;
    m_context.activeMode = ReaderActiveModeNone;
    // Walks the presentedViewController chain from the presenting controller to whatever is on
    // top.
    auto topmost = [this] {
        auto shown = m_reader.presentingController();
        while (shown && shown->presentedViewController())
            shown = shown->presentedViewController();
        return shown;
    };
    auto before = topmost();
    m_reader.showAlertForError(error, LocalizationHelper::localizedStringWithKey("ERROR_ALERT_TITLE"));
    // The alert is recognised by the top controller changing across showAlertForError. If no new
    // controller appeared, or no player is open, nothing is remembered for webPLayerDidClosed to
    // dismiss.
    if (auto shown = topmost(); shown && shown != before && m_webPlayer)
        m_failureAlert = shown;
}

std::shared_ptr<web::WebView> InteractiveWebContent::createLectoroPlayerWebView(web::WebView& view,
    const std::shared_ptr<web::WebViewConfiguration>& configuration, const web::NavigationAction& action)
{
    // Only one nested window player exists at a time; an earlier one is removed before the new one
    // is built.
    removeInternalWebPlayer();
    // The new player loads the navigation's requested URL with the configuration the web view
    // supplied. Its web view is returned as the new window's view.
    auto player = LectoroWebPlayer::create(action.request.url, configuration);
    if (m_context.theme) {
        if (auto color = m_context.theme->top_toolbar_icons_color())
            player->setThemeColorToView(*color);
    }
    m_internalWebPlayer = player;
    auto inner = player->view();
    view.addSubview(inner);
    inner->setFrame(view.bounds());
    inner->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Pinned to all four edges of the calling web view, so the nested player covers it fully and
    // follows its size.
    ui::Constraint::activate({ inner->leadingAnchor().constraintEqualTo(view.leadingAnchor()),
        inner->trailingAnchor().constraintEqualTo(view.trailingAnchor()),
        inner->topAnchor().constraintEqualTo(view.topAnchor()),
        inner->bottomAnchor().constraintEqualTo(view.bottomAnchor()) });
    player->setDoneButtonTitle(LocalizationHelper::localizedStringWithKey("Back"));
    return player->webView();
}

void InteractiveWebContent::removeInternalWebPlayer()
{
    // m_internalWebPlayer is cleared before teardown. A second call finds null and returns.
    auto player = std::move(m_internalWebPlayer);
    m_internalWebPlayer = nullptr;
    if (!player)
        return;
    player->removeFromParentViewController();
    if (player->isViewLoaded())
        player->view()->removeFromSuperview();
}

// --- Instruction pop-over ---

void InteractiveWebContent::loadInstructionMarkup(const std::shared_ptr<PXLinkVO>& link)
{
    // A null link does nothing.
    if (!link)
        return;
    // Zoom is reset and any earlier pop-over is removed before a new one is built, so
    // m_instruction holds at most one.
    if (m_context.renderer)
        m_context.renderer->resetZoomScaleToDefault();
    removeInstructionMarkupPopOver();
    auto popover = InfomationPopOverContentViewController::create();
    auto root = popover->view();
    root->setBackgroundColor(UIColorExpanded::colorWithHexString("#fdffdb"));
    root->setClipsToBounds(false);
    auto layer = root->layer();
    layer->setShadowColor(ui::Color::white().withAlpha(0.16));
    layer->setShadowOffset({ 0, 3 });
    layer->setShadowOpacity(0.4);
    layer->setShadowRadius(3.0);
    // Its shadow is all but white: a hairline a shade darker than the card sets it off the page.
    layer->setBorderWidth(1.0);
    layer->setBorderColor(UIColorExpanded::colorWithHexString("#d8d49a").value_or(ui::Color::clear()));
    popover->setInstructionTextBackgroundColor(ui::Color::clear());
    // Text size is 18 on a pad and 12 otherwise, with the system font when getCustomFont yields
    // nothing.
    double size = MarkupDevice::current().isPad ? 18.0 : 12.0;
    popover->setInstructionTextFont(getCustomFont(size).value_or(ui::Font::systemFont(size)));
    popover->setLinkVo(link);
    std::string text = instructionText(link->properties);
    // With no instruction text an alert is shown, the active mode is left as it was, and the built
    // pop-over is dropped unstored.
    if (text.empty()) {
        m_reader.showAlertWithTitle(LocalizationHelper::localizedStringWithKey("ERROR_ALERT_TITLE"),
            LocalizationHelper::localizedStringWithKey("NO_INSTRUCTION_AVAILABLE"));
        return;
    }
    m_context.activeMode = ReaderActiveModeInstructionPopup;
    popover->setInstructionText(text);
    m_instruction = popover;
    // At its icon and wholly on the page, also for an icon near the page's edge.
    auto icon = link->iconView.lock();
    // When the icon is gone or has no superview, the pop-over keeps its created frame.
    if (auto page = icon ? icon->superview() : nullptr) {
        ui::Rect inset = popUpRoomOnPage(page->bounds());
        // A card wider than the room popUpRoomOnPage leaves on the page is narrowed by fitToWidth
        // first. frameAtMarkup then places it at the icon within that room.
        if (root->frame().size.width > inset.size.width)
            popover->fitToWidth(inset.size.width);
        root->setFrame(frameAtMarkup(icon->frame(), root->frame().size, inset));
    }
    // The renderer gets the pop-over, the icon (null if it has gone) and the page number parsed
    // from pageID.
    if (m_context.renderer)
        m_context.renderer->addInstructionPopup(
            popover, link->iconView.lock(), base::integerValue(link->pageID));
}

void InteractiveWebContent::removeInstructionMarkupPopOver()
{
    // m_instruction is cleared first. A second call finds nothing and leaves the active mode
    // alone.
    auto popover = std::move(m_instruction);
    m_instruction = nullptr;
    if (!popover)
        return;
    // Only an open pop-over hands the screen back; another pop-up keeps its mode.
    if (m_context.activeMode == ReaderActiveModeInstructionPopup)
        m_context.activeMode = ReaderActiveModeNone;
    if (popover->isViewLoaded())
        popover->view()->removeFromSuperview();
}

} // namespace lectoro
