#pragma once

// What a chapter's document says beside its text: where its body is, its own style sheets, the
// size a fixed-layout page names.

#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlText.h"

#include <pugixml.hpp>

#include <string_view>
#include <utility>

namespace companion {

// The first element named body in document order, else the root element.
pugi::xml_node findBody(const pugi::xml_document& document);
// The chapter's own style sheets: <style> elements and linked sheets, in document order.
StyleSheet styleSheetOf(const pugi::xml_document& document, const XhtmlResources& resources);
// The size a fixed-layout page names: its first <meta name="viewport" content="width=…,
// height=…"> (viewportOfMeta), or an SVG document's width and height (else its viewBox); 0 by
// 0 for none.
std::pair<double, double> viewportOf(const pugi::xml_document& document);
// The size a viewport meta's content names, in CSS pixels: the first width and the first
// height, each a number whatever unit follows it ("600px" is 600), device-width and
// device-height as EPUBChapterContent::sizeOfTheDisplay. 0 by 0 when either is missing, is no
// number, or is under a pixel (no page can be drawn at it), so the page is taken as naming none.
std::pair<double, double> viewportOfMeta(std::string_view content);

} // namespace companion
