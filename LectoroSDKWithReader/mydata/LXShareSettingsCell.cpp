/*
 * Builds one share-settings row, a name label and two check boxes, and turns each box tap into a
 * flip of that box's selected state followed by a report to the weakly held delegate. create adds
 * the three views to the content view, lays them out, gives both boxes one default title colour in
 * every state, and attaches tap targets that hold the row only weakly. The share box's tag decides
 * which delegate call a tap makes; the receive box always reports its new state with shareUserId.
 * After every tap, both boxes' spoken labels are rebuilt from their current selected state.
 */
#include "LectoroSDKWithReader/mydata/LXShareSettingsCell.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace lectoro {

namespace {

// Side of each square box; placeByConstraints uses it for both width and height.
constexpr double shareCellBoxSize = 30;

// The row's own colour until the dialog gives it the theme's.
ui::Color shareCellDefaultCheckColour()
{
    return ui::Color::fromRGB255(0x52, 0xAE, 0x78);
}

void shareCellLabelBox(ui::Button& box, const char* elementID)
{
    // The spoken value is read from isSelected when this runs, so callers must flip the box first,
    // as both tap handlers do.
    addReaderAccessibilityOn(box, elementID,
        mydata::text(box.isSelected() ? "ACCESSIBILITY_CHECKED" : "ACCESSIBILITY_UNCHECKED"));
}

} // namespace

std::shared_ptr<LXShareSettingsCell> LXShareSettingsCell::create(ui::TableViewCellStyle style, std::string id)
{
    std::shared_ptr<LXShareSettingsCell> cell(new LXShareSettingsCell(style, std::move(id)));
    const auto& content = cell->contentView();
    cell->m_nameLabel = ui::Label::create();
    cell->m_shareButton = ui::Button::create();
    cell->m_receiveButton = ui::Button::create();
    // placeByConstraints anchors these views to the content view and to each other, so they are
    // added before it runs.
    content->addSubview(cell->m_nameLabel);
    content->addSubview(cell->m_shareButton);
    content->addSubview(cell->m_receiveButton);
    cell->placeByConstraints();
    for (const auto& box : { cell->m_shareButton, cell->m_receiveButton }) {
        // The same colour in all three states keeps a box from changing colour when pressed or
        // ticked, until the dialog sets its own.
        for (auto state : { ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected })
            box->setTitleColor(shareCellDefaultCheckColour(), state);
    }
    // The handlers capture the row weakly, so a button's target does not keep alive the row that
    // owns the button, and a tap after the row is gone does nothing.
    std::weak_ptr<LXShareSettingsCell> weak = cell;
    cell->m_shareButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto row = weak.lock())
            row->shareButtonTapped();
    });
    cell->m_receiveButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto row = weak.lock())
            row->receiveButtonTapped();
    });
    return cell;
}

// The receive box at the trailing end, the share box a leading space before it, the name
// up to the share box. A negative space (a row without a receive box) would push the share
// box past the trailing edge: it stops in the receive box's place instead.
void LXShareSettingsCell::placeByConstraints()
{
    const auto& content = contentView();
    for (const auto& each : std::initializer_list<std::shared_ptr<ui::View>> { m_nameLabel, m_shareButton, m_receiveButton })
        each->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept so setUsernameLblLeadingConstant can move the name; it starts 30 from the content's
    // left edge.
    m_usernameLblLeadingConstraint = m_nameLabel->leftAnchor().constraintEqualTo(content->leftAnchor(), 30);
    // receive.left = share.left + 78, so with 30-wide boxes the gap between them is 48. At
    // priority 999 it yields to the required less-or-equal constraint: with a constant of -20 the
    // share box would sit 20 past the receive box, so it stops at share.left = receive.left
    // instead.
    m_sharingButtonLeadingConstraint = m_receiveButton->leftAnchor().constraintEqualTo(m_shareButton->leftAnchor(), 78);
    m_sharingButtonLeadingConstraint->setPriority(999);
    // The name fills the row's full height and ends 8 before the share box; the receive box ends
    // 16 inside the trailing edge.
    std::vector<ui::ConstraintPtr> constraints { m_usernameLblLeadingConstraint, m_sharingButtonLeadingConstraint,
        m_shareButton->leftAnchor().constraintLessThanOrEqualTo(m_receiveButton->leftAnchor()),
        m_receiveButton->rightAnchor().constraintEqualTo(content->rightAnchor(), -16),
        m_nameLabel->rightAnchor().constraintEqualTo(m_shareButton->leftAnchor(), -8),
        m_nameLabel->topAnchor().constraintEqualTo(content->topAnchor()),
        m_nameLabel->bottomAnchor().constraintEqualTo(content->bottomAnchor()) };
    for (const auto& box : { m_shareButton, m_receiveButton }) {
        constraints.insert(constraints.end(),
            { box->widthAnchor().constraintEqualToConstant(shareCellBoxSize),
                box->heightAnchor().constraintEqualToConstant(shareCellBoxSize),
                box->centerYAnchor().constraintEqualTo(content->centerYAnchor()) });
    }
    // All constraints are activated together, after every view has turned off its
    // autoresizing-mask constraints.
    ui::Constraint::activate(constraints);
}

void LXShareSettingsCell::shareButtonTapped()
{
    // The box flips before anything is reported, so the user-row call passes the new state.
    m_shareButton->setSelected(!m_shareButton->isSelected());
    addAccessibility();
    auto listener = m_delegate.lock();
    // With no delegate left, the box still flips and its spoken label updates, but nothing is
    // reported.
    if (!listener)
        return;
    // Any tag other than the two header tags, including userShareTag and an unset tag, is handled
    // as a user row.
    switch (m_shareButton->tag()) {
    case allStudentsTag:
        listener->didShareNoteWillAllStudents(*m_shareButton);
        break;
    case allTeachersTag:
        listener->didShareNoteWillAllTeachers(*m_shareButton);
        break;
    default:
        listener->didShareSettingEnabled(m_shareButton->isSelected(), shareUserId);
        break;
    }
}

void LXShareSettingsCell::receiveButtonTapped()
{
    // Flip then report, with no tag check: the receive box always reports for shareUserId.
    m_receiveButton->setSelected(!m_receiveButton->isSelected());
    addAccessibility();
    if (auto listener = m_delegate.lock())
        listener->didReceiveSettingEnabled(m_receiveButton->isSelected(), shareUserId);
}

void LXShareSettingsCell::addAccessibility()
{
    // Both boxes are relabelled even when only one changed, which keeps their spoken state in
    // step.
    shareCellLabelBox(*m_shareButton, "ReaderShareSettingsShareButton");
    shareCellLabelBox(*m_receiveButton, "ReaderShareSettingsReceiveButton");
}

} // namespace lectoro
