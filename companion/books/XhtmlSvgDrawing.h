#pragma once

// An SVG document in the spine drawn whole (lectoro::EPUBDrawing): its shapes and text by the
// renderer of drawings, from its markup alone, and the pictures it names by the one path rule,
// each at its place in the drawing. A spine item of that kind is most often a cover: a picture
// with the title set over it in the drawing's own text.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

namespace companion {

class StyleSheet;
struct XhtmlResources;

// The drawing as one picture (its offset left to the caller); absent when the document holds
// nothing but pictures (they are shown as any svg's pictures are, each on its own), when a
// picture in it lies where its place is not known here (inside a nested viewport, a
// definition, a pattern), when it holds more pictures than a page would show, or when its
// markup is not a drawing the picture reader takes (too large, no size).
std::optional<lectoro::EPUBPicture> svgDocumentDrawing(const pugi::xml_node& root, const XhtmlResources&);

// The elements inside a chapter's svg elements, by id (the first of an id in the chapter):
// read once, when one of its drawings first names an id it does not hold, for all of them.
struct SvgChapterDefinitions {
    bool read = false;
    std::unordered_map<std::string, pugi::xml_node> byId;
};

// An svg element of a chapter drawn whole, as svgDocumentDrawing draws a document, from a copy
// of it that declares the namespaces it takes from the elements around it; absent where
// svgDocumentDrawing refuses, and for one of more elements than media::mostSvgElements,
// counted before anything is copied. Its size is left to the caller (the svg's box).
// The chapter's `sheet`, when given, styles the drawing's elements as it would in the page:
// what its rules set of their fills and strokes is written on the copy's elements as their
// own attributes, which the drawing's own <style> and style attributes still override.
// What it names by id (url(#id), a link "#id") and does not define, another svg of the chapter
// may (a pattern in the defs of an svg of no size): those definitions are copied into its
// <defs>, and what they name in turn, a few rounds deep and a bounded number of elements in
// all. `definitions`, when given, keeps the chapter's ids from one drawing to the next.
std::optional<lectoro::EPUBPicture> svgElementDrawing(const pugi::xml_node& svg, const XhtmlResources&,
    const StyleSheet* sheet = nullptr, SvgChapterDefinitions* definitions = nullptr);

// Whether the markup's first element is an svg: a drawing, whose words are never prose, even
// when its markup is too broken to read.
bool startsAsDrawing(std::string_view markup);

// The drawing's markup keeping only its shapes [from, to) in document order, each counted as
// EPUBDrawing::Placed::shapesBefore counts them; empty when none of them is in it or the
// markup does not read.
std::string svgDrawingLayer(std::string_view markup, size_t from, size_t to);

} // namespace companion
