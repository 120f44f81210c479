// The virtual display's settings on arbitrary variable values: the input is split
// at NUL bytes into the values of the variables, in the order below. Settings are
// either read whole and sound, or refused with a message that stays one short
// line when printed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/virtual/settings.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

const char* const kVariables[] = {
    "OSTRIVAN_VIRTUAL_MODES", "OSTRIVAN_VIRTUAL_DESKTOP", "OSTRIVAN_VIRTUAL_CLOCK",  "OSTRIVAN_VIRTUAL_FRAMES",
    "OSTRIVAN_CAPTURE_FRAMES", "OSTRIVAN_VIRTUAL_FAIL",   "OSTRIVAN_SCRIPT",         "OSTRIVAN_CAPTURE",
};
constexpr std::size_t kVariableCount = sizeof(kVariables) / sizeof(kVariables[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::Require;
    using fuzz::RequirePrintable;
    namespace vd = platform::virtual_display;
    // A variable past the last NUL-separated value is unset.
    std::vector<std::string> values;
    std::string current;
    for (std::size_t i = 0; i < size && values.size() < kVariableCount; ++i) {
        if (data[i] == 0) {
            values.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (values.size() < kVariableCount && !current.empty()) {
        values.push_back(current);
    }
    auto lookup = [&values](const char* name) -> const char* {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::string(name) == kVariables[i]) {
                return values[i].c_str();
            }
        }
        return nullptr;
    };

    vd::Settings settings;
    std::string error;
    if (!vd::ReadSettings(lookup, &settings, &error)) {
        Require(!error.empty());
        RequirePrintable(error);
        return 0;
    }
    for (const platform::DisplayMode& mode : settings.modes) {
        Require(mode.width > 0 && mode.height > 0);
    }
    Require(settings.desktop.width > 0 && settings.desktop.height > 0);
    Require(settings.frameLimit > 0 && settings.frameLimit <= vd::kMaxFrameNumber);
    for (const auto& [first, last] : settings.captureFrames.ranges) {
        Require(first <= last && last <= vd::kMaxFrameNumber);
        Require(settings.captureFrames.Contains(first) && settings.captureFrames.Contains(last));
    }
    for (const vd::FailureRule& rule : settings.failures) {
        bool known = false;
        for (const std::string& name : vd::FailureNames()) {
            known = known || name == rule.name;
        }
        Require(known && rule.callIndex <= vd::kMaxCallIndex);
    }
    return 0;
}
