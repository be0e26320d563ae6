// Chapters shaped to find where opening a book stops growing in step with its size: deep
// nesting, one endless word, many tables, many style rules, tag soup. The benchmarks write
// them at full size and the tests at a small one, so both measure and check the same shapes.
// Header-only and standard C++ alone, so any test or benchmark can take it as it is.
#pragma once

#include "HostileChapter.h"
#include "HostileSelectorChapters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostilechapters {

enum class Shape {
    // Plain paragraphs of prose: `size` bytes.
    Prose,
    // Ordered lists each in the last item of the one round it: `size` deep.
    NestedList,
    // Divisions each with a margin, border, padding and background, each inside the last:
    // `size` deep.
    NestedBoxes,
    // One word of `size` bytes without a space, in Latin, Arabic or Devanagari letters.
    LongLatinWord,
    LongArabicWord,
    LongDevanagariWord,
    // Styled prose with a small table (coloured cells, a header row) every few paragraphs:
    // `size` bytes.
    Tables,
    // `size` rules `p{color:red}` over `size` paragraphs.
    ManyRules,
    // `size` rules `p.a:nth-child(kn)` (k from 1) over `size` paragraphs of class a.
    NthChildRules,
    // An inline drawing of `size` rectangles under `size` rules naming them by class.
    DrawingRects,
    // `size` rules testing part of an attribute's value, the five kinds in turn (`[title*=…]`,
    // `[title$=…]`, `[title^=…]`, `[class~=…]`, `[lang|=…]`), over `size` paragraphs: each rule
    // names one paragraph.
    AttributeRules,
    // The same with `[title*=…]` alone, the costliest test to try.
    SubstringAttributeRules,
    // `size` rules `p.a:nth-last-child(kn)` (k from 1) over `size` paragraphs of class a.
    NthLastChildRules,
    // `size` rules `p{color:…}`, each its own colour, all matching each of 10,000 paragraphs.
    RulesAllMatching,
    // 1,000 rules `.nK ~ p` naming a class no element carries, over `size` paragraphs.
    SiblingRulesNeverMatching,
    // One paragraph of a right-to-left letter and a digit in turn (`ب1` repeated): `size` bytes.
    RightToLeftDigits,
    // One paragraph with `size` unquoted attributes.
    ManyUnquotedAttributes,
    // `size` paragraphs opened and never closed.
    UnclosedParagraphs,
    // `size` inline elements (bold, italic, span) opened and never closed, each with a word.
    UnclosedInline,
    // One table of `size` bytes: a header row, then rows of a number, a date, an amount and a
    // note, every seventh note long enough to wrap in its cell.
    LongTable,
    // `size` divisions opened and never closed, each with a word.
    UnclosedDivs,
    // A bold word and an end tag naming no element (`<b>w </x>`) in turn, to `size` bytes.
    EndTagsNamingNothing,
    // A table of two cells, the second holding `size` bytes of prose in paragraphs.
    HugeCell,
    // Paragraphs of a letter and `size` combining marks after it (one grapheme cluster that
    // long), then a sentence, to 1 MB.
    CombiningRun,
    // `size` rules each of twenty `:not(.cN)` tests, over 10,000 paragraphs each of its own class.
    NotChains,
    // `size` rules each of twenty `:not([title*=…])` tests, over 10,000 paragraphs each of its
    // own title, holding none of the parts the tests look for.
    NotAttributeChains,
    // A table whose header row's one cell holds `size` bytes of prose in paragraphs, then 200
    // short body rows.
    HugeHeaderCell,
    // `size` bytes of prose with a NUL in every paragraph's middle.
    NulSparse,
    // `size` bytes of prose with a run of 64 KB of NULs halfway through a paragraph.
    NulRunLate,
    // `size` rules testing an attribute of an ancestor (`[title*=…] p` and `[data-…] p` in
    // turn, none matching but the last, `color: red`), over `size` / 20 nests of divisions 100
    // deep, each division titled and holding a paragraph: the last rule's title is the
    // outermost division's.
    AncestorAttributeRules,
    // `size` rules `p:not(:nth-last-child(k))` (k from 1, two colours in turn) over `size`
    // paragraphs.
    NotNthLastChildRules,
    // 1,000 rules `[data-aN] ~ [title*="bNz"] ~ p` (N from 0) over `size` paragraphs side by
    // side, each titled, none holding any of the parts asked: no rule matches.
    SiblingAttributeChains,
    // The same with the first paragraph carrying every `data-aN`: each rule's first compound
    // matches it, its second none.
    SiblingAttributeChainsFirstMatching,
    // 1,000 rules `[title*="qNz"] ~ div p` over `size` paragraphs, 50 to a division, the
    // divisions side by side and titled, none holding any of the parts asked.
    AncestorSiblingAttributeRules,
    // `size` rules `div:not([title*="xNz"]) div:not([data-xN]) > p` (two colours in turn, the
    // last red) over nests of divisions 100 deep, five paragraphs a rule: each division is
    // titled and carries a `data-y…` attribute, none excluded, so every rule matches every
    // paragraph two divisions down.
    NotAncestorAttributeRules,
    // 1,000 rules `p:not([title*="xNz"]) ~ p:not([data-xN])` (each its own margin) over `size`
    // paragraphs side by side, each titled, none excluded: every rule matches every paragraph
    // but the first.
    NotSiblingAttributeRules,
    // The same with `+`.
    NotAdjacentAttributeRules,
    // A bulleted item of a few words holding a numbered list whose first item is a table of
    // four rows of three cells (bordered, padded), its second a few words: `size` bytes.
    TablesInLists,
    // The rules of NotSiblingAttributeRules and a last one red, over `size` paragraphs a third
    // of which are excluded from one rule by an earlier sibling's title and from another by
    // their own data- attribute, every fourth from the red rule.
    NotSiblingAttributeRulesExcluded,
    // The same with `+`.
    NotAdjacentAttributeRulesExcluded,
    // 5,000 rules `.aR > .b(R mod 37) span.c(R mod 11)` over `size` span triples nested
    // `.aI > .bJ > .cK` in one paragraph: a dozen rules filed by each parent's class, only one
    // of them (or none) with the grandparent's.
    DistinctSkeletonRules,
};
// Every shape, for the tools that take one by its name: a new shape goes last, and moves this.
inline constexpr int shapeCount = static_cast<int>(Shape::DistinctSkeletonRules) + 1;

inline Chapter prose(size_t bytes)
{
    Chapter chapter;
    uint32_t seed = 11;
    chapter.body.reserve(bytes + 2048);
    chapter.body += "<h1>One</h1>";
    while (chapter.body.size() < bytes) {
        chapter.body += "<p>";
        for (size_t start = chapter.body.size(); chapter.body.size() - start < 2000;)
            detail::appendSentence(chapter.body, seed, 12);
        chapter.body += "</p>\n";
    }
    return chapter;
}

inline Chapter nestedList(size_t depth)
{
    Chapter chapter;
    chapter.body.reserve(depth * 32);
    for (size_t level = 0; level < depth; ++level)
        chapter.body += "<ol><li>item " + std::to_string(level + 1);
    for (size_t level = 0; level < depth; ++level)
        chapter.body += "</li></ol>";
    return chapter;
}

inline Chapter nestedBoxes(size_t depth)
{
    Chapter chapter;
    chapter.head = "<style>div.b{margin:2px 1px;border:1px solid #345;padding:1px;background:#eef}</style>";
    chapter.body.reserve(depth * 40);
    for (size_t level = 0; level < depth; ++level)
        chapter.body += "<div class=\"b\">box " + std::to_string(level + 1);
    for (size_t level = 0; level < depth; ++level)
        chapter.body += "</div>";
    return chapter;
}

inline Chapter longWord(size_t bytes, Script script)
{
    // Letters that join (Arabic) or form conjuncts (Devanagari) with their neighbours, so the
    // word must be shaped, not only measured letter by letter.
    const std::string_view letters = script == Script::Arabic ? "\u0628\u0633\u0645\u0644\u0647\u0639\u0646\u064A"
        : script == Script::Devanagari                         ? "\u0915\u094D\u0937\u0924\u094D\u0930\u0928\u093F"
                                                               : "abcdefghij";
    Chapter chapter;
    chapter.body.reserve(bytes + 16);
    chapter.body += "<p>";
    while (chapter.body.size() < bytes + 3)
        chapter.body += letters;
    chapter.body += "</p>";
    return chapter;
}

inline Chapter tables(size_t bytes)
{
    Chapter chapter;
    chapter.head = "<style>body{line-height:1.4}p{text-indent:1em;margin:0.5em 0}"
                   "table{border-collapse:collapse;margin:1em 0}td,th{border:1px solid #444;padding:2px}"
                   "th{background:#cde}td.x{background:#fdc}td.y{color:#a00}em{color:#060}</style>";
    uint32_t seed = 7;
    chapter.body.reserve(bytes + 4096);
    for (size_t block = 0; chapter.body.size() < bytes; ++block) {
        chapter.body += "<p>";
        detail::appendSentence(chapter.body, seed, 14);
        chapter.body += "<em>";
        detail::appendSentence(chapter.body, seed, 4);
        chapter.body += "</em></p>\n";
        if (block % 3 != 2)
            continue;
        chapter.body += "<table><tr><th>n</th><th>what</th><th>note</th></tr>";
        for (int row = 0; row < 3; ++row) {
            chapter.body += "<tr><td class=\"x\">" + std::to_string(block * 3 + static_cast<size_t>(row)) + "</td><td class=\"y\">";
            chapter.body += detail::wordAt(seed);
            chapter.body += "</td><td>";
            detail::appendSentence(chapter.body, seed, 3);
            chapter.body += "</td></tr>";
        }
        chapter.body += "</table>\n";
    }
    return chapter;
}

inline Chapter tablesInLists(size_t bytes)
{
    Chapter chapter;
    chapter.head = "<style>td{border:1px solid #444;padding:2px} li{margin-left:8px}</style>";
    uint32_t seed = 5;
    chapter.body.reserve(bytes + 4096);
    for (size_t table = 0; chapter.body.size() < bytes; ++table) {
        chapter.body += "<ul><li>";
        detail::appendSentence(chapter.body, seed, 5);
        chapter.body += "<ol><li><table>";
        for (int row = 0; row < 4; ++row) {
            chapter.body += "<tr><td>";
            detail::appendSentence(chapter.body, seed, 4);
            chapter.body += "</td><td>";
            detail::appendSentence(chapter.body, seed, 3);
            chapter.body += "</td><td>" + std::to_string(table) + "-" + std::to_string(row) + "</td></tr>";
        }
        chapter.body += "</table></li><li>";
        detail::appendSentence(chapter.body, seed, 3);
        chapter.body += "</li></ol></li></ul>\n";
    }
    return chapter;
}

inline Chapter drawingRects(size_t count)
{
    Chapter chapter;
    chapter.head += "<style>";
    for (size_t rule = 0; rule < count; ++rule)
        chapter.head += ".r" + std::to_string(rule) + "{fill:#" + (rule % 2 ? "c33" : "33c") + "}";
    chapter.head += "</style>";
    chapter.body += R"(<p>before</p><p><svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 1000 1000">)";
    for (size_t rect = 0; rect < count; ++rect) {
        const size_t x = rect * 7 % 990, y = rect * 13 % 990;
        chapter.body += "<rect class=\"r" + std::to_string(rect) + "\" x=\"" + std::to_string(x) + "\" y=\""
            + std::to_string(y) + "\" width=\"10\" height=\"10\"/>";
    }
    chapter.body += "</svg></p><p>after</p>";
    return chapter;
}

inline Chapter rightToLeftDigits(size_t bytes)
{
    Chapter chapter;
    chapter.body.reserve(bytes + 16);
    chapter.body += "<p>";
    while (chapter.body.size() < bytes + 3)
        chapter.body += "\u0628"
                        "1";
    chapter.body += "</p>";
    return chapter;
}

inline Chapter manyUnquotedAttributes(size_t count)
{
    Chapter chapter;
    chapter.wellFormed = false;
    chapter.body += "<p";
    for (size_t attribute = 0; attribute < count; ++attribute)
        chapter.body += " a" + std::to_string(attribute) + "=v" + std::to_string(attribute);
    chapter.body += ">text</p>";
    return chapter;
}

inline Chapter unclosedParagraphs(size_t count)
{
    Chapter chapter;
    chapter.wellFormed = false;
    chapter.body.reserve(count * 10);
    for (size_t paragraph = 0; paragraph < count; ++paragraph)
        chapter.body += "<p>w" + std::to_string(paragraph % 1000);
    return chapter;
}

inline Chapter unclosedInline(size_t count)
{
    static constexpr std::string_view opened[] = { "<b>", "<i>", "<span>" };
    Chapter chapter;
    chapter.wellFormed = false;
    chapter.body += "<p>";
    for (size_t element = 0; element < count; ++element) {
        chapter.body += opened[element % std::size(opened)];
        chapter.body += "w ";
    }
    chapter.body += "</p>";
    return chapter;
}

inline Chapter unclosedDivs(size_t count)
{
    Chapter chapter;
    chapter.wellFormed = false;
    chapter.body.reserve(count * 10);
    for (size_t division = 0; division < count; ++division)
        chapter.body += "<div>w ";
    return chapter;
}

inline Chapter endTagsNamingNothing(size_t bytes)
{
    Chapter chapter;
    chapter.wellFormed = false;
    chapter.body.reserve(bytes + 16);
    while (chapter.body.size() < bytes)
        chapter.body += "<b>w </x>";
    return chapter;
}

inline Chapter longTable(size_t bytes)
{
    Chapter chapter;
    chapter.head = "<style>table{border-collapse:collapse}td,th{border:1px solid #444;padding:2px}th{background:#cde}</style>";
    uint32_t seed = 5;
    chapter.body.reserve(bytes + 4096);
    chapter.body += "<h1>Ledger</h1><table><thead><tr><th>Row</th><th>Date</th><th>Amount</th><th>Note</th></tr></thead><tbody>\n";
    for (size_t row = 1; chapter.body.size() < bytes; ++row) {
        chapter.body += "<tr><td>" + std::to_string(row) + "</td><td>2026-" + std::to_string(1 + row % 12) + "-"
            + std::to_string(1 + row % 28) + "</td><td>" + std::to_string(row * 37 % 10000) + "." + std::to_string(10 + row % 90)
            + "</td><td>";
        detail::appendSentence(chapter.body, seed, row % 7 == 0 ? 24 : 3);
        chapter.body += "</td></tr>\n";
    }
    chapter.body += "</tbody></table>";
    return chapter;
}

inline Chapter hugeCell(size_t bytes)
{
    Chapter chapter = prose(bytes);
    chapter.head = "<style>td{border:1px solid #444;padding:4px;vertical-align:top}</style>";
    chapter.body = "<table><tr><td>Notes</td><td>" + chapter.body + "</td></tr></table>";
    return chapter;
}

inline Chapter combiningRun(size_t marks)
{
    Chapter chapter;
    uint32_t seed = 23;
    chapter.body.reserve((1u << 20) + marks * 2 + 256);
    while (chapter.body.size() < (1u << 20)) {
        chapter.body += "<p>a";
        // The marks above (U+0300 to U+036F) in turn, each two bytes.
        for (size_t mark = 0; mark < marks; ++mark) {
            const auto code = static_cast<unsigned>(0x300 + mark % 0x70);
            chapter.body += static_cast<char>(0xC0 | (code >> 6));
            chapter.body += static_cast<char>(0x80 | (code & 0x3F));
        }
        chapter.body += " ";
        detail::appendSentence(chapter.body, seed, 12);
        chapter.body += "</p>\n";
    }
    return chapter;
}

inline Chapter hugeHeaderCell(size_t bytes)
{
    Chapter chapter = prose(bytes);
    chapter.head = "<style>th,td{border:1px solid #444;padding:4px;vertical-align:top}</style>";
    std::string body;
    body.reserve(chapter.body.size() + 200 * 64 + 128);
    body += "<table><thead><tr><th>" + chapter.body + "</th></tr></thead><tbody>";
    for (size_t row = 0; row < 200; ++row)
        body += "<tr><td>Row " + std::to_string(row) + " of the body</td></tr>";
    body += "</tbody></table>";
    chapter.body = std::move(body);
    return chapter;
}

inline Chapter nulSparse(size_t bytes)
{
    Chapter chapter = prose(bytes);
    for (size_t at = chapter.body.find("</p>"); at != std::string::npos; at = chapter.body.find("</p>", at + 4)) {
        const size_t start = chapter.body.rfind("<p>", at);
        const size_t middle = chapter.body.find(' ', (start + at) / 2);
        if (middle < at)
            chapter.body[middle] = '\0';
    }
    return chapter;
}

inline Chapter nulRunLate(size_t bytes)
{
    Chapter chapter = prose(bytes);
    const size_t space = chapter.body.find(' ', chapter.body.find("<p>", chapter.body.size() / 2));
    if (space != std::string::npos)
        chapter.body.insert(space, std::string(64 * 1024, '\0'));
    return chapter;
}

// The shape at `size` (what it counts is told by Shape).
inline Chapter make(Shape shape, size_t size)
{
    switch (shape) {
    case Shape::Prose:
        return prose(size);
    case Shape::NestedList:
        return nestedList(size);
    case Shape::NestedBoxes:
        return nestedBoxes(size);
    case Shape::LongLatinWord:
        return longWord(size, Script::Latin);
    case Shape::LongArabicWord:
        return longWord(size, Script::Arabic);
    case Shape::LongDevanagariWord:
        return longWord(size, Script::Devanagari);
    case Shape::Tables:
        return tables(size);
    case Shape::ManyRules:
        return manyRules(size);
    case Shape::NthChildRules:
        return nthChildRules(size);
    case Shape::DrawingRects:
        return drawingRects(size);
    case Shape::AttributeRules:
        return attributeRules(size, false);
    case Shape::SubstringAttributeRules:
        return attributeRules(size, true);
    case Shape::NthLastChildRules:
        return nthLastChildRules(size);
    case Shape::RulesAllMatching:
        return rulesAllMatching(size);
    case Shape::SiblingRulesNeverMatching:
        return siblingRulesNeverMatching(size);
    case Shape::RightToLeftDigits:
        return rightToLeftDigits(size);
    case Shape::ManyUnquotedAttributes:
        return manyUnquotedAttributes(size);
    case Shape::UnclosedParagraphs:
        return unclosedParagraphs(size);
    case Shape::UnclosedInline:
        return unclosedInline(size);
    case Shape::LongTable:
        return longTable(size);
    case Shape::UnclosedDivs:
        return unclosedDivs(size);
    case Shape::EndTagsNamingNothing:
        return endTagsNamingNothing(size);
    case Shape::HugeCell:
        return hugeCell(size);
    case Shape::CombiningRun:
        return combiningRun(size);
    case Shape::NotChains:
        return notChains(size);
    case Shape::NotAttributeChains:
        return notAttributeChains(size);
    case Shape::HugeHeaderCell:
        return hugeHeaderCell(size);
    case Shape::NulSparse:
        return nulSparse(size);
    case Shape::NulRunLate:
        return nulRunLate(size);
    case Shape::AncestorAttributeRules:
        return ancestorAttributeRules(size);
    case Shape::NotNthLastChildRules:
        return notNthLastChildRules(size);
    case Shape::SiblingAttributeChains:
        return siblingAttributeChains(size, false);
    case Shape::SiblingAttributeChainsFirstMatching:
        return siblingAttributeChains(size, true);
    case Shape::AncestorSiblingAttributeRules:
        return ancestorSiblingAttributeRules(size);
    case Shape::NotAncestorAttributeRules:
        return notAncestorAttributeRules(size);
    case Shape::NotSiblingAttributeRules:
        return notSiblingAttributeRules(size, false);
    case Shape::NotAdjacentAttributeRules:
        return notSiblingAttributeRules(size, true);
    case Shape::TablesInLists:
        return tablesInLists(size);
    case Shape::NotSiblingAttributeRulesExcluded:
        return notSiblingAttributeRulesExcluded(size, false);
    case Shape::NotAdjacentAttributeRulesExcluded:
        return notSiblingAttributeRulesExcluded(size, true);
    case Shape::DistinctSkeletonRules:
        return distinctSkeletonRules(size);
    }
    return {};
}

inline const char* nameOf(Shape shape)
{
    switch (shape) {
    case Shape::Prose:
        return "prose";
    case Shape::NestedList:
        return "nested_list";
    case Shape::NestedBoxes:
        return "nested_boxes";
    case Shape::LongLatinWord:
        return "latin_word";
    case Shape::LongArabicWord:
        return "arabic_word";
    case Shape::LongDevanagariWord:
        return "devanagari_word";
    case Shape::Tables:
        return "tables";
    case Shape::ManyRules:
        return "many_rules";
    case Shape::NthChildRules:
        return "nth_child_rules";
    case Shape::DrawingRects:
        return "drawing_rects";
    case Shape::AttributeRules:
        return "attribute_rules";
    case Shape::SubstringAttributeRules:
        return "substring_attribute_rules";
    case Shape::NthLastChildRules:
        return "nth_last_child_rules";
    case Shape::RulesAllMatching:
        return "rules_all_matching";
    case Shape::SiblingRulesNeverMatching:
        return "sibling_rules_never_matching";
    case Shape::RightToLeftDigits:
        return "rtl_digits";
    case Shape::ManyUnquotedAttributes:
        return "unquoted_attributes";
    case Shape::UnclosedParagraphs:
        return "unclosed_paragraphs";
    case Shape::UnclosedInline:
        return "unclosed_inline";
    case Shape::LongTable:
        return "long_table";
    case Shape::UnclosedDivs:
        return "unclosed_divs";
    case Shape::EndTagsNamingNothing:
        return "end_tags_naming_nothing";
    case Shape::HugeCell:
        return "huge_cell";
    case Shape::CombiningRun:
        return "combining_run";
    case Shape::NotChains:
        return "not_chains";
    case Shape::NotAttributeChains:
        return "not_attr_chains";
    case Shape::HugeHeaderCell:
        return "huge_header_cell";
    case Shape::NulSparse:
        return "nul_sparse";
    case Shape::NulRunLate:
        return "nul_run_late";
    case Shape::AncestorAttributeRules:
        return "ancestor_attribute_rules";
    case Shape::NotNthLastChildRules:
        return "not_nth_last_child_rules";
    case Shape::SiblingAttributeChains:
        return "sibling_attr_chains";
    case Shape::SiblingAttributeChainsFirstMatching:
        return "sibling_attr_chains_first_matching";
    case Shape::AncestorSiblingAttributeRules:
        return "ancestor_sibling_attr_rules";
    case Shape::NotAncestorAttributeRules:
        return "not_ancestor_attr_rules";
    case Shape::NotSiblingAttributeRules:
        return "not_sibling_attr_rules";
    case Shape::NotAdjacentAttributeRules:
        return "not_adjacent_attr_rules";
    case Shape::TablesInLists:
        return "tables_in_lists";
    case Shape::NotSiblingAttributeRulesExcluded:
        return "not_sibling_attr_rules_excluded";
    case Shape::NotAdjacentAttributeRulesExcluded:
        return "not_adjacent_attr_rules_excluded";
    case Shape::DistinctSkeletonRules:
        return "distinct_skeleton_rules";
    }
    return "?";
}

} // namespace hostilechapters
