#pragma once

// The pages a renderer shows, painted into a picture of the screen: what the view tree does
// not hold as views. Each page on screen is drawn into its page view as the renderer lays it
// out (PageTextLayout.h): the page picture or the reading mode's paper, the read-aloud
// sentence and word, search hits, highlights, the selection, the text in its faces, pen
// ink and text boxes. The views placed on a page (note icons, markups, the text box being
// edited, answer fields) are subviews of the page view and are painted with the tree.
//
// The example host's --snapshot and --pictures and the journeys' pictures all paint through it.

#include "platform/base/Error.h"
#include "platform/print/ViewPainter.h"

#include "platform/ui/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class View;
class ViewController;
}

namespace companion {

class BookRenderer;
class PagePictures;
class PageTextLayout;

// The paper of a reading mode (1 sepia, 2 night, anything else day): what pages are set on and
// what the reading screen shows where no page covers it.
ui::Color readingPaper(int64_t readerMode);

// A page that is not on screen (a thumbnail's), painted as the reader paints it on screen:
// its paper, boxes, pictures (as far as `pictures` holds them decoded) and words, without
// the reader's marks, scaled from `size` (page points) into `into`.
struct PageSheet {
    std::shared_ptr<const PageTextLayout> layout;
    ui::Size size;
    std::shared_ptr<const PagePictures> pictures;
    int64_t readerMode = 0;
};
void paintPageSheet(print::Canvas&, const PageSheet&, const ui::Rect& into);

class PagePainter {
public:
    // Reads what the renderer shows now; later changes need a new painter.
    explicit PagePainter(BookRenderer&);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // Paints the page whose view this is, in the view's bounds; false for any other view.
    bool paint(const ui::View&, print::Canvas&) const;
    // The painter as a picture's content hook (it must outlive the picture's writing).
    print::ViewPainter::ContentHook hook() const;
    // The words each page paints (not those a page picture already shows as pixels only:
    // all of them), in the page view's bounds, with the paper and ink they are set on.
    struct Words {
        const ui::View* view = nullptr;
        std::vector<std::pair<ui::Rect, std::string>> words;
        ui::Color ink = ui::Color::black();
        ui::Color paper = ui::Color::white();
    };
    std::vector<Words> words() const;
    // Whether these are that renderer's pages.
    bool paints(const BookRenderer& renderer) const { return m_renderer == &renderer; }

private:
    friend void paintPageSheet(print::Canvas&, const PageSheet&, const ui::Rect&);
    struct Page;
    const BookRenderer* m_renderer = nullptr;
    std::vector<std::unique_ptr<Page>> m_pages;
};

// Writes a PNG of a window (everything shown in it, presented controllers included) at the
// environment's scale, with the pages of every renderer whose view is in it painted.
base::Result<void> writeWindowPicture(const ui::View& window, const std::string& path,
    std::optional<ui::Color> background = ui::Color::white());

// The words the pages of every renderer whose view is in the window paint.
std::vector<PagePainter::Words> pageWordsInWindow(const ui::View& window);

} // namespace companion
