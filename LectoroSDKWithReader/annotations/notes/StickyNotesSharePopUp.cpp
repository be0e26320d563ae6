// The note card's share/save pop-up: a small column of close, save and share buttons
// that the more button unfolds above the comment bar. The pop-up and its buttons are
// placed by their constraints.

#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"


namespace lectoro {

namespace {

// Each button reaches 6 points into the one below it.
constexpr double popupButtonOverlap = 6.0;

// Makes a custom-type button titled with the given glyph; the caller sets its font, colour and
// target.
std::shared_ptr<ui::Button> sharePopUpButton(const std::string& glyph)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(glyph);
    return button;
}

} // namespace

// Builds the pop-up only once, returning while m_popupView exists. Its height constraint starts at
// 0 and is kept in m_popupHeight for moreButtonAction and hideSharePopUp to change. m_commentBar
// and m_headerView must already exist, since the pop-up is pinned to them.
void StickyNotesViewController::addShareSavePop()
{
    if (m_popupView)
        return;
    // Having no settings counts as sharing off, so the pop-up then holds only close and save.
    const bool sharing = m_settings && m_settings->isSharingEnabled();
    m_popupView = ui::View::create();
    if (m_theme && m_theme->share_share_popup_background())
        m_popupView->setBackgroundColor(*m_theme->share_share_popup_background());
    auto layer = m_popupView->layer();
    layer->setBorderColor(ui::Color::lightGray());
    layer->setBorderWidth(0.6);
    m_popupView->setClipsToBounds(false);
    layer->setShadowColor(ui::Color::lightGray());
    layer->setShadowOffset(ui::Size { -1.0, 0.0 });
    layer->setShadowRadius(20.0);
    layer->setShadowOpacity(0.2);
    layer->setCornerRadius(20.0);
    view()->addSubview(m_popupView);
    m_popupView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_popupHeight = m_popupView->heightAnchor().constraintEqualToConstant(0.0);
    std::vector<ui::ConstraintPtr> constraints {
        m_popupView->bottomAnchor().constraintEqualTo(m_commentBar->bottomAnchor(), 2.0),
        m_popupView->trailingAnchor().constraintEqualTo(m_headerView->trailingAnchor(), -12.0),
        m_popupView->widthAnchor().constraintEqualToConstant(45.0),
        m_popupHeight,
    };

    std::optional<ui::Color> icon;
    if (m_theme)
        icon = m_theme->share_icon_color();
    const ui::Font font(MVLectoroFontManager::getFontName(), 18.0);
    // The handlers hold only a weak pointer, so the buttons do not keep the controller alive, and
    // a tap after it is gone does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // make captures the font, colour and weak pointer by reference, so it is only used inside this
    // method. Each button gets the font, the theme colour if one is set, an identifier and a tap
    // calling the given member action.
    auto make = [&](const char* glyph, const char* identifier, void (StickyNotesViewController::*action)()) {
        auto button = sharePopUpButton(glyph);
        button->titleLabel()->setFont(font);
        if (icon)
            button->setTitleColor(*icon);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                (static_cast<StickyNotesViewController&>(*self).*action)();
        });
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_popupView->addSubview(button);
        return button;
    };
    auto& popup = *m_popupView;
    m_popupCloseButton
        = make(ICON_CLOSE, "ReaderShareSettingsCancelButton", &StickyNotesViewController::hideSharePopUp);
    m_popupSaveButton
        = make(ICON_SAVE, "ReaderStickyNotesPostButton", &StickyNotesViewController::saveButtonAction);
    m_popupSaveButton->setTag(popupSaveButtonTag);
    setEnabled(*m_popupSaveButton, false);
    auto& close = *m_popupCloseButton;
    auto& save = *m_popupSaveButton;
    // Close sits at the bottom with save above it. Each bottom lies 6 points below the top of the
    // button under it, and the heights are equal, so with two buttons 2h - 6 = 104 gives h = 55.
    constraints.insert(constraints.end(), {
        close.leadingAnchor().constraintEqualTo(popup.leadingAnchor()),
        close.trailingAnchor().constraintEqualTo(popup.trailingAnchor()),
        close.bottomAnchor().constraintEqualTo(popup.bottomAnchor()),
        save.leadingAnchor().constraintEqualTo(popup.leadingAnchor()),
        save.trailingAnchor().constraintEqualTo(popup.trailingAnchor()),
        save.bottomAnchor().constraintEqualTo(close.topAnchor(), popupButtonOverlap),
        save.heightAnchor().constraintEqualTo(close.heightAnchor()),
    });
    // With sharing, share tops the column, and 3h - 12 = 156 gives h = 56. Without it, save's top
    // meets the pop-up's top, so the column is pinned at both ends either way.
    if (sharing) {
        m_popupShareButton
            = make(ICON_SHARE_NOTE, "ReaderStickyNotesShareButton", &StickyNotesViewController::shareAction);
        auto& share = *m_popupShareButton;
        constraints.insert(constraints.end(), {
            share.leadingAnchor().constraintEqualTo(popup.leadingAnchor()),
            share.trailingAnchor().constraintEqualTo(popup.trailingAnchor()),
            share.bottomAnchor().constraintEqualTo(save.topAnchor(), popupButtonOverlap),
            share.topAnchor().constraintEqualTo(popup.topAnchor()),
            share.heightAnchor().constraintEqualTo(save.heightAnchor()),
        });
    } else {
        constraints.push_back(save.topAnchor().constraintEqualTo(popup.topAnchor()));
    }
    ui::Constraint::activate(constraints);
    m_popupView->setHidden(true);
}

// Shows the pop-up in place of the more button, which hideSharePopUp shows again. Does nothing
// before addShareSavePop has built the pop-up.
void StickyNotesViewController::moreButtonAction()
{
    if (!m_popupView)
        return;
    m_moreButton->setHidden(true);
    const bool sharing = m_settings && m_settings->isSharingEnabled();
    m_popupHeight->setConstant(sharing ? 156.0 : 104.0);
    m_popupView->setHidden(false);
    // Laid out at once, so its buttons have their places while it fades in.
    view()->layoutIfNeeded();
    std::weak_ptr<ui::View> popup = m_popupView;
    ui::View::animate(0.4, [popup] {
        if (auto view = popup.lock())
            view->setAlpha(1.0);
    });
}

// Returns when the pop-up is missing or already hidden, so a repeated close does not start a
// second animation.
void StickyNotesViewController::hideSharePopUp()
{
    if (!m_popupView || m_popupView->isHidden())
        return;
    std::weak_ptr<ui::View> popup = m_popupView;
    auto height = m_popupHeight;
    std::weak_ptr<ui::View> more = m_moreButton;
    std::weak_ptr<ui::View> root = view();
    // The height drops to 60 while the root view is laid out inside the animation, so the buttons
    // shrink with it, to (60 + 6) / 2 = 33 points each for two. The completion ignores whether the
    // animation finished: it shows the more button and hides the pop-up, and moreButtonAction
    // later resets the height and alpha.
    ui::View::animate(
        0.4,
        [popup, height, root] {
            height->setConstant(60.0);
            if (auto view = popup.lock())
                view->setAlpha(0.3);
            if (auto view = root.lock()) {
                view->setNeedsLayout();
                view->layoutIfNeeded();
            }
        },
        [popup, more](bool) {
            if (auto button = more.lock())
                button->setHidden(false);
            if (auto view = popup.lock())
                view->setHidden(true);
        });
}

} // namespace lectoro
