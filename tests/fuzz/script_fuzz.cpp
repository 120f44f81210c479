// The headless input script's parser on arbitrary text: a script is either read
// whole, every number within its bounds, or refused with one message that names
// its line and that stays one short line when printed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/virtual/script.h"
#include "platform/virtual/settings.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::Require;
    using fuzz::RequirePrintable;
    namespace vd = platform::virtual_display;
    const std::string text(reinterpret_cast<const char*>(data), size);
    vd::Script script;
    std::string error;
    if (!vd::ParseScript(text, &script, &error)) {
        Require(error.rfind("OSTRIVAN_SCRIPT line ", 0) == 0);
        RequirePrintable(error);
        return 0;
    }
    Require(error.empty());
    // Every event comes from a line of its own, of a few bytes at least.
    Require(script.dialog.size() + script.output.size() <= size / 2 + 1);
    for (const vd::OutputAction& action : script.output) {
        Require(action.frame <= vd::kMaxFrameNumber);
        Require(action.waitMs <= vd::kMaxDurationMs && action.stallMs <= vd::kMaxDurationMs);
        Require(action.button == 0 || action.button == 1);
    }
    return 0;
}
