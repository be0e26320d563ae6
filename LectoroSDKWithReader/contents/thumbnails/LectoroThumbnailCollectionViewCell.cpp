/*
 * Builds the fixed view tree of one thumbnail cell and leaves its contents empty. metrics() picks
 * the sizes by idiom, create() makes the cell and then runs constructUI(), and constructUI() makes
 * the labels, image and container and activates every constraint at once. The browser later sets
 * texts, image, colours and which number label shows.
 */
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"

#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "platform/ui/Environment.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"


namespace lectoro {

namespace {

// Space on every side between the page container and the image, so a 100-point-wide container
// holds a 92-point-wide image.
constexpr double thumbnailImageInset = 4;

} // namespace

// Fields follow the struct's order. On iPad the number label is 26 high and at least 28 wide, and
// the title is 35 high at inset 0 with a 5-point gap below it.
LectoroThumbnailCollectionViewCell::Metrics LectoroThumbnailCollectionViewCell::metrics()
{
    if (ui::Environment::current().isPad())
        return { 14, 14, 26, 28, 35, 0, 5 };
    return { 12, 13, 22, 22, 20, 5, 2 };
}

std::shared_ptr<LectoroThumbnailCollectionViewCell> LectoroThumbnailCollectionViewCell::create(
    std::string reuseIdentifier)
{
    // Making the cell and building its views are two steps, and this is the path that runs both,
    // so a cell from create() has all its subviews before it is configured.
    std::shared_ptr<LectoroThumbnailCollectionViewCell> cell(
        new LectoroThumbnailCollectionViewCell(std::move(reuseIdentifier)));
    cell->constructUI();
    return cell;
}

void LectoroThumbnailCollectionViewCell::constructUI()
{
    const Metrics m = metrics();
    // Falls back to the system font at the same size when no custom font is found. Both number
    // labels share this font so they match.
    auto numberFont = getCustomFont(m.numberFontSize).value_or(ui::Font::systemFont(m.numberFontSize));
    // The container and the title label are subviews of the cell itself rather than of
    // contentView, but the container's bottom is pinned to contentView's bottom.
    m_pageSuperView = ui::View::create();
    m_pageSuperView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_pageSuperView);
    contentView()->setBackgroundColor(ui::Color::clear());

    m_pageNumLabel = ui::Label::create();
    m_pageNumLabel->setTextAlignment(ui::TextAlignment::Center);
    m_pageNumLabel->setFont(numberFont);
    m_chapterTitleLabel = ui::Label::create();
    m_chapterTitleLabel->setTextAlignment(ui::TextAlignment::Natural);
    m_chapterTitleLabel->setFont(getCustomFontForWeight(m.titleFontSize, ui::FontWeight::Regular)
            .value_or(ui::Font::systemFont(m.titleFontSize)));
    addSubview(m_chapterTitleLabel);

    m_pageImageview = ui::ImageView::create();
    m_pageImageview->layer()->setBorderWidth(1.0);
    m_pageImageview->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_pageSuperView->addSubview(m_pageImageview);
    // Added after the image so the number draws over the image's corner.
    m_pageSuperView->addSubview(m_pageNumLabel);

    m_pageNumLabelForHighlightedSection = ui::Label::create();
    m_pageNumLabelForHighlightedSection->setTextAlignment(ui::TextAlignment::Center);
    m_pageNumLabelForHighlightedSection->setFont(numberFont);
    // Added last, so it draws over both the image and the plain number label.
    m_pageSuperView->addSubview(m_pageNumLabelForHighlightedSection);

    // Autoresizing translation is turned off so that only the constraints below place these views.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> {
             m_pageNumLabel, m_chapterTitleLabel, m_pageImageview, m_pageNumLabelForHighlightedSection })
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto& content = contentView();
    // The views stack from top to bottom. On iPhone the title starts 5 points down and is 20 high
    // (ending at 25), the container starts at 27, and the image at 31. The highlighted label spans
    // from the container's corner to the number label's trailing and bottom edges, so it also
    // covers the 4-point inset strip.
    ui::Constraint::activate({
        m_pageSuperView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        m_pageSuperView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        m_pageSuperView->topAnchor().constraintEqualTo(m_chapterTitleLabel->bottomAnchor(), m.titleGap),
        m_pageSuperView->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        m_pageImageview->leadingAnchor().constraintEqualTo(m_pageSuperView->leadingAnchor(), thumbnailImageInset),
        m_pageImageview->trailingAnchor().constraintEqualTo(m_pageSuperView->trailingAnchor(), -thumbnailImageInset),
        m_pageImageview->topAnchor().constraintEqualTo(m_pageSuperView->topAnchor(), thumbnailImageInset),
        m_pageImageview->bottomAnchor().constraintEqualTo(m_pageSuperView->bottomAnchor(), -thumbnailImageInset),
        m_pageNumLabel->topAnchor().constraintEqualTo(m_pageImageview->topAnchor()),
        m_pageNumLabel->leadingAnchor().constraintEqualTo(m_pageImageview->leadingAnchor()),
        m_pageNumLabel->heightAnchor().constraintEqualToConstant(m.numberHeight),
        m_pageNumLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(m.numberMinimumWidth),
        m_pageNumLabelForHighlightedSection->topAnchor().constraintEqualTo(m_pageSuperView->topAnchor()),
        m_pageNumLabelForHighlightedSection->leadingAnchor().constraintEqualTo(m_pageSuperView->leadingAnchor()),
        m_pageNumLabelForHighlightedSection->trailingAnchor().constraintEqualTo(m_pageNumLabel->trailingAnchor()),
        m_pageNumLabelForHighlightedSection->bottomAnchor().constraintEqualTo(m_pageNumLabel->bottomAnchor()),
        m_chapterTitleLabel->topAnchor().constraintEqualTo(content->topAnchor(), m.titleTopInset),
        m_chapterTitleLabel->leadingAnchor().constraintEqualTo(m_pageImageview->leadingAnchor()),
        m_chapterTitleLabel->trailingAnchor().constraintEqualTo(m_pageSuperView->trailingAnchor()),
        m_chapterTitleLabel->heightAnchor().constraintEqualToConstant(m.titleHeight),
    });
}

} // namespace lectoro
