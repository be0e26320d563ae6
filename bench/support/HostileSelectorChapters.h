// The hostile chapters made of style rules: thousands of selectors of one kind over the
// elements they test (HostileChapters.h names and sizes each). Header-only and standard C++ alone.
#pragma once

#include "HostileChapter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostilechapters {

namespace detail {

// `rules` rules of twenty :not() tests each, `test(n)` the n-th test, over 10,000 paragraphs,
// each opened by `opening(index)`.
template <typename Test, typename Opening>
Chapter notChainsOf(size_t rules, size_t ruleBytes, uint32_t seed, Test test, Opening opening)
{
    // Rule r gets tests r×20 to r×20+19, so no test index repeats across rules: rule 2 takes tests
    // 40 to 59. `ruleBytes` is only the caller's size estimate per rule for the reserve. The body
    // is always 10,000 paragraphs, whatever `rules` is, so only the head grows.
    Chapter chapter;
    chapter.head.reserve(rules * ruleBytes + 64);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        chapter.head += "p";
        for (size_t each = 0; each < 20; ++each)
            chapter.head += test(rule * 20 + each);
        chapter.head += "{margin-left:" + std::to_string(rule % 7) + "px}";
    }
    chapter.head += "</style>";
    for (size_t paragraph = 0; paragraph < 10'000; ++paragraph) {
        chapter.body += opening(paragraph);
        // `seed` is a by-value copy advanced across all paragraphs, so the same `seed` argument
        // yields the same text on every run.
        appendSentence(chapter.body, seed, 12);
        chapter.body += "</p>\n";
    }
    return chapter;
}

} // namespace detail

// Every one of the `count` rules is the same `p{color:red}` and there are `count` paragraphs, so
// each rule matches each paragraph: `count` × `count` matches, growing together with `size`.
inline Chapter manyRules(size_t count)
{
    Chapter chapter;
    chapter.head.reserve(count * 16 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < count; ++rule)
        chapter.head += "p{color:red}";
    chapter.head += "</style>";
    for (size_t paragraph = 0; paragraph < count; ++paragraph)
        chapter.body += "<p>line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

inline Chapter nthChildRules(size_t count)
{
    Chapter chapter;
    chapter.head += "<style>";
    // Starts at 1 because `nth-child(0n)` matches nothing. Paragraph i is the body's child i + 1,
    // so rule k matches paragraphs where (i + 1) is a multiple of k: rule 3 matches paragraphs 2,
    // 5, 8 and so on. Colours alternate by the rule's parity.
    for (size_t rule = 1; rule <= count; ++rule)
        chapter.head += "p.a:nth-child(" + std::to_string(rule) + "n){color:#" + (rule % 2 ? "a00" : "00a") + "}";
    chapter.head += "</style>";
    for (size_t paragraph = 0; paragraph < count; ++paragraph)
        chapter.body += "<p class=\"a\">line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

inline Chapter attributeRules(size_t count, bool substringOnly)
{
    // Paragraph i carries title "i-wiz-i", class "a ci" and lang "li-x": each rule's value is
    // found in paragraph i's attribute alone (the delimiters keep "w12z" out of "w112z").
    Chapter chapter;
    chapter.head.reserve(count * 40 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < count; ++rule) {
        const std::string n = std::to_string(rule);
        // With `substringOnly` every rule takes case 0. Otherwise the kind is rule mod 5: rule 7
        // gives `p[title^="7-"]`, which paragraph 7's title "7-w7z-7" starts with and paragraph
        // 70's "70-w70z-70" does not.
        switch (substringOnly ? 0 : rule % 5) {
        case 0:
            chapter.head += "p[title*=\"w" + n + "z\"]";
            break;
        case 1:
            // The leading hyphen keeps rule 12 off paragraph 112, whose title ends "-112".
            chapter.head += "p[title$=\"-" + n + "\"]";
            break;
        case 2:
            chapter.head += "p[title^=\"" + n + "-\"]";
            break;
        case 3:
            chapter.head += "p[class~=\"c" + n + "\"]";
            break;
        default:
            // `|=` accepts the value alone or followed by a hyphen, which the "-x" after each
            // paragraph's lang number supplies.
            chapter.head += "p[lang|=\"l" + n + "\"]";
            break;
        }
        chapter.head += rule % 2 ? "{color:#a00}" : "{color:#00a}";
    }
    chapter.head += "</style>";
    chapter.body.reserve(count * 64);
    for (size_t paragraph = 0; paragraph < count; ++paragraph) {
        const std::string n = std::to_string(paragraph);
        // Builds title "n-wnz-n", class "a cn" and lang "ln-x", with each of the five rule kinds
        // keyed to one part of them.
        chapter.body += "<p title=\"" + n + "-w" + n + "z-" + n + "\" class=\"a c" + n + "\" lang=\"l" + n
            + "-x\">line " + n + "</p>";
    }
    return chapter;
}

// Like nthChildRules but counted from the end. Paragraph i sits count − i places from the end, so
// rule k matches it when that distance is a multiple of k.
inline Chapter nthLastChildRules(size_t count)
{
    Chapter chapter;
    chapter.head += "<style>";
    for (size_t rule = 1; rule <= count; ++rule)
        chapter.head
            += "p.a:nth-last-child(" + std::to_string(rule) + "n){color:#" + (rule % 2 ? "a00" : "00a") + "}";
    chapter.head += "</style>";
    for (size_t paragraph = 0; paragraph < count; ++paragraph)
        chapter.body += "<p class=\"a\">line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

// Each rule's colour is its number written as six hex digits, most significant first. Rule 300
// (0x12c) writes `p{color:#00012c}`, 16 bytes, under the 17 reserved per rule.
inline Chapter rulesAllMatching(size_t count)
{
    static constexpr char hex[] = "0123456789abcdef";
    Chapter chapter;
    chapter.head.reserve(count * 17 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < count; ++rule) {
        chapter.head += "p{color:#";
        for (int digit = 5; digit >= 0; --digit)
            chapter.head += hex[(rule >> (4 * digit)) & 0xF];
        chapter.head += "}";
    }
    chapter.head += "</style>";
    // The paragraph count is fixed at 10,000, so only the style sheet grows with `size`.
    for (size_t paragraph = 0; paragraph < 10'000; ++paragraph)
        chapter.body += "<p>line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

// The 1,000 rules are fixed and no paragraph carries any class. No rule can match, and only the
// body grows with `paragraphs`.
inline Chapter siblingRulesNeverMatching(size_t paragraphs)
{
    Chapter chapter;
    chapter.head += "<style>";
    for (size_t rule = 0; rule < 1000; ++rule)
        chapter.head += ".n" + std::to_string(rule) + " ~ p{color:#" + (rule % 2 ? "a00" : "00a") + "}";
    chapter.head += "</style>";
    chapter.body.reserve(paragraphs * 16);
    for (size_t paragraph = 0; paragraph < paragraphs; ++paragraph)
        chapter.body += "<p>line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

// Paragraphs carry classes `pN` and the tests name `cN`, which no element has. Every `:not`
// passes, so every rule matches all 10,000 paragraphs.
inline Chapter notChains(size_t rules)
{
    return detail::notChainsOf(
        rules, 200, 17, [](size_t test) { return ":not(.c" + std::to_string(test) + ")"; },
        [](size_t paragraph) { return "<p class=\"p" + std::to_string(paragraph) + "\">"; });
}

// Titles are "tNz" and never contain "xNy", so every test passes and every rule matches every
// paragraph.
inline Chapter notAttributeChains(size_t rules)
{
    return detail::notChainsOf(
        rules, 400, 19, [](size_t test) { return ":not([title*=\"x" + std::to_string(test) + "y\"])"; },
        [](size_t paragraph) { return "<p title=\"t" + std::to_string(paragraph) + "z\">"; });
}

// All but the last rule alternate between `[title*="xNz"] p` (even N) and `[data-xN] p` (odd N).
// No division's title holds "xNz" and none carries `data-x`, so those rules match nothing. The
// last rule names the outermost division of each nest, turning all its 100 paragraphs red.
// Example: rules = 100 gives 5 nests and 500 paragraphs.
inline Chapter ancestorAttributeRules(size_t rules)
{
    Chapter chapter;
    chapter.head.reserve(rules * 40 + 64);
    chapter.head += "<style>";
    for (size_t rule = 0; rule + 1 < rules; ++rule) {
        const std::string n = std::to_string(rule);
        chapter.head += rule % 2 ? "[data-x" + n + "] p" : "[title*=\"x" + n + "z\"] p";
        chapter.head += std::string("{color:#") + (rule % 4 < 2 ? "00a" : "0a0") + "}";
    }
    const std::string last = "x" + std::to_string(rules - 1) + "z";
    chapter.head += "[title*=\"" + last + "\"] p{color:red}</style>";
    uint32_t seed = 29;
    // At least one nest, so fewer than 20 rules still give a body.
    const size_t nests = std::max<size_t>(rules / 20, 1);
    constexpr size_t depth = 100;
    chapter.body.reserve(nests * depth * 120);
    for (size_t nest = 0; nest < nests; ++nest) {
        for (size_t level = 0; level < depth; ++level) {
            const std::string at = std::to_string(nest) + "-" + std::to_string(level);
            // Only level 0's title holds the last rule's value, e.g. "x99z t0-0". Deeper divisions
            // reach it only as an ancestor.
            chapter.body += "<div title=\"" + (level == 0 ? last + " " : std::string()) + "t" + at + "\" data-y"
                + std::to_string(level) + "=\"\"><p>";
            detail::appendSentence(chapter.body, seed, 6);
            chapter.body += "</p>";
        }
        // Closing tags follow all 100 openings, so each division sits inside the one before while
        // its paragraph is its own child.
        for (size_t level = 0; level < depth; ++level)
            chapter.body += "</div>";
        chapter.body += "\n";
    }
    return chapter;
}

// Rule k excludes only the paragraph k places from the end. With `count` paragraphs, each
// paragraph matches every rule but one.
inline Chapter notNthLastChildRules(size_t count)
{
    Chapter chapter;
    chapter.head.reserve(count * 48 + 32);
    chapter.head += "<style>";
    for (size_t rule = 1; rule <= count; ++rule)
        chapter.head += "p:not(:nth-last-child(" + std::to_string(rule) + ")){color:#" + (rule % 2 ? "a00" : "00a") + "}";
    chapter.head += "</style>";
    for (size_t paragraph = 0; paragraph < count; ++paragraph)
        chapter.body += "<p>line " + std::to_string(paragraph) + "</p>";
    return chapter;
}

// Titles "tN" never contain "bNz", so no rule's middle compound ever matches. The 1,000 rules are
// fixed, and `paragraphs` grows only the body.
inline Chapter siblingAttributeChains(size_t paragraphs, bool firstMatching)
{
    constexpr size_t rules = 1000;
    Chapter chapter;
    chapter.head.reserve(rules * 48 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        const std::string n = std::to_string(rule);
        chapter.head += "[data-a" + n + "] ~ [title*=\"b" + n + "z\"] ~ p{color:#" + (rule % 2 ? "00a" : "0a0") + "}";
    }
    chapter.head += "</style>";
    uint32_t seed = 31;
    chapter.body.reserve(paragraphs * 64 + (firstMatching ? rules * 16 : 0));
    for (size_t paragraph = 0; paragraph < paragraphs; ++paragraph) {
        chapter.body += "<p title=\"t" + std::to_string(paragraph) + "\"";
        // The loop runs only for paragraph 0 with `firstMatching`. That paragraph gets every empty
        // `data-aN`, which the extra `rules` × 16 reserved above allows for.
        for (size_t rule = 0; firstMatching && paragraph == 0 && rule < rules; ++rule)
            chapter.body += " data-a" + std::to_string(rule) + "=\"\"";
        chapter.body += ">";
        detail::appendSentence(chapter.body, seed, 6);
        chapter.body += "</p>\n";
    }
    return chapter;
}

inline Chapter ancestorSiblingAttributeRules(size_t paragraphs)
{
    constexpr size_t rules = 1000;
    constexpr size_t perDivision = 50;
    Chapter chapter;
    chapter.head.reserve(rules * 40 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule)
        chapter.head += "[title*=\"q" + std::to_string(rule) + "z\"] ~ div p{color:#" + (rule % 2 ? "00a" : "0a0") + "}";
    chapter.head += "</style>";
    uint32_t seed = 37;
    chapter.body.reserve(paragraphs * 64);
    // The body is whole divisions of 50, so the paragraph count rounds up to a multiple of 50: 120
    // gives 3 divisions and 150 paragraphs. Titles "dN" never hold "qNz".
    for (size_t division = 0; division * perDivision < paragraphs; ++division) {
        chapter.body += "<div title=\"d" + std::to_string(division) + "\">";
        for (size_t paragraph = 0; paragraph < perDivision; ++paragraph) {
            chapter.body += "<p>";
            detail::appendSentence(chapter.body, seed, 6);
            chapter.body += "</p>";
        }
        chapter.body += "</div>\n";
    }
    return chapter;
}

inline Chapter notAncestorAttributeRules(size_t rules)
{
    Chapter chapter;
    chapter.head.reserve(rules * 64 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        const std::string n = std::to_string(rule);
        chapter.head += "div:not([title*=\"x" + n + "z\"]) div:not([data-x" + n + "]) > p{color:"
            + (rule + 1 == rules ? "red" : rule % 2 ? "#00a" : "#0a0") + "}";
    }
    chapter.head += "</style>";
    uint32_t seed = 41;
    constexpr size_t depth = 100;
    // Five paragraphs per rule: 1,000 rules give 50 nests of 100 and 5,000 paragraphs. At least
    // one nest is written.
    const size_t nests = std::max<size_t>(rules * 5 / depth, 1);
    chapter.body.reserve(nests * depth * 100);
    for (size_t nest = 0; nest < nests; ++nest) {
        for (size_t level = 0; level < depth; ++level) {
            // Titles "tN-L" hold no "xNz" and the attribute is `data-yL`, not `data-xN`, so both
            // `:not` tests pass on every division. A level-0 paragraph has no division above its
            // parent and matches nothing; every deeper paragraph matches every rule.
            chapter.body += "<div title=\"t" + std::to_string(nest) + "-" + std::to_string(level) + "\" data-y"
                + std::to_string(level) + "=\"\"><p>";
            detail::appendSentence(chapter.body, seed, 6);
            chapter.body += "</p>";
        }
        for (size_t level = 0; level < depth; ++level)
            chapter.body += "</div>";
        chapter.body += "\n";
    }
    return chapter;
}

// No title holds "xNz" and no paragraph carries `data-x`. With `~` or `+`, every rule matches each
// paragraph that has an earlier sibling, which is every paragraph but the first.
inline Chapter notSiblingAttributeRules(size_t paragraphs, bool adjacent)
{
    constexpr size_t rules = 1000;
    Chapter chapter;
    chapter.head.reserve(rules * 64 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        const std::string n = std::to_string(rule);
        chapter.head += "p:not([title*=\"x" + n + "z\"]) " + (adjacent ? "+" : "~") + " p:not([data-x" + n
            + "]){margin-left:" + std::to_string(rule % 40) + "px}";
    }
    chapter.head += "</style>";
    uint32_t seed = 43;
    chapter.body.reserve(paragraphs * 64);
    for (size_t paragraph = 0; paragraph < paragraphs; ++paragraph) {
        chapter.body += "<p title=\"t" + std::to_string(paragraph) + "\">";
        detail::appendSentence(chapter.body, seed, 6);
        chapter.body += "</p>\n";
    }
    return chapter;
}

// The rules of notSiblingAttributeRules and a last one red, over paragraphs a third of which are
// excluded from one rule by a sibling's title (every number is in some earlier title late in
// the chapter) and from another by their own data- attribute, every fourth from the red one.
inline Chapter notSiblingAttributeRulesExcluded(size_t paragraphs, bool adjacent)
{
    constexpr size_t rules = 1000;
    const char* combinator = adjacent ? " + " : " ~ ";
    Chapter chapter;
    chapter.head.reserve(rules * 64 + 96);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        const std::string n = std::to_string(rule);
        chapter.head += "p:not([title*=\"x" + n + "z\"])" + combinator + "p:not([data-x" + n
            + "]){margin-left:" + std::to_string(rule % 40) + "px}";
    }
    // This red rule is written after the others, so it wins over them for any paragraph it
    // matches.
    chapter.head += std::string("p:not([title*=\"xlastz\"])") + combinator + "p:not([data-xlast]){color:red}";
    chapter.head += "</style>";
    uint32_t seed = 47;
    chapter.body.reserve(paragraphs * 80);
    for (size_t paragraph = 0; paragraph < paragraphs; ++paragraph) {
        const std::string i = std::to_string(paragraph);
        chapter.body += "<p title=\"t" + i;
        // Paragraph 0's title alone holds "xlastz", so it can never be the red rule's earlier
        // sibling.
        if (paragraph == 0)
            chapter.body += " xlastz";
        else if (paragraph % 3 == 0)
            chapter.body += " x" + std::to_string(paragraph * 7 % rules) + "z\" data-x"
                + std::to_string(paragraph % rules) + "=\"";
        chapter.body += "\"";
        // Paragraphs 1, 5, 9 and so on carry `data-xlast`, so the red rule cannot match them.
        if (paragraph % 4 == 1)
            chapter.body += " data-xlast=\"\"";
        chapter.body += ">";
        detail::appendSentence(chapter.body, seed, 6);
        chapter.body += "</p>\n";
    }
    return chapter;
}

// 5,000 rules `.aR > .b(R mod 37) span.c(R mod 11)`, each its own pair of ancestors' classes,
// over `triples` nested span triples of one paragraph (`.a(i mod 5000)`, `.b(i mod 37)`,
// `.c(i mod 11)`): about 455 rules ask each subject class, a dozen each class of the parent.
inline Chapter distinctSkeletonRules(size_t triples)
{
    // Rule R asks for `.aR`, `.b(R mod 37)` and `.c(R mod 11)`. Triple i matches rule i mod 5000
    // only if its b and c classes agree with that rule's. Example: triple 5000 carries a0, b5, c6,
    // while rule 0 asks b0 and c0, so no rule matches it.
    constexpr size_t rules = 5000;
    Chapter chapter;
    chapter.head.reserve(rules * 48 + 32);
    chapter.head += "<style>";
    for (size_t rule = 0; rule < rules; ++rule) {
        chapter.head += ".a" + std::to_string(rule) + " > .b" + std::to_string(rule % 37) + " span.c"
            + std::to_string(rule % 11) + "{letter-spacing:0}";
    }
    chapter.head += "</style>";
    chapter.body.reserve(triples * 84 + 16);
    // All triples share one paragraph. Each triple closes all three spans before the next opens,
    // so each `>` and descendant step stays within one triple.
    chapter.body += "<p>";
    for (size_t triple = 0; triple < triples; ++triple) {
        chapter.body += "<span class=\"a" + std::to_string(triple % rules) + "\"><span class=\"b"
            + std::to_string(triple % 37) + "\"><span class=\"c" + std::to_string(triple % 11) + "\">w"
            + std::to_string(triple) + " </span></span></span>";
    }
    chapter.body += "</p>\n";
    return chapter;
}

} // namespace hostilechapters
