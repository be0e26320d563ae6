#include "companion/books/XhtmlTextBuilder.h"

#include "companion/books/XhtmlBoxStyle.h"
#include "companion/books/XhtmlFirstLetter.h"
#include "companion/books/XhtmlSvgDrawing.h"
#include "companion/books/XmlTree.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace companion {

CssStyle XhtmlTextBuilder::useStyles(
    const StyleSheet* sheet, const XhtmlResources* resources, const pugi::xml_node& body)
{
    m_sheet = sheet;
    m_resources = resources;
    std::vector<pugi::xml_node> outer;
    for (auto node = body;
         node && node.type() == pugi::node_element && outer.size() < StyleSheet::maxAncestorSteps;
         node = node.parent())
        outer.push_back(node);
    Inherited inherited;
    CssStyle css;
    for (auto node = outer.rbegin(); node != outer.rend(); ++node) {
        css = cssOf(*node);
        // What a rem is: the outermost element's size, which its own lengths in rem take too.
        const double scale = ownFontScale(css, inherited.fontScale, 0);
        if (node == outer.rbegin())
            m_rootScale = scale;
        resolveFontLengths(css, scale, m_rootScale);
        // The page's own colour, under text the book may colour to stand on it.
        if (css.backgroundColor && (*css.backgroundColor & 0xFF) != 0)
            m_result.pageBackground = *css.backgroundColor;
        inherit(inherited, css);
        inheritText(inherited, css, *node, 0);
    }
    inherited.breakAfter = false;
    m_pendingPageBreak = false;
    m_styles.push_back(inherited);
    return css;
}

void XhtmlTextBuilder::walk(const pugi::xml_node& body)
{
    beginWalk(body);
    walkOn(SIZE_MAX);
}

void XhtmlTextBuilder::beginWalk(const pugi::xml_node& body)
{
    m_walkNext = body.first_child();
    m_walkDepth = 0;
}

// walkXmlTree's walk, which may stop before a node and go on from it later.
bool XhtmlTextBuilder::walkOn(size_t textBytes)
{
    pugi::xml_node node = m_walkNext;
    size_t depth = m_walkDepth;
    while (node) {
        if (m_result.text.size() >= textBytes && mayPause()) {
            m_walkNext = node;
            m_walkDepth = depth;
            return false;
        }
        if (enter(node, depth)) {
            if (auto first = node.first_child()) {
                node = first;
                ++depth;
                continue;
            }
            leave(node, depth);
        }
        // On to the next sibling, leaving each finished ancestor on the way up.
        while (!node.next_sibling()) {
            if (depth == 0) {
                m_walkNext = {};
                return true;
            }
            node = node.parent();
            --depth;
            leave(node, depth);
        }
        node = node.next_sibling();
    }
    m_walkNext = {};
    return true;
}

bool XhtmlTextBuilder::mayPause() const
{
    if (m_headingDepth > 0 || !m_lists.mayPause(m_result.text) || !m_svgBoxes.empty() || m_result.overBudget)
        return false;
    return std::none_of(m_styles.begin(), m_styles.end(), [](const Inherited& style) { return style.floating.has_value(); });
}

XhtmlText XhtmlTextBuilder::soFar() const
{
    XhtmlText part = m_result;
    const std::string& text = part.text;
    // Innermost first, so a box let go (no text in it yet) moves none still to close.
    for (auto open = m_openBoxes.rbegin(); open != m_openBoxes.rend(); ++open) {
        auto& box = part.boxes[*open];
        box.end = text.size();
        if (box.end <= box.start)
            part.boxes.erase(part.boxes.begin() + static_cast<std::ptrdiff_t>(*open));
    }
    for (const auto& open : m_openLinks) {
        lectoro::EPUBLink& link = part.links[open.record];
        while (link.start < text.size() && (text[link.start] == ' ' || text[link.start] == '\n'))
            ++link.start;
        link.end = text.size();
    }
    for (auto& anchor : part.anchors)
        anchor.second = std::min(anchor.second, text.size());
    std::erase_if(part.links, [](const lectoro::EPUBLink& link) { return link.end <= link.start; });
    part.listMarkers = m_lists.markers();
    while (!part.firstLines.empty() && part.firstLines.back().start >= text.size())
        part.firstLines.pop_back();
    part.tables = m_lists.tables(m_result.text);
    return part;
}

bool XhtmlTextBuilder::enter(const pugi::xml_node& child, size_t depthBelowBody)
{
    auto type = child.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
        // A drawing's words (its text, its title) are never prose, even in a drawing shown
        // picture by picture.
        if (m_textLeftOut || !m_svgBoxes.empty())
            return false;
        if (m_firstLetter) {
            appendTextAfterFirstLetter(child.value());
            return false;
        }
        size_t before = m_result.text.size();
        appendText(child.value());
        noteEmphasis(before);
        return false;
    }
    if (type != pugi::node_element || m_result.overBudget)
        return false;
    if (++m_elements > m_maxElements) {
        m_result.overBudget = XhtmlText::OverBudget { m_elements, "elements", m_maxElements, "maxElementsPerChapter" };
        return false;
    }
    m_dropsLeadingNewline = false;
    ElementKind kind = classify(child.name());
    if (kind.skipped)
        return false;
    if (depthBelowBody >= maxStyledDepth)
        return enterPastStyledDepth(child, kind);
    // What the element's ::first-line (::first-letter) rules give its first line (letter), for
    // a block, asked only of a sheet that has such rules: most have none, and two styles made
    // empty for each element were a share of a long chapter's reading.
    std::optional<CssStyle> firstLineCss;
    std::optional<CssStyle> firstLetterCss;
    if (kind.block && m_sheet && m_sheet->stylesFirstLines())
        firstLineCss.emplace();
    if (kind.block && m_sheet && m_sheet->stylesFirstLetters())
        firstLetterCss.emplace();
    uint8_t clears = 0;
    if (!m_styles.empty()) {
        std::string_view local = xmlLocalName(child.name());
        char lowered[16] = {};
        if (local.size() < sizeof lowered) {
            for (size_t index = 0; index < local.size(); ++index)
                lowered[index] = local[index] >= 'A' && local[index] <= 'Z' ? static_cast<char>(local[index] - 'A' + 'a') : local[index];
            local = std::string_view(lowered, local.size());
        }
        CssStyle css = cssOf(
            child, firstLineCss ? &*firstLineCss : nullptr, firstLetterCss ? &*firstLetterCss : nullptr);
        if ((css.display && *css.display == "none") || child.attribute("hidden"))
            return false;
        // Lengths in ems are the element's own size's; a first letter's are taken at it too.
        const double fontScale = ownFontScale(css, m_styles.back().fontScale, kind.headingLevel);
        resolveFontLengths(css, fontScale, m_rootScale);
        if (firstLetterCss)
            resolveFontLengths(*firstLetterCss, fontScale, m_rootScale);
        if (isName(local, "img") || isName(local, "image")) {
            appendPicture(child, local, css);
            return false;
        }
        if (isName(local, "svg") && m_svgBoxes.empty() && appendSvgDrawing(child, css))
            return false;
        if (isName(local, "svg"))
            m_svgBoxes.push_back(svgBoxOf(child, css));
        // The element's entry starts as its parent's and is made its own in place: one entry
        // more a level, the entries below never moved or copied (a deque), however deep.
        Inherited& inherited = m_styles.emplace_back(m_styles.back());
        inherited.ownsBox = false;
        inherited.ownsFirstLine = false;
        if (isName(local, "b") || isName(local, "strong") || isName(local, "th"))
            inherited.bold = true;
        if (isName(local, "i") || isName(local, "em") || isName(local, "cite") || isName(local, "var") || isName(local, "dfn"))
            inherited.italic = true;
        if (isName(local, "center") || isName(local, "th"))
            inherited.alignment = lectoro::EPUBAlignment::Center;
        if (isName(local, "pre")) {
            inherited.whiteSpace = CssWhiteSpace::Pre;
            m_dropsLeadingNewline = true;
        }
        // A link draws no line of its own: the reader shows links as it always has.
        const uint8_t ownLines = isName(local, "u") || isName(local, "ins")   ? lectoro::EPUBTextDecoration::Underline
            : isName(local, "s") || isName(local, "strike") || isName(local, "del") ? lectoro::EPUBTextDecoration::LineThrough
                                                                  : 0;
        const uint8_t ownDecoration = css.textDecoration.value_or(ownLines);
        inherited.decoration |= ownDecoration;
        inherited.listOrTable = isListOrTableElement(local);
        if (inherited.listOrTable)
            m_lists.inheritStyle(local, child, css, inherited.list,
                inherited.direction == lectoro::EPUBTextDirection::RightToLeft);
        inherit(inherited, css);
        inheritText(inherited, css, child, kind.headingLevel);
        inheritTextLook(inherited.look, css, local, ownDecoration, inherited.color, inherited.fontScale,
            m_result.decorationLooks);
        inherited.floating.reset();
        if (kind.block) {
            openFloatingBlock(css);
            clears = css.clear.value_or(0);
        }
        if (inherited.listOrTable)
            enterListOrTable(kind, local, child, css);
        m_boxesLeftOut = m_lists.inTable() && m_lists.leavesOutBoxes(local);
        // Only a block draws a box, and one in a table's rows none: the box is read for
        // those that may draw one.
        if (kind.block && !m_boxesLeftOut)
            takeElementBox(css, inherited, local);
        if (isName(local, "a"))
            openLink(child);
    }
    if (kind.block) {
        breakLine();
        noteClear(clears);
        if (depthBelowBody == 0) {
            // The budget is the reader's to check while it reads: a chapter of a million
            // paragraphs is refused at the first past it, not after all are styled.
            if (m_result.topLevelBlocks + 1 > m_maxBlocks) {
                m_result.overBudget = XhtmlText::OverBudget { m_result.topLevelBlocks + 1, "blocks", m_maxBlocks,
                    "maxBlocksPerChapter" };
                return false;
            }
            ++m_result.topLevelBlocks;
            m_result.blockStarts.push_back(nextOffset());
        }
        if (!m_styles.empty() && !m_boxesLeftOut)
            openBox();
        if (!m_styles.empty() && firstLineCss)
            noteFirstLine(*firstLineCss);
        if (firstLetterCss)
            noteFirstLetter(*firstLetterCss);
    }
    if (auto id = child.attribute("id"); id && *id.value())
        anchor(id.value());
    if (kind.headingLevel > 0)
        beginHeading(kind.headingLevel);
    return true;
}

void XhtmlTextBuilder::enterListOrTable(
    const ElementKind& kind, std::string_view local, const pugi::xml_node& element, const CssStyle& css)
{
    if (kind.block)
        breakLine();
    const Inherited& style = m_styles.back();
    const double size = std::abs(style.fontScale - 1) < 0.005 ? 0 : style.fontScale;
    // Only the items shown count: a reversed list counts down from their number.
    auto countsAsItem = [this](const pugi::xml_node& item) {
        const CssStyle itemCss = cssOf(item);
        return !item.attribute("hidden") && (!itemCss.display || *itemCss.display == "list-item");
    };
    m_lists.enter(local, element, css, nextOffset(), style.list, size, style.hidden, countsAsItem);
}

bool XhtmlTextBuilder::enterPastStyledDepth(const pugi::xml_node& element, const ElementKind& kind)
{
    char buffer[longestKnownName];
    const std::string_view local = lowercaseLocalName(element.name(), buffer);
    // A picture is content: placed as its own style sizes it. A drawing that cannot be
    // shown whole is left out, its words with it (they are no prose).
    const bool picture = isName(local, "img") || isName(local, "image");
    if (picture || isName(local, "svg")) {
        CssStyle css = cssOf(element);
        resolveFontLengths(css, ownFontScale(css, m_styles.back().fontScale, 0), m_rootScale);
        if (picture)
            appendPicture(element, local, css);
        else if (m_svgBoxes.empty())
            appendSvgDrawing(element, css);
        return false;
    }
    if (kind.block)
        breakLine();
    if (auto id = element.attribute("id"); id && *id.value())
        anchor(id.value());
    if (kind.headingLevel > 0)
        beginHeading(kind.headingLevel);
    return true;
}

void XhtmlTextBuilder::leavePastStyledDepth(const ElementKind& kind)
{
    if (kind.headingLevel > 0)
        closeHeading();
    if (kind.block)
        breakLine();
}

void XhtmlTextBuilder::leave(const pugi::xml_node& element, size_t depthBelowBody)
{
    if (!m_openLinks.empty() && m_openLinks.back().element == element)
        closeLink();
    if (depthBelowBody >= maxStyledDepth) {
        leavePastStyledDepth(classify(element.name()));
        return;
    }
    if (m_styles.size() > 1 && m_styles.back().listOrTable) {
        char buffer[longestKnownName];
        m_lists.leave(lowercaseLocalName(element.name(), buffer), m_result.text);
    }
    if (!m_svgBoxes.empty()) {
        char buffer[longestKnownName];
        if (lowercaseLocalName(element.name(), buffer) == "svg")
            m_svgBoxes.pop_back();
    }
    // A block left before any letter of its own leaves none for its ::first-letter.
    if (m_firstLetter && m_firstLetter->depth >= m_styles.size())
        m_firstLetter.reset();
    if (m_styles.size() > 1) {
        closeFloatingBlock();
        if (m_styles.back().ownsBox)
            closeBox();
        if (m_styles.back().breakAfter)
            m_pendingPageBreak = true;
        // A block that held no text had no first line.
        auto& firstLines = m_result.firstLines;
        if (m_styles.back().ownsFirstLine && !firstLines.empty()
            && firstLines.back().start >= m_result.text.size())
            firstLines.pop_back();
        m_styles.pop_back();
    }
    ElementKind kind = classify(element.name());
    if (kind.headingLevel > 0)
        closeHeading();
    if (kind.block)
        breakLine();
}

void XhtmlTextBuilder::inheritText(
    Inherited& inherited, const CssStyle& css, const pugi::xml_node& element, int headingLevel)
{
    if (headingLevel > 0)
        inherited.level = headingLevel;
    inherited.fontScale = ownFontScale(css, inherited.fontScale, headingLevel);
    std::string_view dir = element.attribute("dir").value();
    if (dir == "rtl" || dir == "RTL")
        inherited.direction = lectoro::EPUBTextDirection::RightToLeft;
    else if (dir == "ltr" || dir == "LTR")
        inherited.direction = lectoro::EPUBTextDirection::LeftToRight;
    else if (dir == "auto")
        inherited.direction = lectoro::EPUBTextDirection::Auto;
    if (css.direction)
        inherited.direction = *css.direction;
}

double XhtmlTextBuilder::ownFontScale(const CssStyle& css, double parentScale, int headingLevel) const
{
    if (css.fontSize) {
        double base = css.fontSize->of == CssFontSize::Of::Parent ? parentScale
            : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                  : 1.0;
        // A size no one could read, or one no page could hold, is brought back in reach.
        return std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
    }
    if (headingLevel > 0)
        return std::clamp(parentScale * headingScale(headingLevel), minimumFontScale, maximumFontScale);
    return parentScale;
}

double XhtmlTextBuilder::recordedSize(const Inherited& style)
{
    double own = style.level > 0 ? headingScale(style.level) : 1.0;
    return std::abs(style.fontScale - own) < 0.005 ? 0 : style.fontScale;
}

void XhtmlTextBuilder::inherit(Inherited& inherited, const CssStyle& css)
{
    if (css.bold)
        inherited.bold = *css.bold;
    if (css.italic)
        inherited.italic = *css.italic;
    if (css.textAlign)
        inherited.alignment = *css.textAlign;
    if (css.textIndent || css.textIndentPercent) {
        inherited.indent = css.textIndent.value_or(0);
        inherited.indentShare = css.textIndentPercent.value_or(0) / 100;
    }
    inherited.textCase = css.textCase.value_or(inherited.textCase);
    inherited.smallCaps = css.smallCaps.value_or(inherited.smallCaps);
    inherited.whiteSpace = css.whiteSpace.value_or(inherited.whiteSpace);
    // A colour no one could see would hide the text: it keeps the one around it.
    if (css.color && (*css.color & 0xFF) != 0)
        inherited.color = *css.color;
    inherited.hidden = css.hidden.value_or(inherited.hidden);
    if (css.breakBefore.value_or(false))
        m_pendingPageBreak = true;
    inherited.breakAfter = css.breakAfter.value_or(false);
}

void XhtmlTextBuilder::takeElementBox(const CssStyle& css, const Inherited& inherited, std::string_view local)
{
    m_elementBox = blockBoxOf(css, inherited.color);
    // A hidden block keeps the room its box takes, and draws none of it.
    if (inherited.hidden) {
        m_elementBox.background = 0;
        m_elementBox.border = {};
        m_elementBox.borderEms = {};
    }
    if (!inherited.listOrTable && !isName(local, "img") && !isName(local, "svg") && !isName(local, "image")) {
        takeOwnWidth(m_elementBox, css);
        // A block floated right that holds text is a block at the right of its room.
        if (css.floatSide.value_or(0) == 2)
            m_elementBox.autoMargin = { true, false };
    }
}

void XhtmlTextBuilder::openBox()
{
    Inherited& style = m_styles.back();
    if (!drawsBlockBox(m_elementBox))
        return;
    style.ownsBox = true;
    m_elementBox.start = nextOffset();
    m_elementBox.rightToLeft = style.direction == lectoro::EPUBTextDirection::RightToLeft;
    makeRoomForOneMore(m_result.boxes);
    m_result.boxes.push_back(m_elementBox);
    m_openBoxes.push_back(m_result.boxes.size() - 1);
}

void XhtmlTextBuilder::closeBox()
{
    size_t index = m_openBoxes.back();
    m_openBoxes.pop_back();
    auto& box = m_result.boxes[index];
    box.end = m_result.text.size();
    if (box.end <= box.start)
        m_result.boxes.erase(m_result.boxes.begin() + static_cast<std::ptrdiff_t>(index));
}

void XhtmlTextBuilder::noteFirstLetter(const CssStyle& css)
{
    if (m_styles.empty())
        return;
    const bool styles = css.bold || css.italic || css.fontSize || css.color || css.textCase || css.smallCaps
        || css.textDecoration || css.floatSide.value_or(0);
    if (!styles)
        return;
    if (m_firstLetter) {
        m_firstLetter->css.merge(css);
    } else {
        m_firstLetter = PendingFirstLetter { css, 0 };
    }
    m_firstLetter->depth = m_styles.size();
}

void XhtmlTextBuilder::appendTextAfterFirstLetter(std::string_view raw)
{
    std::string valid;
    std::string_view text = raw;
    if (!base::isValidUtf8(text)) {
        valid = base::validUtf8BySequence(text);
        text = valid;
    }
    const size_t letterEnd = firstLetterEnd(text);
    size_t before = m_result.text.size();
    if (letterEnd > 0) {
        Inherited letter = m_styles.back();
        const CssStyle& css = m_firstLetter->css;
        letter.bold = css.bold.value_or(letter.bold);
        letter.italic = css.italic.value_or(letter.italic);
        letter.textCase = css.textCase.value_or(letter.textCase);
        letter.smallCaps = css.smallCaps.value_or(letter.smallCaps);
        if (css.color && (*css.color & 0xFF) != 0)
            letter.color = *css.color;
        letter.decoration |= css.textDecoration.value_or(0);
        if (css.fontSize) {
            double base = css.fontSize->of == CssFontSize::Of::Parent ? letter.fontScale
                : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                      : 1.0;
            letter.fontScale = std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
        }
        const CssStyle floated = css;
        const auto& paragraph = m_styles.back();
        const uint8_t lines = dropCapitalLines(paragraph.look.lineHeight, paragraph.fontScale, css.lineHeight, letter.fontScale);
        m_firstLetter.reset();
        m_styles.push_back(letter);
        appendValidText(text.substr(0, letterEnd));
        noteEmphasis(before);
        m_styles.pop_back();
        noteFloatedLetter(floated, before, m_result.text.size(), lines);
        before = m_result.text.size();
    } else if (text.find_first_not_of(" \t\n\r\f") != std::string_view::npos) {
        // Words that open with no letter (a dash set apart) take the block's first
        // letter with them: none later is styled.
        m_firstLetter.reset();
    }
    appendValidText(text.substr(letterEnd));
    noteEmphasis(before);
}

void XhtmlTextBuilder::noteFirstLine(const CssStyle& css)
{
    const Inherited& style = m_styles.back();
    double size = 0;
    if (css.fontSize) {
        double base = css.fontSize->of == CssFontSize::Of::Parent ? style.fontScale
            : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                  : 1.0;
        size = std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
    }
    if (auto line = firstLineOf(css, nextOffset(), size))
        m_styles.back().ownsFirstLine = addFirstLine(m_result.firstLines, *line);
}

CssStyle XhtmlTextBuilder::cssOf(
    const pugi::xml_node& element, CssStyle* firstLine, CssStyle* firstLetter) const
{
    CssStyle css = m_sheet ? m_sheet->styleOf(element, firstLine, firstLetter) : CssStyle {};
    if (auto inlineStyle = element.attribute("style"); inlineStyle && *inlineStyle.value())
        css.merge(parseCssDeclarations(inlineStyle.value()));
    css.settleImportant();
    for (CssStyle* pseudo : { firstLine, firstLetter }) {
        if (pseudo)
            pseudo->settleImportant();
    }
    return css;
}

void XhtmlTextBuilder::appendPicture(
    const pugi::xml_node& element, std::string_view local, const CssStyle& css)
{
    std::string_view href
        = isName(local, "img") ? element.attribute("src").value() : element.attribute("xlink:href").value();
    if (href.empty())
        href = element.attribute("href").value();
    lectoro::EPUBPicture picture;
    // Painted in the picture's place when it cannot be drawn.
    picture.alt
        = base::validUtf8BySequence(base::trimWhitespaceAndNewlines(element.attribute("alt").value()));
    const bool inSvg = isName(local, "image") && !m_svgBoxes.empty();
    sizePicture(picture, element, css, inSvg ? &m_svgBoxes.back() : nullptr);
    if (m_resources && m_resources->picture && !href.empty()) {
        XhtmlPictureFile file = m_resources->picture(href);
        picture.folder = std::move(file.folder);
        picture.name = std::move(file.name);
        picture.data = std::move(file.data);
        picture.pixelWidth = file.width;
        picture.pixelHeight = file.height;
        // A drawing with only a shape, given no size here, is as wide as its column.
        if (file.shapeOnly && !inSvg && picture.width <= 0 && picture.height <= 0 && picture.widthPercent <= 0)
            picture.widthPercent = 100;
    }
    placePicture(std::move(picture), css);
}

bool XhtmlTextBuilder::appendSvgDrawing(const pugi::xml_node& svg, const CssStyle& css)
{
    const XhtmlResources none;
    auto drawing = svgElementDrawing(svg, m_resources ? *m_resources : none, m_sheet, &m_svgDefinitions);
    if (!drawing)
        return false;
    // The svg's box, as a picture it holds alone would take; a drawing that names none has
    // the size its markup gives the renderer of drawings.
    const SvgBox box = svgBoxOf(svg, css);
    drawing->width = 0;
    drawing->height = 0;
    sizePicture(*drawing, svg, css, box.given() ? &box : nullptr);
    // An svg that gives no size of its own is as wide as its column, in its viewBox's shape.
    if (!box.given() && drawing->width <= 0 && drawing->height <= 0 && drawing->widthPercent <= 0
        && viewBoxSize(svg.attribute("viewBox").value()))
        drawing->widthPercent = 100;
    const size_t offset = placePicture(std::move(*drawing), css);
    if (auto id = svg.attribute("id"); id && *id.value())
        m_result.anchors.emplace_back(id.value(), offset);
    return true;
}

size_t XhtmlTextBuilder::placePicture(lectoro::EPUBPicture picture, const CssStyle& css)
{
    bool block
        = css.display && (*css.display == "block" || *css.display == "flex" || *css.display == "table");
    if (block)
        breakLine();
    // A block picture between two auto margins stands in the middle of its line, whatever
    // its block's alignment; the text after it keeps the block's.
    const bool centred = block && css.marginAuto[1] && css.marginAuto[3] && !m_styles.empty();
    if (centred) {
        Inherited own = m_styles.back();
        own.alignment = lectoro::EPUBAlignment::Center;
        own.indent = 0;
        own.indentShare = 0;
        own.ownsBox = false;
        own.ownsFirstLine = false;
        m_styles.push_back(own);
    }
    size_t before = m_result.text.size();
    appendText(pictureCharacter);
    if (centred)
        m_styles.pop_back();
    const size_t offset = m_result.text.size() - pictureCharacter.size();
    picture.offset = offset;
    noteFloatedPicture(css, offset);
    m_result.pictures.push_back(std::move(picture));
    noteEmphasis(before);
    if (block)
        breakLine();
    return offset;
}

} // namespace companion
