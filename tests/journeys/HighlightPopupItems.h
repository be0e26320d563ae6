#pragma once

// The buttons of the highlight pop-up a reader taps, found as they stand in its rows.

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"

#include <memory>
#include <optional>

namespace lectoro::journeys {

// The button over the pop-up's item: a tool by its kind, or the n-th colour swatch.
inline std::shared_ptr<ui::Button> highlightPopupButton(ReaderViewController& reader,
    std::optional<HighlightItemType> tool, size_t swatch = 0)
{
    auto popup = reader.highlightRoad().highlightView();
    if (!popup)
        return nullptr;
    for (const auto& row : { popup->horizontalStackForHighLightTools(), popup->horizontalStackForColors() }) {
        if (!row)
            continue;
        for (const auto& item : row->arrangedSubviews()) {
            auto view = std::dynamic_pointer_cast<HighLightToolView>(item);
            if (!view || view->subviews().size() < 2)
                continue;
            const bool isTool = view->tag() > 0 && view->tag() < 100;
            if ((tool && isTool && view->tag() == static_cast<int>(*tool)) || (!tool && !isTool && swatch-- == 0))
                return std::dynamic_pointer_cast<ui::Button>(view->subviews().at(1));
        }
    }
    return nullptr;
}

} // namespace lectoro::journeys
