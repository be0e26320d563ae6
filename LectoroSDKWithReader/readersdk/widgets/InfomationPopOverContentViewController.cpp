/*
 * Holds an instruction's text in a wrapping label and sizes the pop-over's root to fit it, at most
 * 260 wide with 8 points around the text.
 */
#include "LectoroSDKWithReader/readersdk/widgets/InfomationPopOverContentViewController.h"

#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace lectoro {

namespace {
constexpr double instructionWidth = 260;
constexpr double instructionPadding = 8;
} // namespace

std::shared_ptr<InfomationPopOverContentViewController> InfomationPopOverContentViewController::create()
{
    return std::shared_ptr<InfomationPopOverContentViewController>(
        new InfomationPopOverContentViewController());
}

void InfomationPopOverContentViewController::loadView()
{
    // Starts at 260 by 60, with the label 8 points in at 244 by 44, until fitToWidth resizes both.
    auto root = ui::View::create(ui::Rect { 0, 0, instructionWidth, 60 });
    m_label = ui::Label::create(ui::Rect { instructionPadding, instructionPadding,
        instructionWidth - 2 * instructionPadding, 60 - 2 * instructionPadding });
    m_label->setNumberOfLines(0);
    m_label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    root->addSubview(m_label);
    setView(root);
}

const std::shared_ptr<ui::Label>& InfomationPopOverContentViewController::textLabel()
{
    // view() loads the view when needed, so the label exists for every setter.
    view();
    return m_label;
}

void InfomationPopOverContentViewController::setInstructionText(const std::string& text)
{
    textLabel()->setText(text);
    fitToWidth(instructionWidth);
}

void InfomationPopOverContentViewController::fitToWidth(double width)
{
    // The pop-over grows with its text, keeping its width.
    const auto& label = textLabel();
    // The width never exceeds 260, and the text width never drops below 0. For a width of 200 the
    // text gets 184; if the text measures 40 tall, the root becomes 200 by 56 and keeps its
    // origin.
    width = std::min(width, instructionWidth);
    double textWidth = std::max(width - 2 * instructionPadding, 0.0);
    double height = ui::TextMetrics::boundingHeight(label->text(), label->font(), textWidth);
    label->setFrame(ui::Rect { instructionPadding, instructionPadding, textWidth, height });
    ui::Rect frame = view()->frame();
    frame.size = { width, height + 2 * instructionPadding };
    view()->setFrame(frame);
}

std::string InfomationPopOverContentViewController::instructionText() const
{
    // Does not load the view, so before loading it returns empty text.
    return m_label ? m_label->text() : std::string {};
}

void InfomationPopOverContentViewController::setInstructionTextFont(const ui::Font& font)
{
    textLabel()->setFont(font);
}

void InfomationPopOverContentViewController::setInstructionTextBackgroundColor(const ui::Color& color)
{
    textLabel()->setBackgroundColor(color);
}

} // namespace lectoro
