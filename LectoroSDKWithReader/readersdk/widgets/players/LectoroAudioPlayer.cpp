/*
 * Plays one audio markup on the platform media player and builds an optional control view for it.
 * create resolves the address, builds the player and loads the item. Observer passes the media
 * player's reports back to the player, its controls and its weakly held delegate. A process-wide
 * flag set through setIsExternalResource marks each player created after it as external.
 */
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"

#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"

#include "platform/base/FileManager.h"
#include "platform/base/URL.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <filesystem>

namespace lectoro {

namespace {
// Read only in create and never reset here, so it stays in force for every later player until it
// is set again.
bool s_nextIsExternal = false;
}

// The media player's reports, held weakly by the player and owned by the audio player.
class LectoroAudioPlayer::Observer final : public media::PlayerDelegate {
public:
    explicit Observer(LectoroAudioPlayer& owner)
        : m_owner(owner)
    {
    }
    void playerItemStatusDidChange(media::Player&, media::PlayerItem& item) override
    {
        // The recording's length shows as soon as its file has been read.
        if (m_owner.m_controls)
            m_owner.m_controls->update();
        // Only external players report loading; a local one sends nothing on ReadyToPlay or
        // Failed.
        if (!m_owner.m_external)
            return;
        auto delegate = m_owner.delegate();
        if (!delegate)
            return;
        if (item.status() == media::PlayerItem::Status::ReadyToPlay)
            delegate->remoteAudioDidLoad();
        else if (item.status() == media::PlayerItem::Status::Failed)
            delegate->remoteAudioLoadingDidFailed(item.error().value_or(base::Error {}));
    }
    void playerItemDidPlayToEndTime(media::Player&, media::PlayerItem&) override
    {
        if (auto delegate = m_owner.delegate())
            delegate->audioPlayerFinishPlaying();
    }

private:
    // A plain reference: the owner owns this observer, and the destructor detaches it from the
    // media player first.
    LectoroAudioPlayer& m_owner;
};

void LectoroAudioPlayer::setIsExternalResource(bool external)
{
    s_nextIsExternal = external;
}
bool LectoroAudioPlayer::isExternalResource()
{
    return s_nextIsExternal;
}

std::shared_ptr<LectoroAudioPlayer> LectoroAudioPlayer::create(const std::string& url,
    const std::string& bookPath, const std::string& isbn, bool playerUIEnable, bool isEncrypted)
{
    bool remote = base::isWebAddress(url);
    std::string path = url;
    std::string root;
    // Only a local path is resolved inside the book; a web address keeps an empty root.
    if (!remote) {
        auto inside = base::pathInsideFolder(bookPath, url);
        // A path that leaves the book folder yields no player at all, not a player that later
        // fails.
        if (!inside)
            return nullptr;
        path = std::move(*inside);
        root = bookPath;
    }
    // Built with new because the constructor is private.
    auto player = std::shared_ptr<LectoroAudioPlayer>(new LectoroAudioPlayer(
        std::move(path), std::move(root), isbn, playerUIEnable, isEncrypted, remote || s_nextIsExternal));
    player->loadItem();
    return player;
}

LectoroAudioPlayer::LectoroAudioPlayer(
    std::string path, std::string root, std::string isbn, bool playerUI, bool encrypted, bool external)
    : m_path(std::move(path))
    , m_root(std::move(root))
    , m_isbn(std::move(isbn))
    , m_playerUI(playerUI)
    , m_encrypted(encrypted)
    , m_external(external)
    , m_player(media::Player::create())
    , m_observer(std::make_shared<Observer>(*this))
{
    m_player->setDelegate(m_observer);
}

LectoroAudioPlayer::~LectoroAudioPlayer()
{
    // Detached before pausing so that no report from the pause or the teardown reaches a
    // half-destroyed owner.
    m_player->setDelegate({});
    m_player->pause();
}

void LectoroAudioPlayer::loadItem()
{
    media::AssetLoadOptions options;
    options.root = m_root;
    // Each call replaces the current item, so a retry starts a fresh load and new status reports.
    m_player->replaceCurrentItem(media::PlayerItem::create(m_path, options));
}

void LectoroAudioPlayer::start()
{
    m_player->play();
    if (m_controls)
        m_controls->update();
    if (auto delegate = this->delegate())
        delegate->audioPlayerDidStart();
}

void LectoroAudioPlayer::stop()
{
    m_player->pause();
    if (m_controls)
        m_controls->update();
    if (auto delegate = this->delegate())
        delegate->audioPlayerDidStopped();
}

bool LectoroAudioPlayer::isPlaying() const
{
    // Every status other than Paused counts as playing.
    return m_player->timeControlStatus() != media::Player::TimeControlStatus::Paused;
}

void LectoroAudioPlayer::retryAudioLoading()
{
    loadItem();
}

std::shared_ptr<ui::View> LectoroAudioPlayer::getPlayerView()
{
    // Built once; later calls return the same view with its controls.
    if (m_view)
        return m_view;
    constexpr double width = 300;
    constexpr double height = 100;
    constexpr double rowHeight = 44;
    m_view = ui::View::create(ui::Rect { 0, 0, width, height });
    // Solid: what it covers on the page cannot be tapped while it plays, and must not read
    // through it as if it could.
    m_view->setBackgroundColor(ui::Color::fromWhite(0.15));
    m_view->layer()->setCornerRadius(10);
    m_view->setClipsToBounds(true);
    // Still built when the UI is disabled, so the controls exist but are not shown.
    m_view->setHidden(!m_playerUI);
    m_view->setAccessibilityIdentifier("MarkupAudioPlayer");
    // What is playing: the recording's name, as the book's file or address names it.
    m_titleLabel = ui::Label::create(ui::Rect { 14, 10, width - 28, height - rowHeight - 14 });
    // The file name without folder or extension, e.g. "audio/ch1.mp3" shows "ch1".
    m_titleLabel->setText(std::filesystem::path(m_path).stem().string());
    m_titleLabel->setTextColor(ui::Color::white());
    m_titleLabel->setFont(ui::Font::boldSystemFont(15));
    m_view->addSubview(m_titleLabel);
    m_controls = MarkupPlayerControls::create(m_player);
    // The row starts at y 52 and ends 4 points above the bottom.
    m_controls->setFrame(ui::Rect { 0, height - rowHeight - 4, width, rowHeight });
    m_controls->setBackgroundColor(ui::Color::clear());
    // The view owns the controls and their actions, so a strong capture would keep this player
    // alive through its own view.
    std::weak_ptr<LectoroAudioPlayer> weak = weak_from_this();
    m_controls->setPlayPauseAction([weak] {
        if (auto player = weak.lock())
            player->isPlaying() ? player->stop() : player->start();
    });
    // Closing puts the player away as its end does: the reader takes the view off and lets
    // the page have its touches again.
    m_controls->setCloseAction([weak] {
        auto player = weak.lock();
        if (!player)
            return;
        // Pauses the media player directly rather than calling stop, so the delegate gets
        // audioPlayerFinishPlaying but not audioPlayerDidStopped.
        player->m_player->pause();
        if (auto delegate = player->delegate())
            delegate->audioPlayerFinishPlaying();
    });
    m_view->addSubview(m_controls);
    return m_view;
}

} // namespace lectoro
