#pragma once

// The thumbnail browser as a journey reaches it: opened from the bottom bar (or a phone's
// "more" bar), a page's thumbnail tapped, and what each thumbnail on screen shows in its
// middle, read from a picture of the window as a person sees it.

#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"
#include "LectoroSDKWithReader/reader/chrome/ReaderVerticalBar.h"
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lectoro::journeys {

class ThumbnailJourney : public Journey {
protected:
    // The thumbnails, from the bottom bar (or, on a phone held upright, its "more" bar).
    std::shared_ptr<LXThumbnailViewController> openThumbnails(ReaderViewController& reader)
    {
        auto bottom = reader.context().playerBottomActionBarView;
        if (barItem(reader, bottom, PlayerItemThumbnail)) {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemThumbnail));
        } else {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemMore));
            auto vertical = reader.verticalBar().playerActionVerticalBar();
            auto item = vertical ? vertical->itemWithTag(PlayerItemThumbnail) : nullptr;
            EXPECT_TRUE(item) << "no thumbnail item on the bottom bar or the more bar";
            if (!item)
                return nullptr;
            EXPECT_TRUE(tapAndSettle(*item));
        }
        uitest::completePresentations();
        settle();
        return presentedScreen<LXThumbnailViewController>(reader);
    }

    // A tap on the thumbnail of the book's `page`-th page (from 1), scrolled to first.
    ::testing::AssertionResult tapThumbnail(LXThumbnailViewController& thumbnails, int page)
    {
        auto collection = thumbnails.collectionView();
        if (!collection)
            return ::testing::AssertionFailure() << "no thumbnails";
        int passed = 0;
        for (int section = 0; section < collection->numberOfSections(); ++section) {
            const int items = collection->numberOfItemsInSection(section);
            if (page - 1 < passed + items) {
                const ui::IndexPath path { section, page - 1 - passed };
                collection->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPosition::CenteredVertically);
                auto tapped = uitest::tapItem(*collection, path);
                settle();
                return tapped ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the thumbnail takes no tap";
            }
            passed += items;
        }
        return ::testing::AssertionFailure() << "the book has no page " << page;
    }

    // The colour in the middle of each thumbnail wholly on screen, by its page (from 1), in
    // a picture of the window; each thumbnail looked at has its picture.
    std::vector<std::pair<int, ui::Color>> thumbnailMiddles(LXThumbnailViewController& thumbnails)
    {
        std::vector<std::pair<int, ui::Color>> middles;
        auto collection = thumbnails.collectionView();
        if (!collection)
            return middles;
        const ui::Rect shownArea = collection->convertRectTo(collection->bounds(), nullptr);
        std::vector<int> pages;
        std::vector<ui::Point> points;
        int passed = 0;
        for (int section = 0; section < collection->numberOfSections(); ++section) {
            const int items = collection->numberOfItemsInSection(section);
            for (int item = 0; item < items; ++item) {
                auto cell = std::dynamic_pointer_cast<LectoroThumbnailCollectionViewCell>(
                    collection->cellForItemAtIndexPath({ section, item }));
                if (!cell)
                    continue;
                auto image = cell->pageImageview();
                const ui::Rect shown = image->convertRectTo(image->bounds(), nullptr);
                if (shown.isEmpty() || !shownArea.contains(shown))
                    continue;
                EXPECT_TRUE(image->image()) << "page " << passed + item + 1 << " has a thumbnail";
                pages.push_back(passed + item + 1);
                points.push_back(shown.center());
            }
            passed += items;
        }
        const auto colours = windowPixelsAt(points);
        for (size_t index = 0; index < pages.size(); ++index) {
            if (colours[index])
                middles.emplace_back(pages[index], *colours[index]);
        }
        return middles;
    }

    // Whether two colours are about the same (each channel within `within`, of 0 to 1).
    static bool alike(const ui::Color& one, const ui::Color& other, double within = 0.06)
    {
        return std::max({ std::abs(one.redComponent() - other.redComponent()),
                   std::abs(one.greenComponent() - other.greenComponent()),
                   std::abs(one.blueComponent() - other.blueComponent()) })
            < within;
    }
};

} // namespace lectoro::journeys
