// HTML's character names and windows-1252's high characters, written out from the Unicode
// names of the characters they stand for.

#include "companion/books/HtmlCharacters.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace companion {

namespace {

// U+00A0 to U+00FF, in order: the Latin-1 set names every one of them.
constexpr std::string_view latin1Names[96] = { "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
    "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro",
    "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute",
    "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
    "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring",
    "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde",
    "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute",
    "thorn", "yuml" };

// The special set (XML's own five among them) and the symbol set. lang and rang are the
// mathematical angle brackets browsers show, not the deprecated U+2329 and U+232A the sets
// first named.
constexpr std::pair<std::string_view, char32_t> otherNames[] = {
    // Special: markup, Latin Extended, spacing modifiers, punctuation, currency.
    { "quot", 0x22 }, { "amp", 0x26 }, { "apos", 0x27 }, { "lt", 0x3C }, { "gt", 0x3E }, { "OElig", 0x152 },
    { "oelig", 0x153 }, { "Scaron", 0x160 }, { "scaron", 0x161 }, { "Yuml", 0x178 }, { "circ", 0x2C6 },
    { "tilde", 0x2DC }, { "ensp", 0x2002 }, { "emsp", 0x2003 }, { "thinsp", 0x2009 }, { "zwnj", 0x200C },
    { "zwj", 0x200D }, { "lrm", 0x200E }, { "rlm", 0x200F }, { "ndash", 0x2013 }, { "mdash", 0x2014 },
    { "lsquo", 0x2018 }, { "rsquo", 0x2019 }, { "sbquo", 0x201A }, { "ldquo", 0x201C }, { "rdquo", 0x201D },
    { "bdquo", 0x201E }, { "dagger", 0x2020 }, { "Dagger", 0x2021 }, { "permil", 0x2030 }, { "lsaquo", 0x2039 },
    { "rsaquo", 0x203A }, { "euro", 0x20AC },
    // Symbols: Latin f, Greek.
    { "fnof", 0x192 }, { "Alpha", 0x391 }, { "Beta", 0x392 }, { "Gamma", 0x393 }, { "Delta", 0x394 },
    { "Epsilon", 0x395 }, { "Zeta", 0x396 }, { "Eta", 0x397 }, { "Theta", 0x398 }, { "Iota", 0x399 },
    { "Kappa", 0x39A }, { "Lambda", 0x39B }, { "Mu", 0x39C }, { "Nu", 0x39D }, { "Xi", 0x39E }, { "Omicron", 0x39F },
    { "Pi", 0x3A0 }, { "Rho", 0x3A1 }, { "Sigma", 0x3A3 }, { "Tau", 0x3A4 }, { "Upsilon", 0x3A5 }, { "Phi", 0x3A6 },
    { "Chi", 0x3A7 }, { "Psi", 0x3A8 }, { "Omega", 0x3A9 }, { "alpha", 0x3B1 }, { "beta", 0x3B2 }, { "gamma", 0x3B3 },
    { "delta", 0x3B4 }, { "epsilon", 0x3B5 }, { "zeta", 0x3B6 }, { "eta", 0x3B7 }, { "theta", 0x3B8 },
    { "iota", 0x3B9 }, { "kappa", 0x3BA }, { "lambda", 0x3BB }, { "mu", 0x3BC }, { "nu", 0x3BD }, { "xi", 0x3BE },
    { "omicron", 0x3BF }, { "pi", 0x3C0 }, { "rho", 0x3C1 }, { "sigmaf", 0x3C2 }, { "sigma", 0x3C3 }, { "tau", 0x3C4 },
    { "upsilon", 0x3C5 }, { "phi", 0x3C6 }, { "chi", 0x3C7 }, { "psi", 0x3C8 }, { "omega", 0x3C9 },
    { "thetasym", 0x3D1 }, { "upsih", 0x3D2 }, { "piv", 0x3D6 },
    // General punctuation, letter-like symbols, arrows.
    { "bull", 0x2022 }, { "hellip", 0x2026 }, { "prime", 0x2032 }, { "Prime", 0x2033 }, { "oline", 0x203E },
    { "frasl", 0x2044 }, { "weierp", 0x2118 }, { "image", 0x2111 }, { "real", 0x211C }, { "trade", 0x2122 },
    { "alefsym", 0x2135 }, { "larr", 0x2190 }, { "uarr", 0x2191 }, { "rarr", 0x2192 }, { "darr", 0x2193 },
    { "harr", 0x2194 }, { "crarr", 0x21B5 }, { "lArr", 0x21D0 }, { "uArr", 0x21D1 }, { "rArr", 0x21D2 },
    { "dArr", 0x21D3 }, { "hArr", 0x21D4 },
    // Mathematical operators, technical, geometric shapes, card suits.
    { "forall", 0x2200 }, { "part", 0x2202 }, { "exist", 0x2203 }, { "empty", 0x2205 }, { "nabla", 0x2207 },
    { "isin", 0x2208 }, { "notin", 0x2209 }, { "ni", 0x220B }, { "prod", 0x220F }, { "sum", 0x2211 },
    { "minus", 0x2212 }, { "lowast", 0x2217 }, { "radic", 0x221A }, { "prop", 0x221D }, { "infin", 0x221E },
    { "ang", 0x2220 }, { "and", 0x2227 }, { "or", 0x2228 }, { "cap", 0x2229 }, { "cup", 0x222A }, { "int", 0x222B },
    { "there4", 0x2234 }, { "sim", 0x223C }, { "cong", 0x2245 }, { "asymp", 0x2248 }, { "ne", 0x2260 },
    { "equiv", 0x2261 }, { "le", 0x2264 }, { "ge", 0x2265 }, { "sub", 0x2282 }, { "sup", 0x2283 }, { "nsub", 0x2284 },
    { "sube", 0x2286 }, { "supe", 0x2287 }, { "oplus", 0x2295 }, { "otimes", 0x2297 }, { "perp", 0x22A5 },
    { "sdot", 0x22C5 }, { "lceil", 0x2308 }, { "rceil", 0x2309 }, { "lfloor", 0x230A }, { "rfloor", 0x230B },
    { "lang", 0x27E8 }, { "rang", 0x27E9 }, { "loz", 0x25CA }, { "spades", 0x2660 }, { "clubs", 0x2663 },
    { "hearts", 0x2665 }, { "diams", 0x2666 },
};

// 0x80 to 0x9F in windows-1252; the undefined five keep their number.
constexpr char16_t windows1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

// The lookup is exact and case-sensitive: "Yuml" gives U+0178 while "yuml" gives U+00FF. A name in
// neither set gives no value.
std::optional<char32_t> namedCharacter(std::string_view name)
{
    // Built once, on the first call. C++ runs a function-local static's initializer once even when
    // callers race. The keys view the constexpr arrays, which live for the whole program, so they
    // never outlive their text.
    static const std::unordered_map<std::string_view, char32_t> characters = [] {
        std::unordered_map<std::string_view, char32_t> table;
        // Reserved for the 96 Latin-1 names plus every other name, so filling the table never
        // rehashes it.
        table.reserve(std::size(latin1Names) + std::size(otherNames));
        // Each Latin-1 name stands at its offset from U+00A0: index 0 ("nbsp") gives 0xA0, index 9
        // ("copy") gives 0xA9, and index 95 ("yuml") gives 0xFF.
        for (char32_t index = 0; index < std::size(latin1Names); ++index)
            table.emplace(latin1Names[index], 0xA0 + index);
        // emplace keeps a key's first value, so a name repeated here would not replace its Latin-1
        // entry. Names that differ only in case, such as "THORN" and "thorn", are separate keys.
        for (const auto& [entity, character] : otherNames)
            table.emplace(entity, character);
        return table;
    }();
    // The iterator is scoped to the if, so a missed lookup falls through to nullopt.
    if (auto found = characters.find(name); found != characters.end())
        return found->second;
    return std::nullopt;
}

// Only 0x80 to 0x9F read the table. Any other code comes back as it is, since windows-1252 agrees
// with Latin-1, and so with Unicode, outside that range.
char32_t windows1252Character(char32_t code)
{
    // The bounds keep the index in 0 to 31 for the 32-entry table: 0x80 reads entry 0 and 0x9F
    // reads entry 31. 0xA0 itself is excluded and returned as it is.
    return code >= 0x80 && code < 0xA0 ? windows1252High[code - 0x80] : code;
}

} // namespace companion
