/*
 * Turns the screen check's unallowed findings into a gtest assertion result. It passes when none
 * remain and otherwise fails with a message built from the screen and its findings.
 */
#include "platform/testing/ScreenCheckAssertion.h"

namespace uitest {

::testing::AssertionResult screenPasses(const ui::View& root, const CheckedScreen& screen,
    const ScreenCheckAllowList& allowList, const ui::ViewController* presenter)
{
    auto findings = unallowedFindings(root, screen, allowList, presenter);
    if (findings.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // The message reads as the screen's name, its state facts in brackets when it has any, the
    // finding count, and then one indented line for each finding.
    failure << screen.name;
    if (!screen.state.empty()) {
        failure << " (state:";
        for (const auto& fact : screen.state)
            failure << " " << fact;
        failure << ")";
    }
    failure << ": " << findings.size() << " finding(s)";
    for (const auto& finding : findings)
        failure << "\n  " << finding.description();
    return failure;
}

} // namespace uitest
