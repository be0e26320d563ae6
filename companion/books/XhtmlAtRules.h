#pragma once

// Which conditional blocks of a chapter's style sheet the reader reads the rules of: the
// media queries a reading screen matches and the feature tests of properties it honours.

#include <string_view>

namespace companion {

// What the sheet reader does with the block of an at-rule whose prelude (from its '@' to its
// '{') is given: read the rules inside it in place, or pass over it whole.
enum class CssAtRuleBlock { Read, PassOver };
CssAtRuleBlock cssAtRuleBlock(std::string_view prelude);

// A comma-separated media query list (what follows "@media").
bool cssMediaMatches(std::string_view queries);
// A feature test (what follows "@supports").
bool cssSupports(std::string_view condition);

} // namespace companion
