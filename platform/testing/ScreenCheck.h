#pragma once

// A screen checked as a person sees it: what is drawn lies on screen and inside what holds
// it, controls and labels do not cover each other, text fits its frame (or is cut the way
// its line-break mode says) and stands out from what is under it, icon glyphs are drawn
// with the icon font, image views show an image and presented panels have a background.
//
// Rules, over the visible views (not hidden, not transparent, not zero-sized, every
// ancestor visible), in window coordinates with half a point of slack:
//   outside     a label, button, image view or control lies outside the window or
//               outside an ancestor's bounds; inside a scroll view the scroll view's
//               content is the limit (what is scrolled away is not lost).
//   overlap     two controls or labels cover each other, unless one is drawn inside the
//               other (a label on its button) or they lie in different layers: a view
//               with a background (opaque or translucent, a dimming overlay) that holds
//               the upper one and not the lower one covers the shared place (a sheet or
//               a help overlay over the screen), or an opaque view drawn between them
//               does.
//   text-fits   a label's text (a button's title is its label) wider or taller than the
//               label at its font, with a line-break mode that neither wraps it into
//               the room nor truncates it.
//   contrast    text against the colour under its centre (the backgrounds drawn before
//               it, translucent ones composited) below 4.5:1 under 18 points, below 3:1
//               from 18 points and for icons. A translucent view drawn over part of the
//               text tints text and ground alike; text that a later layer covers whole
//               (a sheet, a dimming overlay) lies under another screen and is not read.
//               Text over an image or a gradient, and a disabled control's title, are
//               not judged.
//   icon-font   a control's label showing one of the product's icon code points in
//               another font; a digit in a text face is the number it reads as.
//   image       an image view without an image (a button's own image view is left out).
//   background  a presented controller's view (a pop-over, a sheet) without a background
//               of its own or a blur filling it.
//   over-text   a view drawn over words a view paints itself (a book page's text,
//               ScreenCheckConfig::paintedText): a label, a picture or a painted panel that
//               hides part of the page's words without covering the whole page (a bar over
//               the first line, a marker on a word). A layer over all of the page (a sheet,
//               a dimming overlay) and what lies on it put the page under another screen,
//               as a presented controller's views (a pop-over, a sheet) do wherever laid.
//   see-through text over other text with only translucent backgrounds between, so the
//               text behind still shows (1.1:1 or more) through the panel it lies on.
//   cut-text    a label's text cut by an ancestor that clips it, or by the screen's edge,
//               with no ellipsis (a scroll view's scrolled content is not cut).
//   tofu        a letter the face drawing a label lacks: it shows as the missing-glyph box.
//   contrast    also a segmented control's segment titles on their segments, the
//               selected one on its tint.
//
// Findings a product's own specified values cause are allowed one by one in one file
// (ScreenCheckAllowList): each line "rule | screen | views | reason"; a finding is
// allowed when its rule matches, its screen matches the screen field, the views field is
// contained in the finding's views (a "*" in it stands for any run of characters), and a
// reason is given. The screen field is either part of the screen's name (empty for every
// screen) or "state: fact, fact": facts the product under test reports of the screen
// (CheckedScreen::state), every one of which must hold, so that a finding a state causes
// is allowed on every picture of that state, however a test reached it. A views field
// ending "within N pt of its text" allows an over-text finding only for a view that marks
// text (ScreenCheckConfig::markedText) standing at most N points from that text.
//
// Tests assert with uitest::screenPasses (ScreenCheckAssertion.h).

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class View;
class ViewController;
}

namespace uitest {

struct ScreenFinding {
    ScreenFinding() = default;
    ScreenFinding(std::string rule, std::string views, std::string detail, std::optional<double> fromMarkedText = std::nullopt)
        : rule(std::move(rule))
        , views(std::move(views))
        , detail(std::move(detail))
        , fromMarkedText(fromMarkedText)
    {
    }

    std::string rule;
    // The views involved, named as "Class#identifier "text"" with their path.
    std::string views;
    std::string detail;
    // Over-text of a view that marks text (a note's icon): how far it stands from that
    // text, in points, 0 where they touch; none for a view that marks no text.
    std::optional<double> fromMarkedText;

    std::string description() const;
};

// The screen a check judges: its name (a journey's step) and the facts of its state the
// product under test reports ("scroll-mode", "bars-shown"), which allow-list lines can
// name instead of a picture.
struct CheckedScreen {
    CheckedScreen(std::string name, std::set<std::string> state = {})
        : name(std::move(name))
        , state(std::move(state))
    {
    }
    CheckedScreen(const char* name)
        : name(name)
    {
    }

    std::string name;
    std::set<std::string> state;
};

// Text a view paints itself rather than holding it in labels (a book's page), word by word.
struct PaintedWords {
    const ui::View* view = nullptr;
    struct Word {
        // In the view's bounds.
        ui::Rect rect;
        std::string text;
    };
    std::vector<Word> words;
    ui::Color ink = ui::Color::black();
    ui::Color paper = ui::Color::white();
};

struct ScreenCheckConfig {
    // The face name the icon glyphs are drawn with, and the code points the product writes
    // as icons (UTF-8 strings), each with its icon's name.
    std::string iconFontName;
    std::map<std::string, std::string> iconGlyphs;
    // The text the views shown under a root paint themselves; none when not given.
    std::function<std::vector<PaintedWords>(const ui::View& root)> paintedText;
    // Where the text a view on a page marks stands (a note's icon: its note's words), as
    // rectangles in root's coordinates; none for a view that marks no text.
    std::function<std::vector<ui::Rect>(const ui::View& view, const ui::View& root)> markedText;
};

// What the product under test declares once (its icon font); tests start with none.
ScreenCheckConfig& screenCheckConfig();

// The icons of a table with a line "U+XXXX  icon_name  ..." for each code point the product
// writes as an icon (other lines are skipped).
std::map<std::string, std::string> iconGlyphsFromTable(const std::string& text);

class ScreenCheckAllowList {
public:
    struct Entry {
        std::string rule;
        // Part of the screen's name; empty when `state` names the screens.
        std::string screen;
        std::set<std::string> state;
        std::string views;
        // The farthest the view may stand from the text it marks ("within N pt of its text").
        std::optional<double> withinOfMarkedText;
        std::string reason;
    };

    // Lines "rule | screen | views | reason"; blank lines and lines starting with '#' are
    // skipped; a line without a reason is refused (listed in errors()).
    static ScreenCheckAllowList parse(const std::string& text);
    static ScreenCheckAllowList fromFile(const std::string& path);

    bool allows(const CheckedScreen&, const ScreenFinding&) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    std::vector<Entry> m_entries;
    std::vector<std::string> m_errors;
};

// Every finding on the views under `root` (a window, or any view checked as a screen).
std::vector<ScreenFinding> checkScreen(const ui::View& root);
// The background rule over the controllers presented from `presenter` on.
std::vector<ScreenFinding> checkPresentedBackgrounds(const ui::ViewController& presenter);

// The findings on the window (and the controllers presented from `presenter`, when given)
// that the allow list does not allow for the screen.
std::vector<ScreenFinding> unallowedFindings(const ui::View& root, const CheckedScreen&,
    const ScreenCheckAllowList& = {}, const ui::ViewController* presenter = nullptr);

} // namespace uitest
