#pragma once

// What the page renderer hands its owner and its tests besides its callbacks: the settings it
// was given, a swipe's direction, a laid-out page of a flowing chapter and a selection.

#include "companion/renderer/PageTextLayout.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace companion {

// The settings the owner gave, readable.
struct RendererSettings {
    int64_t fontSizeStep = 0;
    std::string fontFamily;
    bool paginationEnabled = true;
    int64_t readerMode = 0;
    int64_t textAlignment = 0;
    int64_t lineSpacing = 0;
    int64_t margin = 0;
    double verticalMargin = 0;
    double pageStripHeight = 0;
    std::string colorForSharedUGC;
    bool highlightEnabled = true;
    std::string bookThumbnailImage;
    bool twoPageSeparationDisabled = false;
    bool videoMode3d = false;
    bool penDrawingEnabled = false;
    bool penReviewModeEnabled = false;
    bool textAnnotationMode = false;
    bool teacherReviewMode = false;
    bool dragBoxMode = false;
    std::string audioSyncFrameColor;
};

enum class RendererSwipe { Next, Previous, Left, Right };

// One laid-out page of a reflowable chapter.
struct ReflowPage {
    int64_t chapter = 0;
    // From 0, and the chapter's page count.
    size_t index = 0;
    size_t count = 0;
    // The bytes of the chapter's text the page shows, [textStart, textEnd).
    size_t textStart = 0;
    size_t textEnd = 0;
    // The position of the page's first word.
    std::string cfi;
};

// The text selected on a page: UTF-16 offsets into the page text (whole characters), its
// rectangle in page coordinates and in the renderer's view.
struct RendererSelection {
    int64_t pageNumber = 0;
    std::string text;
    TextRange range;
    ui::Rect rectOnPage;
    ui::Rect rectInView;
};

} // namespace companion
