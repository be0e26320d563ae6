/*
 * Builds the audio and video book player views. A shared base creates the title, chapter label,
 * seek bar, the two time labels and a seven-button transport row, and keeps thin bookmark marks
 * over the seek bar. The audio view adds a square cover above that column; the video view puts the
 * picture behind everything, with two shades and a top row of its own controls. loadView calls the
 * subclass's buildExtraControls and then replays every flag and the model stored so far, so
 * setters called before the view loads still take effect. Taps and seek changes reach virtual
 * didTap methods, which each subclass forwards to its weakly held delegate.
 */
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPlayerViews.h"

#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/base/URL.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace lectoro {

namespace {

// The transport row: seven equal cells, as wide as this on a tablet and narrower where the
// view is (a phone's row fills its width less the margins).
constexpr double transportSpacing = 4;
// Seven 64-point cells with six 4-point gaps: 448 + 24 = 472 points.
constexpr double transportPreferredWidth = 7 * 64 + 6 * transportSpacing;
constexpr double controlHeight = 44;
constexpr double sideMargin = 16;
constexpr double seekBarPreferredWidth = 600;
constexpr double videoControlMargin = 8;
constexpr double videoControlSpacing = 4;
constexpr double videoControlMinimumWidth = 48;
// The column of texts, seek bar, times and transport row, from the top: each row's height and
// the gap above the next.
constexpr double titleHeight = 24, titleGap = 2, chapterHeight = 20, chapterGap = 8, seekHeight = 20, seekGap = 2,
                 timeHeight = 16, timeGap = 8;
// 24 + 2 + 20 + 8 + 20 + 2 + 16 + 8 + 44 = 144 points, the full column from the title's top to the
// transport row's bottom; the video view sizes its bottom margin and bottom shade from it.
constexpr double columnHeight
    = titleHeight + titleGap + chapterHeight + chapterGap + seekHeight + seekGap + timeHeight + timeGap + controlHeight;
constexpr double coverSide = 140;
constexpr double coverMinimumSide = 44;

// Icon-font glyphs of the controls (the skip glyphs stay the next / previous media buttons'
// own, so the chapter moves take the chevrons and the 15 s skips the fast-wind arrows).
constexpr const char* glyphPreviousChapter = "I";
constexpr const char* glyphNextChapter = "J";
constexpr const char* glyphBookmark = "q";
constexpr const char* glyphRewind = "\xee\xa4\x82";          // U+E902
constexpr const char* glyphForward = "\xee\xa4\x83";         // U+E903
constexpr const char* glyphBack = "\xee\xa4\x80";            // U+E900
constexpr const char* glyphSoundOn = "i";                    // U+0069
constexpr const char* glyphSoundOff = "\xee\xa4\x84";        // U+E904
constexpr const char* glyphSubtitles = "\xea\xac\xbc";       // U+AB3C
constexpr const char* glyphFullScreen = "\xee\xa4\x85";      // U+E905
constexpr const char* glyphExitFullScreen = "\xee\xa4\x86";  // U+E906
constexpr const char* glyphMoreOptions = "\xc4\xbe";          // U+013E

// A shade from dark at one edge to clear: controls over a video's picture stay legible whatever
// the picture is (white text over a white frame would not be).
class ControlShade final : public ui::View {
public:
    // The first argument picks which edge is dark. The colour stops put the dark band over the
    // first 70% for a top shade, or over everything past 15% for a bottom one.
    static std::shared_ptr<ControlShade> create(bool darkAtTop)
    {
        auto gradient = ui::GradientLayer::create();
        // Dark all over the controls, fading out over the reach beyond them.
        const ui::Color dark = ui::Color::black().withAlpha(0.5);
        const ui::Color clear = ui::Color::black().withAlpha(0);
        gradient->setColors(darkAtTop ? std::vector<ui::Color> { dark, dark, clear } : std::vector<ui::Color> { clear, dark, dark });
        gradient->setLocations(darkAtTop ? std::vector<double> { 0, 0.7, 1 } : std::vector<double> { 0, 0.15, 1 });
        std::shared_ptr<ControlShade> shade(new ControlShade(std::move(gradient)));
        // Touches pass through the shade, so a tap over it still reaches the picture's tap
        // recogniser below.
        shade->setUserInteractionEnabled(false);
        shade->setTranslatesAutoresizingMaskIntoConstraints(false);
        return shade;
    }
    std::string_view className() const override { return "ControlShade"; }

private:
    // The gradient layer goes to the View base with an empty frame. The caller's constraints give
    // the shade its size.
    explicit ControlShade(std::shared_ptr<ui::GradientLayer> layer) : View({}, std::move(layer)) { }
};

// A missing or non-integer "CurrentTime" reads as 0, which puts the mark at the start of the bar.
int64_t bookmarkTime(const SDKBookmarkVO& bookmark)
{
    return bookmark.metaData["CurrentTime"].asInteger().value_or(0);
}

// The book's cover from its thumbnail address: a file address or a plain path to a picture
// that reads as one; a web address or anything else gives none (nothing here fetches).
ui::ImagePtr coverImage(const std::string& thumbnailURL)
{
    // An empty address gives no cover, so the caller falls back to the placeholder.
    if (thumbnailURL.empty())
        return nullptr;
    std::string path = thumbnailURL;
    // Only text with a scheme is parsed as an address. Anything else is tried as a file path as it
    // stands.
    if (thumbnailURL.find("://") != std::string::npos) {
        auto url = base::URL::parse(thumbnailURL);
        if (!url || !url->isFileURL())
            return nullptr;
        path = url->path();
    }
    auto image = ui::Image::fromFile(path);
    // A picture that loads but has zero width or height counts as none, so the placeholder shows
    // instead of an empty frame.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0))
        return nullptr;
    return image;
}

// A book without a cover shows a plain one: a coloured card with a pair of open pages.
ui::ImagePtr placeholderCover(const ui::Color& card, const ui::Color& pages)
{
    // On the 140-point card, two 32 by 44 pages at x 36 and x 72 leave a 4-point spine and 36
    // points on each side. They span y 48 to 92, leaving 48 above and below, so the pair sits
    // centred.
    constexpr double side = 140;
    auto book = ui::BezierPath::rect(ui::Rect { { 36, 48 }, { 32, 44 } });
    book.append(ui::BezierPath::rect(ui::Rect { { 72, 48 }, { 32, 44 } }));
    return ui::Image::drawn(ui::Size { side, side }, 1, false,
        { ui::ImageFill { ui::BezierPath::roundedRect(ui::Rect { { 0, 0 }, { side, side } }, 8), card },
            ui::ImageFill { book, pages } });
}

// Fill alignment stretches every arranged button to the row's full height.
std::shared_ptr<ui::StackView> makeRow(double spacing)
{
    auto row = ui::StackView::create();
    row->setAxis(ui::StackAxis::Horizontal);
    row->setSpacing(spacing);
    row->setAlignment(ui::StackAlignment::Fill);
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    return row;
}

} // namespace

// --- Shared by the audio and video views ---

void MVMediaBookPlayerViewBase::loadView()
{
    // The 375 by 320 frame is only a starting size. Constraints and the reader's own frame decide
    // the final one.
    auto root = ui::View::create(ui::Rect { { 0, 0 }, { 375, 320 } });
    root->setBackgroundColor(themeColor(&MVLectoroMediaBookThemeVO::media_playerView_background, ui::Color::black()));
    m_title = ui::Label::create();
    // The title is set once, here, from the model given at creation; showModel does not change it.
    m_title->setText(m_model ? m_model->mediaBookTitle : std::string());
    m_chapterLabel = ui::Label::create();
    m_seekBar = ui::Slider::create();
    m_seekBar->setAccessibilityIdentifier("MediaSeekBar");
    // The seek bar's target holds the controller weakly, so the bar and the controller do not keep
    // each other alive.
    std::weak_ptr<MVMediaBookPlayerViewBase> weakSelf = std::static_pointer_cast<MVMediaBookPlayerViewBase>(shared_from_this());
    m_seekBar->addTarget(ui::ControlEvent::ValueChanged, [weakSelf](ui::Control&) {
        auto self = weakSelf.lock();
        if (!self || !self->m_model)
            return;
        // The slider's value is cut to whole seconds and written into the model before
        // didChangeSeekBar runs, so the delegate reads the new time from the model.
        self->m_model->currentTime = static_cast<int64_t>(self->m_seekBar->value());
        self->didChangeSeekBar();
    });
    m_elapsed = ui::Label::create();
    m_remaining = ui::Label::create();
    m_remaining->setTextAlignment(ui::TextAlignment::Right);
    // Texts and controls are drawn in the player's icon colour over its dark background.
    const ui::Color ink = themeColor(&MVLectoroMediaBookThemeVO::video_player_icon_color, ui::Color::white());
    for (const auto& label : { m_title, m_chapterLabel, m_elapsed, m_remaining })
        label->setTextColor(ink);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> { m_title, m_chapterLabel, m_seekBar, m_elapsed, m_remaining }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(view);
    }

    using Self = MVMediaBookPlayerViewBase;
    struct Control {
        const char* title;
        bool glyph;
        const char* label;
        const char* identifier;
        std::function<void(Self&, ui::Button&)> action;
    };
    // The row lays its cells out in this order, left to right. The Play glyph and the "1.0x" title
    // are first values; showModel replaces both from the model.
    const Control controls[] = {
        { glyphPreviousChapter, true, "Previous chapter", "MediaPreviousChapterButton", [](Self& self, ui::Button&) { self.didTapPreviousChapter(); } },
        { glyphRewind, true, "Rewind 15 seconds", "MediaRewindButton", [](Self& self, ui::Button&) { self.didTapRewind(); } },
        { ICON_MEDIA_PLAY, true, "Play", "MediaPlayPauseButton", [](Self& self, ui::Button&) { self.didTapPlayPause(); } },
        { glyphForward, true, "Forward 15 seconds", "MediaForwardButton", [](Self& self, ui::Button&) { self.didTapForward(); } },
        { glyphNextChapter, true, "Next chapter", "MediaNextChapterButton", [](Self& self, ui::Button&) { self.didTapNextChapter(); } },
        { glyphBookmark, true, "Bookmark", "MediaBookmarkButton", [](Self& self, ui::Button&) { self.didTapBookmarkButton(); } },
        { "1.0x", false, "Narration speed", "MediaNarrationSpeedButton", [](Self& self, ui::Button& sender) { self.didTapNarrationSpeed(sender); } },
    };
    m_transport = makeRow(transportSpacing);
    m_transport->setDistribution(ui::StackDistribution::FillEqually);
    m_transport->setAccessibilityIdentifier("MediaTransportControls");
    const bool pad = ui::Environment::current().isPad();
    for (const auto& control : controls) {
        auto button = makeButton<Self>(control.title, control.identifier, control.action);
        // Glyph buttons use the icon font at 28 on a tablet and 24 elsewhere. The speed button
        // shows text in the system font at 17 or 15.
        button->setFont(control.glyph ? ui::Font(MVLectoroFontManager::getFontName(), pad ? 28 : 24) : ui::Font::systemFont(pad ? 17 : 15));
        button->setAccessibilityLabel(std::string(control.label));
        styleControl(*button);
        m_transport->addArrangedSubview(button);
        // Buttons are found later by this identifier, through button() and the enable and hide
        // setters.
        m_buttons[control.identifier] = button;
    }
    root->addSubview(m_transport);
    // The root is set before buildExtraControls, because subclasses reach it through view() and
    // addControl.
    setView(root);
    buildExtraControls(*root);
    // Replays the flags and the chapter stored while no view existed. Until now those setters
    // found no buttons in the map.
    hideBookmark(m_bookmarkHidden);
    disableBookmark(m_bookmarkDisabled);
    disablePreviousChapter(m_previousDisabled);
    disableNextChapter(m_nextDisabled);
    setCurrentChapter(m_chapter);
    showModel(m_model);
}

// Both the normal and the disabled title colours come from the theme, so a disabled chapter arrow
// dims in the theme's own grey.
void MVMediaBookPlayerViewBase::styleControl(ui::Button& button) const
{
    button.setTitleColor(themeColor(&MVLectoroMediaBookThemeVO::video_player_icon_color, ui::Color::white()));
    button.setTitleColor(
        themeColor(&MVLectoroMediaBookThemeVO::media_playerView_disabled_navigation_arrow_color, ui::Color::gray()),
        ui::ControlState::Disabled);
}

// Lays out the column from the title down to the transport row. Nothing here pins the title's top,
// so each subclass must pin either the title's top or the transport row's bottom to place the
// whole column.
void MVMediaBookPlayerViewBase::activateTextAndTimeRows(ui::View& root)
{
    auto inWidth = [&root](ui::View& view) {
        return std::vector<ui::ConstraintPtr> {
            view.leadingAnchor().constraintEqualTo(root.leadingAnchor(), sideMargin),
            view.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -sideMargin),
        };
    };
    std::vector<ui::ConstraintPtr> constraints = inWidth(*m_title);
    for (auto& constraint : inWidth(*m_chapterLabel))
        constraints.push_back(constraint);
    // The seek bar keeps to a reading width on a tablet, centred; the time labels hang
    // under its two ends.
    auto seekWidth = m_seekBar->widthAnchor().constraintEqualToConstant(seekBarPreferredWidth);
    // At default-high priority the 600-point width gives way to the leading margin. With a centred
    // bar, a 375-wide view gets 375 - 2 × 16 = 343 points.
    seekWidth->setPriority(ui::LayoutPriority::defaultHigh);
    auto transportWidth = m_transport->widthAnchor().constraintEqualToConstant(transportPreferredWidth);
    // On a 375-wide view the 472-point row gives way to 375 - 16 = 359 points, so each of the
    // seven cells is about (359 - 24) / 7 ≈ 47.9 points wide.
    transportWidth->setPriority(ui::LayoutPriority::defaultHigh);
    for (auto constraint : {
             m_title->heightAnchor().constraintEqualToConstant(titleHeight),
             m_chapterLabel->topAnchor().constraintEqualTo(m_title->bottomAnchor(), titleGap),
             m_chapterLabel->heightAnchor().constraintEqualToConstant(chapterHeight),
             m_seekBar->topAnchor().constraintEqualTo(m_chapterLabel->bottomAnchor(), chapterGap),
             m_seekBar->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
             m_seekBar->leadingAnchor().constraintGreaterThanOrEqualTo(root.leadingAnchor(), sideMargin),
             seekWidth,
             m_seekBar->heightAnchor().constraintEqualToConstant(seekHeight),
             m_elapsed->topAnchor().constraintEqualTo(m_seekBar->bottomAnchor(), seekGap),
             m_elapsed->leadingAnchor().constraintEqualTo(m_seekBar->leadingAnchor()),
             m_elapsed->widthAnchor().constraintEqualToConstant(80),
             m_elapsed->heightAnchor().constraintEqualToConstant(timeHeight),
             m_remaining->topAnchor().constraintEqualTo(m_elapsed->topAnchor()),
             m_remaining->trailingAnchor().constraintEqualTo(m_seekBar->trailingAnchor()),
             m_remaining->widthAnchor().constraintEqualToConstant(80),
             m_remaining->heightAnchor().constraintEqualToConstant(timeHeight),
             m_transport->topAnchor().constraintEqualTo(m_elapsed->bottomAnchor(), timeGap),
             m_transport->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
             m_transport->leadingAnchor().constraintGreaterThanOrEqualTo(root.leadingAnchor(), videoControlMargin),
             transportWidth,
             m_transport->heightAnchor().constraintEqualToConstant(controlHeight),
         })
        constraints.push_back(constraint);
    ui::Constraint::activate(constraints);
}

// Marks are placed by frame, not by constraints, so they must be placed again after every layout
// pass.
void MVMediaBookPlayerViewBase::viewDidLayoutSubviews()
{
    // The marks follow the seek bar wherever the layout put it.
    for (const auto& [bookmark, mark] : m_marks)
        placeMark(bookmark);
}

// The map key is the button's accessibility identifier, so it must be set before this call. A
// later button with the same identifier takes over the earlier one's map entry.
void MVMediaBookPlayerViewBase::addControl(const std::shared_ptr<ui::Button>& button)
{
    m_buttons[std::string(button->accessibilityIdentifier())] = button;
    view()->addSubview(button);
}

// Loading first makes sure the map is filled. An unknown identifier gives null.
std::shared_ptr<ui::Button> MVMediaBookPlayerViewBase::button(const std::string& identifier)
{
    loadViewIfNeeded();
    auto found = m_buttons.find(identifier);
    return found == m_buttons.end() ? nullptr : found->second;
}

std::shared_ptr<ui::Slider> MVMediaBookPlayerViewBase::seekBar()
{
    loadViewIfNeeded();
    return m_seekBar;
}

std::shared_ptr<ui::Label> MVMediaBookPlayerViewBase::elapsedLabel()
{
    loadViewIfNeeded();
    return m_elapsed;
}

std::shared_ptr<ui::Label> MVMediaBookPlayerViewBase::chapterLabel()
{
    loadViewIfNeeded();
    return m_chapterLabel;
}

// The flag is kept so loadView can replay it. The marks follow the same hidden state as the
// button, and addBookmark applies it to new marks too.
void MVMediaBookPlayerViewBase::hideBookmark(bool hidden)
{
    m_bookmarkHidden = hidden;
    if (auto found = m_buttons.find("MediaBookmarkButton"); found != m_buttons.end())
        found->second->setHidden(hidden);
    for (auto& [bookmark, mark] : m_marks)
        mark->setHidden(hidden);
}

void MVMediaBookPlayerViewBase::disableBookmark(bool disabled)
{
    m_bookmarkDisabled = disabled;
    if (auto found = m_buttons.find("MediaBookmarkButton"); found != m_buttons.end())
        found->second->setEnabled(!disabled);
}

void MVMediaBookPlayerViewBase::disablePreviousChapter(bool disabled)
{
    m_previousDisabled = disabled;
    if (auto found = m_buttons.find("MediaPreviousChapterButton"); found != m_buttons.end())
        found->second->setEnabled(!disabled);
}

void MVMediaBookPlayerViewBase::disableNextChapter(bool disabled)
{
    m_nextDisabled = disabled;
    if (auto found = m_buttons.find("MediaNextChapterButton"); found != m_buttons.end())
        found->second->setEnabled(!disabled);
}

// Marks are placed again because each mark's position is a share of this chapter's total time.
void MVMediaBookPlayerViewBase::setCurrentChapter(std::shared_ptr<MVMediaBookChapterVO> chapter)
{
    m_chapter = std::move(chapter);
    if (m_chapterLabel)
        m_chapterLabel->setText(m_chapter ? m_chapter->chapterTitle.value_or("") : std::string());
    for (const auto& [bookmark, mark] : m_marks)
        placeMark(bookmark);
}

// Does nothing before the view is loaded (no seek bar yet) or without a model.
void MVMediaBookPlayerViewBase::showModel(const std::shared_ptr<MVMediaBookModel>& model)
{
    if (!m_seekBar || !model)
        return;
    int64_t total = model->currentChapter ? model->currentChapter->avAssetTotalTime : 0;
    // A negative total would make an impossible range, so the maximum stays at 0 or more.
    m_seekBar->setMaximumValue(static_cast<double>(std::max<int64_t>(total, 0)));
    m_seekBar->setValue(static_cast<double>(model->currentTime));
    m_elapsed->setText(mediaTimeText(model->currentTime));
    // Appended, not "-" + text: gcc 12 at -O3 warns of an overlapping copy inside that
    // operator+ that cannot happen.
    std::string remaining = "-";
    // With a total of 600 and a current time of 150, this shows "-" followed by the text for 450
    // seconds.
    remaining += mediaTimeText(total - model->currentTime);
    m_remaining->setText(remaining);
    bool playing = model->mediaCurrentState == CurrentState::Playing;
    // The play button was stored by loadView, which has run by now because the seek bar exists.
    auto playPause = m_buttons["MediaPlayPauseButton"];
    playPause->setTitle(playing ? ICON_MEDIA_PAUSE : ICON_MEDIA_PLAY);
    playPause->setAccessibilityLabel(std::string(playing ? "Pause" : "Play"));
    char rate[16];
    // %g drops a trailing zero, so a rate of 1 shows "1x" and 1.5 shows "1.5x", unlike the "1.0x"
    // set at load.
    std::snprintf(rate, sizeof rate, "%gx", static_cast<double>(model->mediaNarrationSpeedRate));
    m_buttons["MediaNarrationSpeedButton"]->setTitle(std::string(rate));
}

// Does nothing for a bookmark that has no mark. The share uses the chapter given to
// setCurrentChapter, not the model's current chapter.
void MVMediaBookPlayerViewBase::placeMark(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    auto found = std::find_if(m_marks.begin(), m_marks.end(), [&](const auto& entry) { return entry.first == bookmark; });
    if (found == m_marks.end())
        return;
    int64_t total = m_chapter ? m_chapter->avAssetTotalTime : 0;
    // For a time of 90 in a 360-second chapter the share is 0.25. With the bar at x 16 and 343
    // wide, the mark's left edge lands at 16 + 85.75 - 1 = 100.75. A total of 0 or less gives a
    // share of 0.
    double share = total > 0 ? std::clamp(static_cast<double>(bookmarkTime(*bookmark)) / static_cast<double>(total), 0.0, 1.0) : 0;
    const auto bar = m_seekBar->frame();
    // The mark is 2 points wide, centred on its time, and reaches 4 points above and below the
    // bar.
    found->second->setFrame(ui::Rect { { bar.minX() + share * bar.width() - 1, bar.minY() - 4 }, { 2, bar.height() + 8 } });
}

// A null record adds nothing. Loading the view first gives the mark a superview and a seek bar
// frame to follow.
void MVMediaBookPlayerViewBase::addBookmark(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    if (!bookmark)
        return;
    loadViewIfNeeded();
    // One mark per bookmark: the record, or another copy of the same stored bookmark.
    if (std::any_of(m_marks.begin(), m_marks.end(), [&](const auto& entry) {
            // An empty localID never matches, so records with no stored id are told apart only by
            // pointer.
            return entry.first == bookmark || (!bookmark->localID.empty() && entry.first->localID == bookmark->localID);
        }))
        return;
    auto mark = ui::View::create();
    mark->setAccessibilityIdentifier("MediaBookmarkMark");
    mark->setBackgroundColor(themeColor(&MVLectoroMediaBookThemeVO::media_playerView_slider_filled_color, ui::Color::blue()));
    mark->setHidden(m_bookmarkHidden);
    view()->addSubview(mark);
    // The entry is stored before placeMark, which finds the mark by looking it up in this list.
    m_marks.emplace_back(bookmark, mark);
    placeMark(bookmark);
}

// Removes every matching mark, so duplicates reached through different records all go. A null
// record removes nothing, because addBookmark never stores one.
void MVMediaBookPlayerViewBase::deleteBookmark(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    // The same record, or one naming the same stored bookmark.
    auto same = [&](const auto& entry) {
        return entry.first == bookmark
            || (bookmark && !bookmark->localID.empty() && entry.first->localID == bookmark->localID);
    };
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        if (same(*it)) {
            it->second->removeFromSuperview();
            // erase returns the next entry, which keeps the loop valid while it removes.
            it = m_marks.erase(it);
        } else {
            ++it;
        }
    }
}

void MVMediaBookPlayerViewBase::deleteAllBookmarks(const std::vector<std::shared_ptr<SDKBookmarkVO>>& bookmarks)
{
    for (const auto& bookmark : bookmarks)
        deleteBookmark(bookmark);
}

// The records come back in the order their marks were added.
std::vector<std::shared_ptr<SDKBookmarkVO>> MVMediaBookPlayerViewBase::bookmarkMarks() const
{
    std::vector<std::shared_ptr<SDKBookmarkVO>> result;
    for (const auto& [bookmark, mark] : m_marks)
        result.push_back(bookmark);
    return result;
}

// --- Audio ---

std::shared_ptr<MVAudioBookPlayerViewController> MVAudioBookPlayerViewController::create(std::shared_ptr<MVMediaBookModel> model)
{
    // The constructor is private, so instances are made here with new rather than make_shared.
    return std::shared_ptr<MVAudioBookPlayerViewController>(new MVAudioBookPlayerViewController(std::move(model)));
}

void MVAudioBookPlayerViewController::buildExtraControls(ui::View& root)
{
    // The reader lays its top bar (back, title, sleep) over the top edge of this view, so the
    // cover and everything under it start below that bar. On a phone the chapter panel
    // starts a little above this view's bottom edge (by the status bar's height less a
    // sliver of the content), so the controls keep clear of the last 40 points there.
    const bool pad = ui::Environment::current().isPad();
    // The top inset is kept in a member, not only used here, so it outlives this call.
    m_topInset = pad ? 70 : 50;
    const double bottomMargin = pad ? 8 : 40;
    m_thumbnailContainer = ui::View::create();
    m_thumbnailContainer->setAccessibilityIdentifier("MediaThumbnailContainer");
    m_thumbnailContainer->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(m_thumbnailContainer);
    activateTextAndTimeRows(root);
    // The cover is square and gives way first when the view is short (a phone held
    // sideways, or a small one upright): the controls under it always fit.
    auto coverSize = m_thumbnailContainer->heightAnchor().constraintEqualToConstant(coverSide);
    coverSize->setPriority(ui::LayoutPriority::defaultHigh);
    ui::Constraint::activate({
        m_thumbnailContainer->topAnchor().constraintEqualTo(root.topAnchor(), m_topInset + 8),
        m_thumbnailContainer->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        m_thumbnailContainer->widthAnchor().constraintEqualTo(m_thumbnailContainer->heightAnchor()),
        m_thumbnailContainer->heightAnchor().constraintGreaterThanOrEqualToConstant(coverMinimumSide),
        coverSize,
        title()->topAnchor().constraintEqualTo(m_thumbnailContainer->bottomAnchor(), 4),
        transport()->bottomAnchor().constraintLessThanOrEqualTo(root.bottomAnchor(), -bottomMargin),
    });
    // The container exists at this point, so the cover can be filled at once.
    updateAudioThumbnail();
}

std::shared_ptr<ui::View> MVAudioBookPlayerViewController::getThumbnailContainerView()
{
    loadViewIfNeeded();
    return m_thumbnailContainer;
}

// Does nothing before the view loads. It can be called again later to swap the cover.
void MVAudioBookPlayerViewController::updateAudioThumbnail()
{
    if (!m_thumbnailContainer)
        return;
    // The subviews are copied first, because removing a view changes the container's own list.
    for (auto subview : std::vector(m_thumbnailContainer->subviews()))
        subview->removeFromSuperview();
    std::shared_ptr<ui::ImageView> cover;
    // A delegate may supply its own image view for the address. Otherwise the cover is read with
    // coverImage, and if either route gives no picture, the placeholder is drawn in the theme's
    // colours.
    if (auto delegate = m_delegate.lock(); delegate && m_model)
        cover = delegate->imageViewForThumbnail(m_model->thumbnailURL);
    if (!cover)
        cover = ui::ImageView::create(m_model ? coverImage(m_model->thumbnailURL) : nullptr);
    if (!cover->image())
        cover->setImage(placeholderCover(themeColor(&MVLectoroMediaBookThemeVO::media_playerView_slider_filled_color, ui::Color::blue()),
            themeColor(&MVLectoroMediaBookThemeVO::video_player_icon_color, ui::Color::white())));
    cover->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_thumbnailContainer->addSubview(cover);
    // The cover is pinned to all four edges, so it takes the container's square size.
    ui::Constraint::activate({
        cover->leadingAnchor().constraintEqualTo(m_thumbnailContainer->leadingAnchor()),
        cover->trailingAnchor().constraintEqualTo(m_thumbnailContainer->trailingAnchor()),
        cover->topAnchor().constraintEqualTo(m_thumbnailContainer->topAnchor()),
        cover->bottomAnchor().constraintEqualTo(m_thumbnailContainer->bottomAnchor()),
    });
}

// The kind of update is not used. A null model redraws from the model given at creation.
void MVAudioBookPlayerViewController::updatePlayerView(MediaPlayerViewUpdate, const std::shared_ptr<MVMediaBookModel>& model,
    bool showLoader)
{
    loadViewIfNeeded();
    // The loader shows while a stream is not playing yet.
    m_loaderShown = showLoader && model && model->mediaCurrentState == CurrentState::Loading;
    showModel(model ? model : m_model);
}

// Calling this again while the label exists changes nothing. The view is loaded first so the seek
// bar and elapsed label exist for the constraints.
void MVAudioBookPlayerViewController::addSleepTimeView()
{
    loadViewIfNeeded();
    if (m_sleepLabel)
        return;
    m_sleepLabel = ui::Label::create();
    m_sleepLabel->setAccessibilityIdentifier("MediaSleepTimeLabel");
    m_sleepLabel->setTextAlignment(ui::TextAlignment::Center);
    m_sleepLabel->setTextColor(themeColor(&MVLectoroMediaBookThemeVO::video_player_icon_color, ui::Color::white()));
    m_sleepLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(m_sleepLabel);
    // Between the elapsed and the remaining time, under the seek bar's middle.
    ui::Constraint::activate({
        m_sleepLabel->centerXAnchor().constraintEqualTo(seekBar()->centerXAnchor()),
        m_sleepLabel->centerYAnchor().constraintEqualTo(elapsedLabel()->centerYAnchor()),
        m_sleepLabel->widthAnchor().constraintEqualToConstant(100),
        m_sleepLabel->heightAnchor().constraintEqualToConstant(16),
    });
}

void MVAudioBookPlayerViewController::removeSleepTimeView()
{
    if (m_sleepLabel)
        m_sleepLabel->removeFromSuperview();
    // Clearing the pointer lets addSleepTimeView build a fresh label next time.
    m_sleepLabel.reset();
}

// Text sent while no sleep label is shown is dropped.
void MVAudioBookPlayerViewController::setSleepTimeLabelText(const std::string& text)
{
    if (m_sleepLabel)
        m_sleepLabel->setText(text);
}

// Each tap handler below forwards to the audio delegate, and does nothing once the delegate has
// gone.
void MVAudioBookPlayerViewController::didTapPlayPause()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnPlayPause(m_model);
}

void MVAudioBookPlayerViewController::didTapForward()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnForward();
}

void MVAudioBookPlayerViewController::didTapRewind()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnRewind();
}

void MVAudioBookPlayerViewController::didTapNextChapter()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnNextChapter();
}

void MVAudioBookPlayerViewController::didTapPreviousChapter()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnPreviousChapter();
}

void MVAudioBookPlayerViewController::didTapBookmarkButton()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnBookmark();
}

void MVAudioBookPlayerViewController::didTapNarrationSpeed(ui::Button& sender)
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnNarrationSpeed(sender);
}

// The model's current time has already been updated by the seek bar's target before this runs.
void MVAudioBookPlayerViewController::didChangeSeekBar()
{
    if (auto delegate = m_delegate.lock())
        delegate->didSeekBarValueChanged();
}

// --- Video ---

std::shared_ptr<MVVideoBookPlayerViewController> MVVideoBookPlayerViewController::create(
    std::shared_ptr<MVMediaBookModel> model, std::shared_ptr<ui::View> videoPlayerView)
{
    return std::shared_ptr<MVVideoBookPlayerViewController>(
        new MVVideoBookPlayerViewController(std::move(model), std::move(videoPlayerView)));
}

MVVideoBookPlayerViewController::~MVVideoBookPlayerViewController()
{
    // The picture view may come from the caller and still be held elsewhere, so the tap recogniser
    // is taken off it here.
    if (m_videoView && m_pictureTap)
        m_videoView->removeGestureRecognizer(m_pictureTap.get());
}

// When no picture view was given, a plain view is created, so the margins, the tap and the layer
// order below still work.
void MVVideoBookPlayerViewController::buildExtraControls(ui::View& root)
{
    // The picture fills the view behind the controls; a tap on it shows or hides them.
    if (!m_videoView)
        m_videoView = ui::View::create();
    // The picture is placed by frame and autoresizing, not by constraints.
    // updateViewOnOrientationChange sets the frame again.
    m_videoView->setFrame(root.bounds());
    m_videoView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    // What the picture shows over itself (its subtitles) keeps between the top row of controls
    // and the column at the bottom, as the picture's margins say.
    constexpr double clearOfControls = 4;
    // Top 8 + 44 + 4 = 56, bottom 144 + 8 + 4 = 156, and 8 on each side.
    m_videoView->setLayoutMargins({ videoControlMargin + controlHeight + clearOfControls, videoControlMargin,
        columnHeight + videoControlMargin + clearOfControls, videoControlMargin });
    std::weak_ptr<MVVideoBookPlayerViewController> weakSelf
        = std::static_pointer_cast<MVVideoBookPlayerViewController>(shared_from_this());
    // The handler holds the controller weakly, because the picture view holds the recogniser.
    m_pictureTap = ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer&) {
        if (auto self = weakSelf.lock())
            self->tapOnVideo();
    });
    m_videoView->addGestureRecognizer(m_pictureTap);
    // At index 0 the picture sits behind the base column that loadView added earlier.
    root.insertSubview(m_videoView, 0);
    // Over the picture and under the controls: a shade behind the top row and one behind the column.
    constexpr double shadeReach = 24;
    auto topShade = ControlShade::create(true);
    topShade->setAccessibilityIdentifier("MediaVideoTopShade");
    auto bottomShade = ControlShade::create(false);
    bottomShade->setAccessibilityIdentifier("MediaVideoBottomShade");
    // The shades go at 1 and 2, above the picture but below the base column. Top controls added
    // later through addControl sit above them all.
    root.insertSubview(topShade, 1);
    root.insertSubview(bottomShade, 2);
    // The top shade is 8 + 44 + 24 = 76 points tall and the bottom one 144 + 8 + 24 = 176.
    ui::Constraint::activate({
        topShade->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        topShade->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        topShade->topAnchor().constraintEqualTo(root.topAnchor()),
        topShade->heightAnchor().constraintEqualToConstant(videoControlMargin + controlHeight + shadeReach),
        bottomShade->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        bottomShade->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        bottomShade->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        bottomShade->heightAnchor().constraintEqualToConstant(columnHeight + videoControlMargin + shadeReach),
    });
    using Self = MVVideoBookPlayerViewController;
    // Wraps a call so it runs only while the delegate is still alive, with the delegate passed in.
    auto report = [](auto call) {
        return [call](Self& self, ui::Button& sender) {
            if (auto delegate = self.m_delegate.lock())
                call(self, *delegate, sender);
        };
    };
    using Delegate = MVVideoBookPlayerViewControllerDelegate;
    struct TopControl {
        const char* glyph;
        const char* label;
        const char* identifier;
        std::function<void(Self&, ui::Button&)> action;
    };
    const TopControl topControls[] = {
        // Full screen and mute show what a tap turned on, whoever listens.
        { glyphFullScreen, "Full screen", "MediaVideoFullScreenButton", [](Self& self, ui::Button& sender) {
             // The flag is flipped and the glyph changed before the report, so the button shows
             // the new state even with no delegate.
             self.m_fullScreen = !self.m_fullScreen;
             sender.setTitle(std::string(self.m_fullScreen ? glyphExitFullScreen : glyphFullScreen));
             sender.setAccessibilityLabel(std::string(self.m_fullScreen ? "Exit full screen" : "Full screen"));
             if (auto delegate = self.m_delegate.lock())
                 delegate->didTapOnVideoFullScreen(self.m_fullScreen);
         } },
        { glyphSoundOn, "Mute", "MediaVideoMuteButton", [](Self& self, ui::Button& sender) {
             self.m_muted = !self.m_muted;
             sender.setTitle(std::string(self.m_muted ? glyphSoundOff : glyphSoundOn));
             sender.setAccessibilityLabel(std::string(self.m_muted ? "Unmute" : "Mute"));
             if (auto delegate = self.m_delegate.lock())
                 delegate->didTapOnVideoMute(self.m_muted);
         } },
        { glyphBack, "Back", "MediaVideoBackButton",
            report([](Self&, Delegate& delegate, ui::Button&) { delegate.didTapOnVideoBack(); }) },
        { glyphSubtitles, "Subtitles", "MediaVideoSubtitleButton",
            report([](Self& self, Delegate& delegate, ui::Button&) { delegate.didTapOnSubtitleView(!self.m_subtitlesOn); }) },
        { glyphMoreOptions, "More options", "MediaVideoMoreOptionsButton",
            report([](Self&, Delegate& delegate, ui::Button& sender) { delegate.didTapOnVideoMoreOptions(sender); }) },
    };
    for (const auto& control : topControls) {
        auto button = makeButton<Self>(control.glyph, control.identifier, control.action);
        button->setAccessibilityLabel(std::string(control.label));
        // The top controls use the 24-point icon font on every device.
        button->setFont(ui::Font(MVLectoroFontManager::getFontName(), 24));
        styleControl(*button);
        addControl(button);
    }
    // The subtitles control is filled while subtitles are on: a rounded key, not a square block.
    button("MediaVideoSubtitleButton")->layer()->setCornerRadius(8);

    // The top row: back in the leading corner (the book's own top bar is away over a video),
    // mute, subtitles, full screen and more options in the trailing one, each a finger wide. The transport rows keep to the bottom edge, so every control stays inside
    // whatever frame the reader gives the view (a share of the screen, or all of it).
    auto back = button("MediaVideoBackButton");
    // Back sits outside any stack view, so it needs its own constraints instead of autoresizing.
    back->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_topTrailingRow = makeRow(videoControlSpacing);
    // These four fill the trailing row in this order. Their order in topControls only sets the
    // order they are created.
    for (const char* identifier :
        { "MediaVideoMuteButton", "MediaVideoSubtitleButton", "MediaVideoFullScreenButton", "MediaVideoMoreOptionsButton" }) {
        auto control = button(identifier);
        m_topTrailingRow->addArrangedSubview(control);
        // Each is at least 48 wide, so the row needs at least 4 × 48 + 3 × 4 = 204 points. With
        // back and the margins, the top row fits in 8 + 48 + 4 + 204 + 8 = 272 points.
        control->widthAnchor().constraintGreaterThanOrEqualToConstant(videoControlMinimumWidth)->setActive(true);
    }
    root.addSubview(m_topTrailingRow);
    activateTextAndTimeRows(root);
    // The transport row is pinned to the bottom, and the column's chain of gaps hangs upward from
    // it. The trailing row is kept at least 4 points clear of back.
    ui::Constraint::activate({
        back->leadingAnchor().constraintEqualTo(root.leadingAnchor(), videoControlMargin),
        back->topAnchor().constraintEqualTo(root.topAnchor(), videoControlMargin),
        back->widthAnchor().constraintGreaterThanOrEqualToConstant(videoControlMinimumWidth),
        back->heightAnchor().constraintEqualToConstant(controlHeight),
        m_topTrailingRow->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -videoControlMargin),
        m_topTrailingRow->topAnchor().constraintEqualTo(root.topAnchor(), videoControlMargin),
        m_topTrailingRow->heightAnchor().constraintEqualToConstant(controlHeight),
        m_topTrailingRow->leadingAnchor().constraintGreaterThanOrEqualTo(back->trailingAnchor(), videoControlSpacing),
        transport()->bottomAnchor().constraintEqualTo(root.bottomAnchor(), -videoControlMargin),
    });
}

// Only the flag is flipped and reported; nothing here hides or shows the controls.
void MVVideoBookPlayerViewController::tapOnVideo()
{
    m_controlsHidden = !m_controlsHidden;
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoView(m_controlsHidden);
}

// The kind of update is not used. A null model redraws from the model given at creation.
void MVVideoBookPlayerViewController::updatePlayerView(MediaPlayerViewUpdate, const std::shared_ptr<MVMediaBookModel>& model)
{
    loadViewIfNeeded();
    showModel(model ? model : m_model);
}

void MVVideoBookPlayerViewController::setViewFullScreenForIphone()
{
    // The flag is kept; the picture is then fitted to the view's current bounds.
    m_fullScreenForIphone = true;
    updateViewOnOrientationChange();
}

void MVVideoBookPlayerViewController::updateViewOnOrientationChange()
{
    loadViewIfNeeded();
    // Needed after the view's bounds change, because the picture is placed by frame.
    if (m_videoView)
        m_videoView->setFrame(view()->bounds());
}

// The play button stays usable only while the picture is ready.
void MVVideoBookPlayerViewController::isVideoReadyToPlay(bool ready)
{
    m_ready = ready;
    if (auto play = button("MediaPlayPauseButton"))
        play->setEnabled(ready);
}

void MVVideoBookPlayerViewController::setSubtitleViewState(bool on)
{
    // Read by the subtitles control on its next tap.
    m_subtitlesOn = on;
}

void MVVideoBookPlayerViewController::setSubtitleViewColor(const ui::Color& color)
{
    // The fill takes the 8-point rounded corners set in buildExtraControls.
    if (auto subtitles = button("MediaVideoSubtitleButton"))
        subtitles->setBackgroundColor(color);
}

void MVVideoBookPlayerViewController::enableDisbleMuteButton(bool enabled)
{
    if (auto mute = button("MediaVideoMuteButton"))
        mute->setEnabled(enabled);
}

void MVVideoBookPlayerViewController::didTapPlayPause()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoPlayPause(m_model);
}

void MVVideoBookPlayerViewController::didTapForward()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoForward();
}

void MVVideoBookPlayerViewController::didTapRewind()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoRewind();
}

void MVVideoBookPlayerViewController::didTapNextChapter()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoNextChapter();
}

void MVVideoBookPlayerViewController::didTapPreviousChapter()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoPreviousChapter();
}

void MVVideoBookPlayerViewController::didTapBookmarkButton()
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoBookmark();
}

void MVVideoBookPlayerViewController::didTapNarrationSpeed(ui::Button& sender)
{
    if (auto delegate = m_delegate.lock())
        delegate->didTapOnVideoNarrationSpeed(sender);
}

void MVVideoBookPlayerViewController::didChangeSeekBar()
{
    if (auto delegate = m_delegate.lock())
        delegate->didVideoSeekBarValueChanged();
}

} // namespace lectoro
