// FailureText: the failure's text from the one list, the detail put in its place.
#include "platform/core/backend_failure.h"

#include <cstddef>
#include <iterator>

namespace platform {

namespace {

constexpr const char* kFailureTexts[] = {
#define OSTRIVAN_FAILURE_TEXT(name, text) text,
    OSTRIVAN_BACKEND_FAILURES(OSTRIVAN_FAILURE_TEXT)
#undef OSTRIVAN_FAILURE_TEXT
};

}  // namespace

std::string FailureText(BackendFailure failure, std::string_view detail) {
    const auto index = static_cast<std::size_t>(failure);
    std::string text = index < std::size(kFailureTexts) ? kFailureTexts[index] : "the display failed";
    const std::size_t at = text.find("{}");
    if (at != std::string::npos) {
        text.replace(at, 2, detail);
    }
    return text;
}

}  // namespace platform
