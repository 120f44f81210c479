#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/backend_failure.h"

namespace platform {
namespace {

// Every failure reads as itself: no two share a text (a copied line in the table would make two
// failures look alike in a bug report), and the detail lands where the text has room for it.
TEST(BackendFailure, EachFailureHasItsOwnTextAndItsDetail) {
    const BackendFailure all[] = {
#define EVERY_FAILURE(name, text) BackendFailure::name,
        OSTRIVAN_BACKEND_FAILURES(EVERY_FAILURE)
#undef EVERY_FAILURE
    };
    std::set<std::string> seen;
    for (const BackendFailure failure : all) {
        const std::string text = FailureText(failure, "DETAIL");
        EXPECT_EQ(text.find("{}"), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(FailureText(failure)).second) << "repeated: " << text;
    }
    const struct {
        BackendFailure failure;
        const char* detail;
        const char* text;
    } cases[] = {
        {BackendFailure::XServerGone, "ignored", "the X server went away"},
        {BackendFailure::NoModeOfSize, "1024x768", "the display has no 1024x768 mode"},
        {BackendFailure::ModeSwitchRefused, "no such mode", "cannot switch the display to the output's mode: no such mode"},
        {BackendFailure::NoRealVideoDriver, "dummy", "no display: SDL chose the 'dummy' video driver"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureText(c.failure, c.detail), c.text);
    }
}

}  // namespace
}  // namespace platform
