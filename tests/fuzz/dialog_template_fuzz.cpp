// The dialog template reader on arbitrary bytes: a template is either refused
// or read whole from inside the bytes given, never past their end.
#include <cstddef>
#include <cstdint>

#include "platform/dialog/dialog_template.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

// Every string read is made of at least its terminator's two bytes, so no string can be longer
// than the input; anything longer was read from outside it.
std::size_t Length(const platform::dialog::NameOrOrdinal& name) { return name.name.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::Require;
    using platform::dialog::DialogTemplate;
    DialogTemplate parsed;
    if (!platform::dialog::ParseDialogTemplate(data, size, &parsed)) {
        return 0;
    }
    Require(parsed.title.size() <= size / 2);
    Require(parsed.typeface.size() <= size / 2);
    Require(Length(parsed.menu) <= size / 2 && Length(parsed.windowClass) <= size / 2);
    // Each item takes at least its fixed fields (24 bytes), so the count is bounded by the size.
    Require(parsed.items.size() <= size / 24);
    std::size_t itemBytes = 0;
    for (const auto& item : parsed.items) {
        Require(Length(item.windowClass) <= size / 2 && Length(item.title) <= size / 2);
        itemBytes += item.creationData.size();
    }
    Require(itemBytes <= size);
    // The same bytes read twice give the same template.
    DialogTemplate again;
    Require(platform::dialog::ParseDialogTemplate(data, size, &again));
    Require(again.items.size() == parsed.items.size() && again.title == parsed.title);
    return 0;
}
