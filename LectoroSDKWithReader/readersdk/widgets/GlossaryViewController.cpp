/*
 * Shows one glossary entry in a pop-up: a boxed initial, the term, a scrolling description and a
 * row of buttons, one per medium. setGlossaryItem and every colour setter call refresh, which
 * writes the entry into the labels and rebuilds the media buttons, but only once the view is
 * loaded. loadView ends with its own refresh, so values set earlier still appear. A media button
 * carries only its index, and selectMediaAtIndex looks the medium up again in the current entry
 * before reporting its kind and path to the delegate.
 */
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"

#include "platform/ui/Constraint.h"

namespace lectoro {

namespace {

// Any kind outside 0 to 3 gets an empty title, so its button still appears but shows no words.
const char* mediaTitle(int64_t kind)
{
    switch (kind) {
    case 0:
        return "Audio";
    case 1:
        return "Video";
    case 2:
        return "Image";
    case 3:
        return "Web";
    default:
        return "";
    }
}

} // namespace

std::shared_ptr<GlossaryViewController> GlossaryViewController::create()
{
    return std::shared_ptr<GlossaryViewController>(new GlossaryViewController());
}

void GlossaryViewController::loadView()
{
    // Laid out by constraints: the pop-up is 300 square on a tablet and as large as the page
    // allows on a phone.
    // The controller's own root view; it keeps the size it is given.
    ui::ViewController::loadView();
    // The base loadView supplies the root. Its size is then fixed at 300 by 300, and it no longer
    // resizes with a superview.
    auto root = view();
    root->setAutoresizingMask(ui::AutoresizingMask::None);
    root->setFrame(ui::Rect { { 0, 0 }, { 300, 300 } });
    root->setBackgroundColor(m_popupColor);
    // The entry's own ground: a pop-over paints the root in the pop-over's colour.
    m_ground = ui::View::create(root->bounds());
    // Flexible in both directions, so the ground keeps covering the root if the root is resized.
    // It is added first, so it lies under every later subview.
    m_ground->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_ground->setBackgroundColor(m_popupColor);
    root->addSubview(m_ground);
    m_alphabet = ui::Label::create();
    m_alphabet->setTextAlignment(ui::TextAlignment::Center);
    m_keyword = ui::Label::create();
    m_keyword->setNumberOfLines(2);
    m_keyword->setAdjustsFontSizeToFitWidth(true);
    m_description = ui::Label::create();
    m_description->setNumberOfLines(0);
    m_description->setFont(ui::Font::systemFont(15));
    m_descriptionScroll = ui::ScrollView::create();
    m_descriptionScroll->setShowsHorizontalScrollIndicator(false);
    // The label gets constraints rather than a frame, since its size comes from pinning it to the
    // scroll view's content.
    m_description->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_descriptionScroll->addSubview(m_description);
    m_mediaRow = ui::StackView::create();
    m_mediaRow->setAxis(ui::StackAxis::Horizontal);
    m_mediaRow->setSpacing(8);
    m_mediaRow->setAlignment(ui::StackAlignment::Center);
    // All four parts are placed by the constraints below, so their autoresizing masks must not add
    // constraints of their own.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>> { m_alphabet, m_keyword, m_descriptionScroll, m_mediaRow }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(view);
    }
    // Pinning the description's width to the scroll view's width keeps its content as wide as the
    // view, so it scrolls only vertically. The media row's trailing edge is only bounded, so its
    // buttons keep their own widths from the left edge.
    ui::Constraint::activate({
        m_alphabet->topAnchor().constraintEqualTo(root->topAnchor(), 12),
        m_alphabet->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 12),
        m_alphabet->widthAnchor().constraintEqualToConstant(44),
        m_alphabet->heightAnchor().constraintEqualToConstant(44),
        m_keyword->leadingAnchor().constraintEqualTo(m_alphabet->trailingAnchor(), 12),
        m_keyword->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -12),
        m_keyword->topAnchor().constraintEqualTo(root->topAnchor(), 12),
        m_keyword->heightAnchor().constraintEqualToConstant(44),
        // The description takes the room between the term and the media and scrolls in it:
        // its text is as tall as its lines, pinned to the scroll view's content.
        m_descriptionScroll->topAnchor().constraintEqualTo(m_alphabet->bottomAnchor(), 12),
        m_descriptionScroll->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 12),
        m_descriptionScroll->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -12),
        m_descriptionScroll->bottomAnchor().constraintEqualTo(m_mediaRow->topAnchor(), -8),
        m_description->topAnchor().constraintEqualTo(m_descriptionScroll->topAnchor()),
        m_description->leadingAnchor().constraintEqualTo(m_descriptionScroll->leadingAnchor()),
        m_description->trailingAnchor().constraintEqualTo(m_descriptionScroll->trailingAnchor()),
        m_description->bottomAnchor().constraintEqualTo(m_descriptionScroll->bottomAnchor()),
        m_description->widthAnchor().constraintEqualTo(m_descriptionScroll->widthAnchor()),
        m_mediaRow->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 12),
        m_mediaRow->trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor(), -12),
        m_mediaRow->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -12),
        m_mediaRow->heightAnchor().constraintEqualToConstant(40),
    });
    refresh();
}

void GlossaryViewController::setPopupBackgroundColor(const ui::Color& color)
{
    m_popupColor = color;
    // Before loading, only the stored colour changes; loadView later applies it to the root and
    // the ground.
    if (auto root = viewIfLoaded()) {
        root->setBackgroundColor(color);
        m_ground->setBackgroundColor(color);
    }
}

void GlossaryViewController::setGlossaryItem(const base::Value& item)
{
    // Anything but a dictionary becomes an empty dictionary, so refresh and selectMediaAtIndex
    // always look keys up in a dictionary.
    m_item = item.isDictionary() ? item : base::Value(base::Value::Dictionary {});
    refresh();
}

std::shared_ptr<ui::Label> GlossaryViewController::alphabetLabel()
{
    // Each accessor loads the view first, so callers get the built view rather than null.
    loadViewIfNeeded();
    return m_alphabet;
}

std::shared_ptr<ui::Label> GlossaryViewController::keywordLabel()
{
    loadViewIfNeeded();
    return m_keyword;
}

std::shared_ptr<ui::Label> GlossaryViewController::descriptionLabel()
{
    loadViewIfNeeded();
    return m_description;
}

std::shared_ptr<ui::ScrollView> GlossaryViewController::descriptionScrollView()
{
    loadViewIfNeeded();
    return m_descriptionScroll;
}

const std::vector<std::shared_ptr<ui::Button>>& GlossaryViewController::mediaButtons()
{
    loadViewIfNeeded();
    return m_media;
}

void GlossaryViewController::refresh()
{
    // Nothing to draw before loadView, which calls refresh itself.
    auto root = viewIfLoaded();
    if (!root)
        return;
    m_alphabet->setText(m_item["alphabet"].description());
    m_alphabet->setTextColor(m_alphabetColor);
    m_alphabet->layer()->setBorderColor(m_iconBorderColor);
    m_alphabet->layer()->setBorderWidth(1);
    m_alphabet->setBackgroundColor(m_iconColor);
    // A missing term or description shows as empty text rather than as the null value's
    // description.
    m_keyword->setText(m_item["term"].isNull() ? std::string() : m_item["term"].description());
    m_keyword->setTextColor(m_keywordColor);
    m_description->setText(
        m_item["description"].isNull() ? std::string() : m_item["description"].description());
    m_description->setTextColor(m_descriptionColor);

    // Old buttons are detached from the row and removed from the view before the list is cleared.
    // Each refresh, including one from a colour setter, therefore leaves exactly one button per
    // current medium.
    for (const auto& button : m_media)
        m_mediaRow->removeArrangedSubview(button.get()), button->removeFromSuperview();
    m_media.clear();
    const base::Value::List* media = m_item["media"].asList();
    std::weak_ptr<GlossaryViewController> weakSelf
        = std::static_pointer_cast<GlossaryViewController>(shared_from_this());
    // A missing or non-list "media" gives a null pointer and no buttons.
    for (size_t index = 0; media && index < media->size(); ++index) {
        auto button = ui::Button::create();
        button->setTitle(mediaTitle(media->at(index)["kind"].integerValue()));
        // Dark words on the pop-up's light ground, framed as buttons.
        button->setTitleColor(m_keywordColor);
        button->setContentEdgeInsets({ 0, 12, 0, 12 });
        button->layer()->setBorderColor(m_iconBorderColor);
        button->layer()->setBorderWidth(1);
        button->layer()->setCornerRadius(6);
        // Weak capture, because the controller owns the buttons and each button owns this closure.
        // The index is fixed at creation, so a tap is resolved against whatever entry is current
        // when it happens.
        button->addTarget(ui::ControlEvent::TouchUpInside, [weakSelf, index](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->selectMediaAtIndex(index);
        });
        m_mediaRow->addArrangedSubview(button);
        m_media.push_back(button);
    }
}

void GlossaryViewController::selectMediaAtIndex(size_t index)
{
    const base::Value::List* media = m_item["media"].asList();
    // A tap past the list, or with no list at all, is ignored.
    if (!media || index >= media->size())
        return;
    int64_t kind = media->at(index)["kind"].integerValue();
    std::string path
        = media->at(index)["path"].isNull() ? std::string() : media->at(index)["path"].description();
    // Keeps the controller alive through the callback, in case the delegate releases it. A null
    // path becomes an empty string.
    auto protect = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didSelectGlossaryItemWithType(kind, path);
}

} // namespace lectoro
