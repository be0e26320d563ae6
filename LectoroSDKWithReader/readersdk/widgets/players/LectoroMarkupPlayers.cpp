/*
 * Implements the image viewer, the video player and the 3D player as view controllers that are
 * built only through static create functions returning a shared_ptr. Each keeps its delegate as a
 * weak pointer and reports taps and load outcomes to it. The external flags live in file statics
 * and are copied into each instance when it is constructed, so changing them affects only players
 * made afterwards. The remote image loader is different: it is read afresh on every load. The
 * image viewer checks its files on a main run-loop turn after its view loads, and the video player
 * opens its item only on the first play; closing a video or 3D player detaches it through
 * leaveScreen before the delegate is told.
 */
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"

#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/StillImage.h"

namespace lectoro {

namespace {

// Read only by the constructor, so a change affects only players created afterwards and never one
// already made.
bool s_imageExternal = false;
bool s_videoExternal = false;

// A function-local static, built on first use; it stays empty until setRemoteImageLoader installs
// one, and loadImages treats an empty loader as a failed fetch.
LectoroImageController::RemoteImageLoader& remoteImageLoader()
{
    static LectoroImageController::RemoteImageLoader loader;
    return loader;
}

bool isWebAddress(const std::string& text)
{
    return text.find("://") != std::string::npos && !text.starts_with("file:");
}

// A file: URL becomes its path. A file: string that fails to parse is returned unchanged, and so
// is a plain path.
std::string localPath(const std::string& text)
{
    if (text.starts_with("file:")) {
        if (auto url = base::URL::parse(text))
            return url->path();
    }
    return text;
}

// A closed player leaves the reader and, when it played inline, the page.
void leaveScreen(ui::ViewController& player, const std::shared_ptr<ui::View>& inlineView)
{
    // view() is touched only when the view is already loaded.
    if (player.isViewLoaded())
        player.view()->removeFromSuperview();
    player.removeFromParentViewController();
    if (inlineView)
        inlineView->removeFromSuperview();
}

} // namespace

// --- Image viewer ---

void LectoroImageController::setRemoteImageLoader(RemoteImageLoader loader)
{
    // Replaces the process-wide loader that every viewer uses on its next load, including viewers
    // that are already open.
    remoteImageLoader() = std::move(loader);
}
void LectoroImageController::setIsExternalResource(bool external)
{
    s_imageExternal = external;
}

std::shared_ptr<LectoroImageController> LectoroImageController::create(std::vector<std::string> urls,
    std::vector<std::string> captions, std::string isbn, bool isEncrypted, bool isZoomable,
    std::weak_ptr<LectoroImageControllerDelegate> delegate)
{
    // With no URLs there is no viewer: the caller gets null rather than a controller with nothing
    // to show.
    if (urls.empty())
        return nullptr;
    return std::shared_ptr<LectoroImageController>(new LectoroImageController(
        std::move(urls), std::move(captions), std::move(isbn), isEncrypted, isZoomable, std::move(delegate)));
}

LectoroImageController::LectoroImageController(std::vector<std::string> urls,
    std::vector<std::string> captions, std::string isbn, bool encrypted, bool zoomable,
    std::weak_ptr<LectoroImageControllerDelegate> delegate)
    : m_urls(std::move(urls))
    , m_captions(std::move(captions))
    , m_isbn(std::move(isbn))
    , m_encrypted(encrypted)
    , m_zoomable(zoomable)
    , m_external(s_imageExternal)
    , m_loaded(m_urls.size(), false)
    , m_delegate(std::move(delegate))
{
}

void LectoroImageController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    // The close button and the posted load capture this weak pointer, so neither keeps the viewer
    // alive.
    std::weak_ptr<LectoroImageController> weak
        = std::static_pointer_cast<LectoroImageController>(shared_from_this());
    // The picture fills the screen between the close button's row and its caption.
    m_imageView = ui::ImageView::create();
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Shown once it has a picture: one that cannot be drawn leaves the black screen and the alert.
    m_imageView->setHidden(true);
    m_closeButton = ui::Button::create();
    m_closeButton->setTitle("Close");
    m_closeButton->setTitleColor(ui::Color::white());
    m_closeButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto viewer = weak.lock())
            viewer->close();
    });
    m_captionLabel = ui::Label::create();
    m_captionLabel->setTextColor(ui::Color::white());
    m_captionLabel->setTextAlignment(ui::TextAlignment::Center);
    m_captionLabel->setNumberOfLines(2);
    // Only the first caption is shown, in line with only the first image being drawn.
    m_captionLabel->setText(m_captions.empty() ? std::string() : m_captions.front());
    for (const auto& part : std::vector<std::shared_ptr<ui::View>> { m_imageView, m_closeButton, m_captionLabel }) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(part);
    }
    auto guide = root->safeAreaLayoutGuide();
    ui::Constraint::activate({
        m_closeButton->topAnchor().constraintEqualTo(guide->topAnchor(), 8),
        m_closeButton->leadingAnchor().constraintEqualTo(guide->leadingAnchor(), 12),
        m_closeButton->heightAnchor().constraintEqualToConstant(44),
        m_closeButton->widthAnchor().constraintGreaterThanOrEqualToConstant(64),
        m_imageView->topAnchor().constraintEqualTo(m_closeButton->bottomAnchor(), 8),
        m_imageView->leadingAnchor().constraintEqualTo(guide->leadingAnchor()),
        m_imageView->trailingAnchor().constraintEqualTo(guide->trailingAnchor()),
        m_imageView->bottomAnchor().constraintEqualTo(m_captionLabel->topAnchor(), -8),
        m_captionLabel->leadingAnchor().constraintEqualTo(guide->leadingAnchor(), 12),
        m_captionLabel->trailingAnchor().constraintEqualTo(guide->trailingAnchor(), -12),
        m_captionLabel->bottomAnchor().constraintEqualTo(guide->bottomAnchor(), -12),
        m_captionLabel->heightAnchor().constraintEqualToConstant(44),
    });
    // Loading waits for a later main run-loop turn, so delegate reports (failures included) arrive
    // after viewDidLoad has returned. If the viewer is gone by then, nothing runs.
    base::RunLoop::main().post([weak] {
        if (auto viewer = weak.lock())
            viewer->loadImages();
    });
}

// Walks the URLs in order and stops at the first failure, which it reports once. Remote entries
// are never flagged here: they stay unflagged until setDownloadedImageAtPosition marks them, so a
// retry fetches them again until then.
void LectoroImageController::loadImages()
{
    // Locked once, so the delegate stays alive for the whole pass. Without a delegate the pass
    // still runs, but nothing is reported.
    auto delegate = m_delegate.lock();
    for (size_t index = 0; index < m_urls.size(); ++index) {
        if (m_loaded[index])
            continue;
        const std::string& address = m_urls[index];
        if (isWebAddress(address)) {
            // With no loader installed, the fetch fails with a media URL-domain error carrying
            // code -1009.
            auto outcome = remoteImageLoader()
                ? remoteImageLoader()(address)
                : base::Result<void>(base::Error { media::urlErrorDomain, -1009, {} });
            if (!outcome) {
                if (delegate)
                    delegate->didFailedLoadingImage(outcome.error());
                // Returns rather than continuing, so the later images wait for retryImageLoading.
                return;
            }
            if (delegate)
                delegate->didLoadRemoteImage(static_cast<int64_t>(index));
            continue;
        }
        // A picture that is missing, or that cannot be drawn whole (cut short, damaged, not a
        // picture the platform reads), is told to the user rather than left as an empty screen.
        if (!base::FileManager::defaultManager().fileExists(localPath(address))
            || !media::checkStillImage(localPath(address)).ok()) {
            if (delegate)
                delegate->didFailedLoadingImage();
            return;
        }
        m_loaded[index] = true;
        // Only index 0 is drawn, and only once the view exists. Later indices are checked and
        // flagged but not shown.
        if (index == 0 && m_imageView) {
            m_imageView->setImage(ui::Image::fromFile(localPath(address)));
            // The view stays hidden if the file yields no image, which leaves the black screen.
            m_imageView->setHidden(!m_imageView->image());
        }
    }
}

void LectoroImageController::setDownloadedImageAtPosition(int64_t index)
{
    // Negative or out-of-range indices are ignored; with three URLs, both -1 and 3 do nothing.
    if (index >= 0 && static_cast<size_t>(index) < m_loaded.size())
        m_loaded[static_cast<size_t>(index)] = true;
}

void LectoroImageController::retryImageLoading()
{
    loadImages();
}

void LectoroImageController::close()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnCloseForImageContoller();
}

// --- Video ---

void LectoroVideoPlayer::setIsExternalResource(bool external)
{
    s_videoExternal = external;
}

// Each player owns its own media player, which is shared by whichever of its video views exist.
LectoroVideoPlayer::LectoroVideoPlayer(std::string path)
    : m_path(std::move(path))
    , m_external(s_videoExternal)
    , m_player(media::Player::create())
{
}

LectoroVideoPlayer::~LectoroVideoPlayer()
{
    // Pausing here stops playback when the last owner releases the controller.
    m_player->pause();
}

std::shared_ptr<LectoroVideoPlayer> LectoroVideoPlayer::create(
    std::string path, std::shared_ptr<LectoroBookVO> book, std::shared_ptr<PXLinkVO> link)
{
    // Made through shared_ptr because makeVideoView and the tap handlers rely on shared_from_this.
    auto player = std::shared_ptr<LectoroVideoPlayer>(new LectoroVideoPlayer(std::move(path)));
    player->m_book = std::move(book);
    player->m_link = std::move(link);
    return player;
}

std::shared_ptr<LectoroVideoPlayer> LectoroVideoPlayer::create(
    std::string path, int64_t type, std::string key)
{
    auto player = std::shared_ptr<LectoroVideoPlayer>(new LectoroVideoPlayer(std::move(path)));
    player->m_type = type;
    player->m_key = std::move(key);
    return player;
}

std::shared_ptr<LectoroVideoPlayer> LectoroVideoPlayer::create(
    std::string path, std::shared_ptr<LectoroBookVO> book, base::Value resource)
{
    auto player = std::shared_ptr<LectoroVideoPlayer>(new LectoroVideoPlayer(std::move(path)));
    player->m_book = std::move(book);
    player->m_resource = std::move(resource);
    return player;
}

void LectoroVideoPlayer::playVideo()
{
    // The item is created on the first play only; later calls resume that same item.
    if (!m_player->currentItem()) {
        // A book's own video is opened only inside its folder.
        media::AssetLoadOptions options;
        // A remote path gets no root. A player made with a type and key has no book, so its file
        // opens without a root.
        if (m_book && !base::isWebAddress(m_path))
            options.root = m_book->path;
        m_player->replaceCurrentItem(media::PlayerItem::create(localPath(m_path), options));
    }
    m_player->play();
}

bool LectoroVideoPlayer::isPlaying() const
{
    // Any status other than Paused counts as playing.
    return m_player->timeControlStatus() != media::Player::TimeControlStatus::Paused;
}

std::shared_ptr<MarkupVideoView> LectoroVideoPlayer::makeVideoView()
{
    std::weak_ptr<LectoroVideoPlayer> weak = std::static_pointer_cast<LectoroVideoPlayer>(shared_from_this());
    // Both the inline view and the full-screen view wrap m_player, so they show the same playback.
    // Done reaches the player through a weak pointer.
    return MarkupVideoView::createWithControls(m_player, [weak] {
        if (auto self = weak.lock())
            self->tapDone();
    });
}

std::shared_ptr<ui::View> LectoroVideoPlayer::getInlineVideoPlayer()
{
    // Created once; every later call returns the same view.
    if (!m_inlineView)
        m_inlineView = makeVideoView();
    return m_inlineView;
}

void LectoroVideoPlayer::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Over the reader the video fills the screen, its controls along the bottom.
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    // This view is separate from the inline one but drives the same player.
    m_fullScreenView = makeVideoView();
    m_fullScreenView->setFrame(root->bounds());
    m_fullScreenView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(m_fullScreenView);
}

std::shared_ptr<MarkupVideoView> LectoroVideoPlayer::videoViewOnScreen() const
{
    return MarkupVideoView::firstOnScreen({ m_inlineView, m_fullScreenView });
}

void LectoroVideoPlayer::tapFullScreen()
{
    // Only the flag flips here. This class never moves or resizes a view for full screen.
    m_fullScreen = !m_fullScreen;
    // Keeps the player alive in case the delegate drops its last reference during the callback.
    auto protect = shared_from_this();
    if (auto delegate = this->delegate()) {
        if (m_fullScreen)
            delegate->videoPlayerDidEnterFullScreenWithLinkVO(m_link);
        else
            delegate->videoPlayerDidExitFullScreenWithLinkVO(m_link);
    }
}

void LectoroVideoPlayer::tapDone()
{
    // Pausing first stops playback even if something else still holds the controller.
    m_player->pause();
    auto protect = shared_from_this();
    // The controller and its inline view leave the screen before the delegate hears of it.
    leaveScreen(*this, m_inlineView);
    if (auto delegate = this->delegate())
        delegate->videoPlayerDidStopPlaying();
}

// --- 3D ---

std::shared_ptr<Lectoro3dPlayerViewController> Lectoro3dPlayerViewController::create()
{
    return std::shared_ptr<Lectoro3dPlayerViewController>(new Lectoro3dPlayerViewController());
}

// Only stores the values. Nothing is loaded, and play() merely sets a flag.
void Lectoro3dPlayerViewController::initDataWithVideoPath(
    std::string path, std::shared_ptr<LectoroBookVO> book, std::shared_ptr<PXLinkVO> link)
{
    m_path = std::move(path);
    m_book = std::move(book);
    m_link = std::move(link);
}

std::shared_ptr<ui::View> Lectoro3dPlayerViewController::getInlineVideoPlayer()
{
    // An empty placeholder view, made once and then reused.
    if (!m_inlineView)
        m_inlineView = ui::View::create();
    return m_inlineView;
}

void Lectoro3dPlayerViewController::tapFullScreen()
{
    // Flips the flag and passes the new value with the link; nothing here changes the layout.
    m_fullScreen = !m_fullScreen;
    auto protect = shared_from_this();
    if (auto delegate = this->delegate())
        delegate->lectoro3dPlayerFullscreenButtonTappedWithIsFullScreen(m_fullScreen, m_link);
}

void Lectoro3dPlayerViewController::tapClose()
{
    // Cleared before leaving, so isPlaying() is false by the time the delegate hears of the close.
    m_playing = false;
    auto protect = shared_from_this();
    leaveScreen(*this, m_inlineView);
    if (auto delegate = this->delegate())
        delegate->lectoro3dPlayerDidClosed();
}

} // namespace lectoro
