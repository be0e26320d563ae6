/*
 * Builds and runs the reader screen. The create overloads put the controller into a shared owner
 * before initialize runs, because initialize and the observers take weak references through
 * shared_from_this. The constructor wires every feature object to one shared m_context, and to the
 * hosts and roads built before it. initialize queues shared resource parsing and the store open on
 * one worker queue, then makes the renderer and the sync manager. viewDidLoad and initialSetup
 * load the theme, schedule a delayed embedding of the renderer's view, start observers and start
 * the analytics timer. The destructor and removeRendererViewController undo that work.
 */
#include "LectoroSDKWithReader/reader/ReaderViewController.h"

#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswers.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewPanelBridge.h"

#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/PageAnnotationsDrawer.h"
#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/pen/ClearAnswersRoad.h"
#include "LectoroSDKWithReader/annotations/pen/PenRoad.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationRoad.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/FontManager.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/PhonePageSlider.h"
#include "LectoroSDKWithReader/reader/ReaderActionDispatcher.h"
#include "LectoroSDKWithReader/reader/ReaderAnnotationsHost.h"
#include "LectoroSDKWithReader/reader/ReaderBars.h"
#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/ReaderContentsHost.h"
#include "LectoroSDKWithReader/reader/ReaderInteractiveHost.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/ReaderPageOverlays.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/ReaderTeacherReviewHost.h"
#include "LectoroSDKWithReader/reader/ReaderToolbarActions.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionBottomBar.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/reader/chrome/ReaderVerticalBar.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/utilities/NumberLocalizationHandler.h"
#include "LectoroSDKWithReader/readingaids/ReaderReadingAids.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "platform/base/Bundle.h"
#include "platform/base/Dispatch.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Plist.h"
#include "platform/base/Strings.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/View.h"

#include <mutex>

namespace lectoro {

namespace {

// Seconds that initialSetup waits before embedding the renderer's view; the posted task is
// cancelled by removeRendererViewController and by the destructor if it has not yet run.
constexpr double rendererEmbeddingDelay = 0.5;
// Colour string that initialize hands to every renderer it makes, for shared user content.
constexpr const char* sharedUGCColor = "#8fd5e1";
// Vertical margin that initialize gives the renderer for reflowable EPUB books.
constexpr double reflowableVerticalMargin = 30;
// About what an open's store, screen and first page take on this thread, with room left for
// a page book's records (whose read asks for its own reserve, cut from what is left here):
// within one huge page where the system gives them (base::FreshHeapReserve), where a
// megabyte of small pages cost some 250 faults.
constexpr size_t openingReserveBytes = 1792 * 1024;

// What the first reader screen of a process reads from its resources, and every later one
// finds parsed: the default theme and the string tables of the bars, their accessibility
// labels and the help overlay. A worker reads them while this thread opens the store and the
// book; a screen that needs one sooner waits for it under the lock that guards it.
// The worker jobs a reader's open starts before the book is read, one after another on one
// worker: run side by side they finish long before the book needs them, and each worker
// started costs the main thread a thread and the worker a heap of its own. The worker runs
// beside this thread, never on its processor while another is free: placed on it (as some
// systems place a thread woken by another) it took 2-7 ms of a 10 ms open from this thread
// while the other processor sat idle (docs/performance.md).
base::SideQueue& openingQueue()
{
    // Allocated once and never deleted, so the queue lives as long as the process and outlives
    // every reader that queued work on it; initialisation of a function-local static runs once
    // even under concurrent first calls.
    static auto* queue = new base::SideQueue("lectoro.opening");
    return *queue;
}

// Called at the start of every initialize; only the first call in the process queues work, and
// each later call returns at once.
void prepareSharedResources()
{
    // call_once keeps the parse to one queued job even if two readers open at the same moment.
    static std::once_flag once;
    std::call_once(once, [] {
        // A theme this thread makes while the worker parses waits for that parse; one made
        // before the worker has started parses the file here (a thread's start can take
        // milliseconds on a busy machine), and the worker then finds it parsed.
        openingQueue().async([] {
            LXMVThemeVO::prepareDefaultTheme();
            // The returned string is discarded; the call is made only for the default string table
            // it leaves parsed.
            LocalizationHelper::currentBundle()->localizedString({}, {}, base::Bundle::defaultTable);
            // The accessibility table is read from the accessibility bundle when there is one,
            // otherwise from the library bundle.
            auto accessibility = AccessibilityHelper::readerAccessibilityBundle();
            (accessibility ? accessibility : libraryBundleRef())->localizedString({}, {}, readerAccessibilityTable);
        });
    });
}

} // namespace

// Overload with no ISBN: both isbn and additionalInfo reach initialize as nullopt.
std::shared_ptr<ReaderViewController> ReaderViewController::create(const std::string& bookPath,
    int64_t bookID, std::shared_ptr<LectoroUser> user, const std::string& baseURL,
    const std::string& clientID, std::shared_ptr<MVReaderSettingModel> settings,
    const std::string& bookVersion)
{
    // The object must have a shared owner before initialize runs, because initialize calls
    // shared_from_this to give the renderer a weak delegate; this is why plain construction is not
    // offered.
    std::shared_ptr<ReaderViewController> reader(new ReaderViewController());
    reader->initialize(bookPath, bookID, std::move(user), std::nullopt, std::nullopt, baseURL, clientID,
        std::move(settings), bookVersion);
    return reader;
}

// Same as the first overload, but with an ISBN; additionalInfo stays nullopt.
std::shared_ptr<ReaderViewController> ReaderViewController::create(const std::string& bookPath,
    int64_t bookID, std::shared_ptr<LectoroUser> user, const std::string& isbn, const std::string& baseURL,
    const std::string& clientID, std::shared_ptr<MVReaderSettingModel> settings,
    const std::string& bookVersion)
{
    std::shared_ptr<ReaderViewController> reader(new ReaderViewController());
    reader->initialize(bookPath, bookID, std::move(user), isbn, std::nullopt, baseURL, clientID,
        std::move(settings), bookVersion);
    return reader;
}

// Full overload: additionalInfo is passed on, so the renderer receives it instead of an empty
// value.
std::shared_ptr<ReaderViewController> ReaderViewController::create(const std::string& bookPath,
    int64_t bookID, std::shared_ptr<LectoroUser> user, const std::string& isbn, const std::string& baseURL,
    const std::string& clientID, std::shared_ptr<MVReaderSettingModel> settings,
    const base::Value& additionalInfo, const std::string& bookVersion)
{
    std::shared_ptr<ReaderViewController> reader(new ReaderViewController());
    reader->initialize(bookPath, bookID, std::move(user), isbn, additionalInfo, baseURL, clientID,
        std::move(settings), bookVersion);
    return reader;
}

// Each feature holds references to m_context and to hosts or roads made on earlier lines, so the
// order here matters: a road must exist before any object that takes it by reference.
ReaderViewController::ReaderViewController()
{
    // Raw back-pointer that features reach through the shared context; it is valid only while this
    // controller lives.
    m_context.controller = this;
    m_annotationsHost = std::make_unique<ReaderAnnotationsHost>(*this);
    m_highlightRoad = std::make_unique<HighlightRoad>(m_context, *m_annotationsHost);
    m_pageAnnotations = std::make_unique<PageAnnotationsDrawer>(m_context, *m_annotationsHost);
    m_annotations = std::make_unique<ReaderAnnotations>(m_context, *m_highlightRoad, *m_pageAnnotations);
    m_noteRoad = std::make_unique<NoteRoad>(m_context, *m_annotationsHost);
    m_penRoad = std::make_unique<PenRoad>(m_context, *m_annotationsHost, *m_pageAnnotations);
    m_bookmarkRoad = std::make_unique<BookmarkRoad>(m_context, *m_annotationsHost, *m_highlightRoad);
    m_clearAnswersRoad = std::make_unique<ClearAnswersRoad>(m_context, *m_annotationsHost, *m_penRoad);
    // The pen, bookmark and clear-answers roads are built after m_annotations, so they are given
    // to it here instead of in its constructor; the text-annotation road follows the same pattern
    // below.
    m_annotations->setPenAndBookmarkRoads(m_penRoad.get(), m_bookmarkRoad.get(), m_clearAnswersRoad.get());
    m_textAnnotationRoad
        = std::make_unique<TextAnnotationRoad>(m_context, *m_annotationsHost, *m_pageAnnotations);
    m_annotations->setTextAnnotationRoad(m_textAnnotationRoad.get());
    m_interactiveHost = std::make_unique<ReaderInteractiveHost>(*this);
    m_interactive = std::make_unique<ReaderInteractiveContent>(m_context, *m_interactiveHost);
    m_contentsHost = std::make_unique<ReaderContentsHost>(*this);
    m_contents = std::make_unique<ReaderContents>(m_context, *m_contentsHost);
    m_search = std::make_unique<ReaderSearch>(m_context);
    // Voice search silences the audio a link or page is playing while the microphone listens.
    m_searchAudio = SearchAudioPlayer::following([this] { return m_interactive->players().audioPlayer(); });
    m_search->setAudioPlayer(m_searchAudio);
    m_myData = std::make_unique<ReaderMyData>(m_context);
    // My Data's comment and share requests go to the notes feature, which owns the editor
    // and the share-settings dialog; both live as long as the reader.
    m_myData->setNoteOpener([this](std::shared_ptr<SDKHighlightVO> note) { m_noteRoad->didTapOnNotesComment(note); });
    m_myData->setShareSettingsOpeners([this] { m_noteRoad->didTapOnShareSettings(); },
        [this](std::shared_ptr<SDKHighlightVO> note) { m_noteRoad->didTapOnNoteShareSettings(note); });
    m_teacherReviewHost = std::make_unique<ReaderTeacherReviewHost>(*this);
    m_teacherReview = std::make_unique<ReaderTeacherReview>(m_context, *m_teacherReviewHost);
    // Answers edited in review reach the learner panel; held weakly, and the review goes
    // before interactive content does.
    m_interactive->answers().setAnswerReview(m_teacherReview->panelBridge());
    m_readAloud = std::make_unique<ReaderReadAloud>(m_context);
    m_readingAids = std::make_unique<ReaderReadingAids>(m_context);
    m_chrome = std::make_unique<ReaderChrome>(m_context);
    m_readingSession = std::make_unique<ReadingSession>(m_context);
    m_navigation = std::make_unique<ReaderNavigation>(m_context);
    m_phonePageSlider = std::make_unique<PhonePageSlider>(m_context);
    m_bars = std::make_unique<ReaderBars>(m_context);
    m_verticalBar = std::make_unique<ReaderVerticalBar>(m_context);
    // The dispatcher sends toolbar taps to the router, which is made first because the dispatcher
    // takes it by reference.
    m_toolbarRouter = std::make_unique<ReaderToolbarRouter>(*this);
    m_actionDispatcher = std::make_unique<ReaderActionDispatcher>(m_context, *m_toolbarRouter);
    m_pageOverlays = ReaderPageOverlays::makeFeaturePainter(*this);
    m_reflowable = std::make_unique<ReaderReflowable>(m_context);
}

// Runs whether or not removeRendererViewController ran first; each step below is harmless when its
// work is already undone.
ReaderViewController::~ReaderViewController()
{
    // Observers and timers must not reach a reader that is gone, whether or not the
    // launcher cleared it first.
    stopObserving();
    // A zero task id means nothing is pending, because the embed task sets it to zero when it runs
    // and removal does the same.
    if (m_embedTask)
        base::RunLoop::main().cancel(m_embedTask);
    m_readingSession->stopAnalyticsScheduledTimer();
}

// Both this and weakSelf require a live shared owner, which the create overloads guarantee.
std::weak_ptr<PlayerActionDelegate> ReaderViewController::playerActionDelegate()
{
    return std::static_pointer_cast<ReaderViewController>(shared_from_this());
}

void ReaderViewController::moveTopAndBottomOffScreenWithIsAnimate(bool animate, std::function<void()> completion)
{
    m_bars->moveTopAndBottomOffScreenWithIsAnimate(animate, std::move(completion));
}

void ReaderViewController::moveTopAndBottomOnScreenWithIsAnimate(
    bool animate, std::function<void(bool finished)> completion)
{
    m_bars->moveTopAndBottomOnScreenWithIsAnimate(animate, std::move(completion));
}

// Player action bar callbacks are forwarded unchanged to the dispatcher.
void ReaderViewController::resetAllPlayerActionBar()
{
    m_actionDispatcher->resetAllPlayerActionBar();
}

void ReaderViewController::didTapOnPlayerActionBar(PlayerActionBar& bar, PlayerActionBarItem& item)
{
    m_actionDispatcher->didTapOnPlayerActionBar(bar, item);
}

void ReaderViewController::willResetPlayerActionBar(PlayerActionBar& bar)
{
    m_actionDispatcher->willResetPlayerActionBar(bar);
}

std::weak_ptr<ReaderViewController> ReaderViewController::weakSelf()
{
    return std::static_pointer_cast<ReaderViewController>(shared_from_this());
}

// Called only from the create overloads, once per controller. It fills m_context and makes the
// renderer, which viewDidLoad's later setup then embeds.
void ReaderViewController::initialize(const std::string& bookPath, int64_t bookID,
    std::shared_ptr<LectoroUser> user, std::optional<std::string> isbn,
    std::optional<base::Value> additionalInfo, const std::string& baseURL, const std::string& clientID,
    std::shared_ptr<MVReaderSettingModel> settings, const std::string& bookVersion)
{
    // Started first, so the worker's parse of the theme runs while this thread sets up its
    // heap: this thread's bars need the theme within a few milliseconds.
    prepareSharedResources();
    // Reserves the opening heap before the store, the renderer and the sync manager are made on
    // this thread.
    m_openingReserve.emplace(openingReserveBytes);
    m_openingHold.emplace();
    auto framework = companionFramework();
    initializeLocalizationBundle();
    // Opened by a worker while this thread reads the book (StoreHandle.h).
    m_context.dbManager = StoreHandle::whenFirstUsed([framework] { return framework->makeDatabaseManager(); });
    // Queued after the shared-resource job on the same serial queue, so the store opens once that
    // parse finishes; the lambda captures its own copy of the handle.
    openingQueue().async([store = m_context.dbManager] { store.open(); });
    registerIconFont();
    // Debug logging is switched off for every open, both plain logs and verbose logs.
    setLogsEnabled(false);
    setVerboseEnabled(false);

    // Settings are stored before the renderer is made; the highlight flag below reads them.
    m_context.settings = std::move(settings);
    // The renderer gets only a weak delegate, so it does not keep the reader alive.
    std::weak_ptr<RendererViewControllerDelegate> rendererDelegate
        = std::static_pointer_cast<ReaderViewController>(shared_from_this());
    m_context.renderer = framework->makeRendererViewController(
        bookPath, rendererDelegate, isbn, additionalInfo ? *additionalInfo : base::Value());

    m_context.user = std::move(user);
    m_context.bookID = bookID;
    m_context.bookPath = bookPath;
    m_context.baseURL = baseURL;
    m_context.bookVersion = bookVersion;
    m_context.clientID = clientID;
    // isbn and additionalInfo are moved into the context only after the renderer call has read
    // them.
    m_context.isbn = std::move(isbn);
    m_context.additionalInfo = std::move(additionalInfo);

    if (auto& renderer = m_context.renderer) {
        renderer->setColorForSharedUGC(sharedUGCColor);
        // Highlighting is turned off when there are no settings, as well as when the settings
        // disable it.
        renderer->setIsHihghlightEnabled(m_context.settings && m_context.settings->isHighLightEnabled());
        renderer->setVerticalMarginForReflowableEpubBook(reflowableVerticalMargin);
    }

    // Built with the same baseURL and clientID that were stored in the context above.
    m_context.dataSyncManager = framework->makeDataSyncingManager(baseURL, clientID);
}

// Installs the library bundle only when no reader language bundle is set, so a bundle chosen
// earlier is kept.
void ReaderViewController::initializeLocalizationBundle()
{
    if (!LocalizationHelper::readerLanguageBundle())
        LocalizationHelper::setReaderLanguageBundle(libraryBundleRef());
}

void ReaderViewController::registerIconFont()
{
    FontManager::vtx_registerFontWithFilenameString(
        MVLectoroFontManager::getFontName(), MVFontManagerHelper::getInstance().getFontBundle());
}

void ReaderViewController::setLogsEnabled(bool enabled)
{
    LectoroDebugLog::enableLogsWithIsenabled(enabled);
}

void ReaderViewController::setVerboseEnabled(bool enabled)
{
    LectoroDebugLog::enableVerboseWithIsenabled(enabled);
}

// The URL is always kept in the context, but it reaches the sync manager only if one exists.
void ReaderViewController::setMicroServicesBaseURLString(std::optional<std::string> url)
{
    m_context.microServicesBaseURLString = url;
    if (m_context.dataSyncManager)
        m_context.dataSyncManager->setMicroServicesBaseURLString(std::move(url));
}

// Both furthest-page calls do nothing when there is no renderer.
void ReaderViewController::enableFurthestPage(bool enabled)
{
    if (m_context.renderer)
        m_context.renderer->enableFurthestPage(enabled);
}

void ReaderViewController::setFurthestPageData(const std::string& data)
{
    if (m_context.renderer)
        m_context.renderer->setFurthestPageData(data);
}

int64_t ReaderViewController::getOrientationMode() const
{
    // Without a renderer the mode is 0, which the switch below maps to all orientations.
    return m_context.renderer ? m_context.renderer->getBookOrientationMode() : 0;
}

ui::InterfaceOrientationMask ReaderViewController::supportedInterfaceOrientations() const
{
    // Modes 1 and 2 give landscape, mode 3 gives portrait, and any other value, including 0,
    // allows every orientation.
    switch (getOrientationMode()) {
    case 1:
    case 2:
        return ui::InterfaceOrientationMask::Landscape;
    case 3:
        return ui::InterfaceOrientationMask::Portrait;
    default:
        return ui::InterfaceOrientationMask::All;
    }
}

// Reads ClientConfig.plist from the library bundle. It returns nullopt when the file is missing,
// cannot be read or fails to parse, or when its root is not a dictionary.
std::optional<base::Value> ReaderViewController::getClientConfigDictionary() const
{
    auto path = base::Bundle::library().pathForResource("ClientConfig", "plist");
    if (!path)
        return std::nullopt;
    auto text = base::FileManager::defaultManager().readFile(*path);
    if (!text)
        return std::nullopt;
    auto parsed = base::parsePlist(*text);
    if (!parsed.ok() || !parsed.value().asDictionary())
        return std::nullopt;
    return parsed.value();
}

// MARK: - Life cycle

void ReaderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Setup runs before the analytics session starts, and it starts the analytics timer itself.
    initialSetup();
    m_context.readAloudMode = ReadAloudModeOff;
    m_readingSession->initiateReaderAnalyticsSession();
    m_context.enableSliderPopUp = true;
    m_context.readAloudPopupShown = false;
    auto weak = weakSelf();
    // This token sits in m_observers next to those added by startObserving, so stopObserving also
    // ends it; voice recognition is cancelled whenever the app resigns active.
    m_observers.push_back(base::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillResignActiveNotification, nullptr, [weak](const base::Notification&) {
            if (auto self = weak.lock())
                self->m_search->cancelVoiceRecognition();
        }));
    // Also cleared in viewDidAppear.
    m_context.isappInBackground = false;
}

void ReaderViewController::initialSetup()
{
    AccessibilityManager::sharedObject().setAccessibilityBundle();
    initializeTheme();
    // The thumbnail image is given to the renderer before its view is embedded.
    if (m_context.renderer)
        m_context.renderer->setBookThumbnailImage(m_context.bookThumbnailImage);

    auto weak = weakSelf();
    // lifetimeToken ties the task to this controller, and the weak lock skips the work if the
    // reader is already gone.
    m_embedTask = base::RunLoop::main().postDelayed(rendererEmbeddingDelay, lifetimeToken(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Cleared before embedding, so a later removal or the destructor does not cancel a task
        // that has already run.
        self->m_embedTask = 0;
        // Skipped when removeRendererViewController has already taken the renderer out of the
        // context.
        if (self->m_context.renderer)
            self->addViewControllerAsSubView(self->m_context.renderer);
    });

    // Page history is set up before the observers start.
    m_navigation->initializePageHistory();
    startObserving();
    m_readingSession->startAnalyticsScheduledTimer();
}

void ReaderViewController::initializeTheme()
{
    // A ReaderTheme.json in the main bundle takes precedence over the library's copy.
    auto path = base::Bundle::main().pathForResource("ReaderTheme", "json");
    if (!path)
        path = base::Bundle::library().pathForResource("ReaderTheme", "json");
    m_context.theme = std::make_shared<LXMVThemeVO>();
    // A theme is always created, even when neither bundle has the file and path is empty.
    m_context.theme->updateThemeFromFileAtPath(path);
}

void ReaderViewController::startObserving()
{
    auto& center = base::NotificationCenter::defaultCenter();
    auto weak = weakSelf();
    // Each observer captures only a weak reference, so a notification that arrives after teardown
    // does nothing.
    m_observers.push_back(
        center.addObserver(ui::KeyboardWillShowNotification, nullptr, [weak](const base::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillShow(note);
        }));
    m_observers.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const base::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillHide(note);
        }));
    m_observers.push_back(
        center.addObserver(ui::DeviceOrientationDidChangeNotification, nullptr, [weak](const base::Notification&) {
            if (auto self = weak.lock())
                self->orientationChanged();
        }));
    m_observers.push_back(center.addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const base::Notification&) {
            if (auto self = weak.lock())
                self->m_readingSession->appMovedToBackground();
        }));
    m_observers.push_back(center.addObserver(
        ui::ApplicationWillEnterForegroundNotification, nullptr, [weak](const base::Notification&) {
            if (auto self = weak.lock())
                self->m_readingSession->appMovedToForeground();
        }));
}

void ReaderViewController::stopObserving()
{
    // Clears every token in m_observers, including the resign-active observer added in
    // viewDidLoad; the destructor calls this.
    m_observers.clear();
}

void ReaderViewController::addViewControllerAsSubView(const std::shared_ptr<RendererViewController>& renderer)
{
    auto container = view();
    auto rendererView = renderer->view();
    // Returns without embedding if either view is missing; no constraints or containment are set
    // up in that case.
    if (!container || !rendererView)
        return;
    // Inserted at index 0, behind every existing subview, so the bars and overlays stay drawn
    // above the page.
    container->insertSubview(rendererView, 0);
    rendererView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto ownGuide = container->safeAreaLayoutGuide();
    auto rendererGuide = rendererView->safeAreaLayoutGuide();
    // The top and bottom constraints are kept in the context so other code can move them later;
    // all four edges start pinned safe area to safe area with no offset.
    m_context.rendererTopConstraint = rendererGuide->topAnchor().constraintEqualTo(ownGuide->topAnchor(), 0);
    m_context.rendererBottomConstraint = rendererGuide->bottomAnchor().constraintEqualTo(ownGuide->bottomAnchor(), 0);
    ui::Constraint::activate({
        rendererGuide->leadingAnchor().constraintEqualTo(ownGuide->leadingAnchor(), 0),
        rendererGuide->trailingAnchor().constraintEqualTo(ownGuide->trailingAnchor(), 0),
        m_context.rendererTopConstraint,
        m_context.rendererBottomConstraint,
    });
    rendererView->layoutIfNeeded();
    // Containment follows the platform order: add the child, then tell it that it moved to this
    // parent.
    addChildViewController(renderer);
    renderer->didMoveToParentViewController(this);
    container->layoutIfNeeded();
}

// Can run before or after the delayed embed; it cancels a pending embed first, so the renderer is
// not added after removal.
void ReaderViewController::removeRendererViewController()
{
    if (m_embedTask) {
        base::RunLoop::main().cancel(m_embedTask);
        m_embedTask = 0;
    }
    // Moving the renderer out leaves the context empty, so every renderer-guarded call above
    // becomes a no-op from here on.
    auto renderer = std::move(m_context.renderer);
    if (!renderer)
        return;
    // The delegate is cleared first, so the renderer sends no callbacks here while it is torn
    // down.
    renderer->setDelegate({});
    renderer->clearObjects();
    if (auto rendererView = renderer->viewIfLoaded())
        rendererView->removeFromSuperview();
    // The renderer is detached only if it was actually embedded here, for example when removal
    // comes before the delayed embed.
    if (renderer->parentViewController().get() == this) {
        renderer->willMoveToParentViewController(nullptr);
        renderer->removeFromParentViewController();
    }
}

void ReaderViewController::viewDidAppear(bool animated)
{
    m_context.isappInBackground = false;
    ui::ViewController::viewDidAppear(animated);
    // Highlights are initialised again on every appearance, not only the first.
    m_annotations->initializeHighlight();
}

void ReaderViewController::viewWillDisappear(bool animated)
{
    // A thumbnail panel on its way over the reader leaves the reader as it is: its audio
    // and read-aloud go on under the panel.
    auto beingPresented = [](const auto& panel) { return panel && panel->isBeingPresented(); };
    // In this case the base viewWillDisappear is not called either, so the reader is left exactly
    // as it was.
    if (beingPresented(m_contents->thumbnailViewController())
        || beingPresented(m_contents->fixedEpubThumbnailVC()))
        return;
    // Otherwise audio and read-aloud stop before the base class is told the view is leaving.
    m_interactive->resetAudioPlayer();
    m_readAloud->didCloseReadToMeView();
    ui::ViewController::viewWillDisappear(animated);
}

void ReaderViewController::updateReaderForLanguageChange()
{
    m_annotations->addAccessibilityOnBookmark();
    // The time left keeps its number and takes the new language's words and digits (the
    // number is kept apart, as the shown digits may be another script's).
    if (m_context.timeLeftMinutes && !m_context.timeLeftText.empty()) {
        m_context.timeLeftText
            = NumberLocalizationHandler::localizeNumberWithNumber(base::Value(*m_context.timeLeftMinutes))
            + " " + LocalizationHelper::localizedStringWithKey("MIN_LEFT");
    }
    // The reflowable view receives the rebuilt text, or the unchanged one when the condition above
    // failed.
    m_reflowable->relabelForLanguageChange(m_context.timeLeftText);
    addAccessibilityOnActionBarItem();
    m_interactive->setAccessibilityOnFIBs();
}

void ReaderViewController::addAccessibilityOnActionBarItem()
{
    // Returns early when the view is not loaded, so that reaching view() does not load it.
    if (!isViewLoaded())
        return;
    // Only direct subviews are examined; top bars set item accessibility through the instance, and
    // bottom bars through a static call.
    for (const auto& subview : view()->subviews()) {
        if (auto top = std::dynamic_pointer_cast<PlayerActionTopBar>(subview)) {
            for (const auto& item : top->items())
                top->setAccessibilityForPlayerActionTopBarItem(*item);
        } else if (auto bottom = std::dynamic_pointer_cast<PlayerActionBottomBar>(subview)) {
            for (const auto& item : bottom->items())
                PlayerActionBottomBar::setAccessibilityForPlayerActionBottomBarItem(*item);
        }
    }
}

// The optional page list is passed unchanged to My Data.
void ReaderViewController::setPrintEnabledPageArray(const std::optional<std::string>& pages)
{
    m_myData->setPrintEnabledPageArray(pages);
}

} // namespace lectoro
