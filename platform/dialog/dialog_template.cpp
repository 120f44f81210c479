/*
 * Parses an extended dialog template (header with version 1 and signature 0xFFFF, dialog fields,
 * an optional font block, then count items) into a DialogTemplate. A bounds-checked Reader walks
 * the bytes once from the start, and any read past the end makes the whole parse return false.
 * ParseItem runs once per item, each aligned to a four-byte boundary first.
 */
#include "platform/dialog/dialog_template.h"

#include "platform/core/resource_data.h"
#include "platform/user32.h"

namespace platform::dialog {

namespace {

// A cursor over the template bytes that refuses to move past the end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // A number of sizeof(T) bytes, least significant first (T: at most four bytes).
    template <typename T>
    bool Read(T* value) {
        // pos_ never exceeds size_, so this subtraction cannot wrap; a short read leaves pos_
        // unchanged.
        if (size_ - pos_ < sizeof(T)) {
            return false;
        }
        *value = static_cast<T>(resources::ReadLittleEndian(data_ + pos_, sizeof(T)));
        pos_ += sizeof(T);
        return true;
    }
    bool Bytes(std::size_t count, std::vector<std::uint8_t>* out) {
        if (size_ - pos_ < count) {
            return false;
        }
        out->assign(data_ + pos_, data_ + pos_ + count);
        pos_ += count;
        return true;
    }
    // A NUL-terminated UTF-16 string, narrowed to single bytes.
    bool String(std::string* out) {
        out->clear();
        for (;;) {
            std::uint16_t unit;
            if (!Read(&unit)) {
                return false;
            }
            if (unit == 0) {
                return true;
            }
            // Any code unit above 0xFF, including each half of a surrogate pair, becomes '?'.
            out->push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
        }
    }
    // 0x0000: empty; 0xFFFF: an ordinal follows; anything else starts a string.
    bool NameOrOrd(NameOrOrdinal* out) {
        *out = NameOrOrdinal{};
        if (size_ - pos_ < 2) {
            return false;
        }
        // Peeks without advancing: a leading 0x0000 is left for String, which reads it as an empty
        // name.
        const std::uint16_t first = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        if (first == 0xFFFF) {
            pos_ += 2;
            out->isOrdinal = true;
            return Read(&out->ordinal);
        }
        return String(&out->name);
    }
    // Items start on a DWORD boundary, counted from the start of the template.
    bool AlignDword() {
        // Rounds up to a multiple of four, e.g. 13 becomes 16 and 16 stays 16; padding that would
        // run past the end fails.
        const std::size_t aligned = (pos_ + 3) & ~static_cast<std::size_t>(3);
        if (aligned > size_) {
            return false;
        }
        pos_ = aligned;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

bool ParseItem(Reader& r, DialogItemTemplate* item) {
    std::uint32_t id;
    std::uint16_t extraCount;
    if (!r.AlignDword() || !r.Read(&item->helpId) || !r.Read(&item->exStyle) || !r.Read(&item->style) ||
        !r.Read(&item->x) || !r.Read(&item->y) || !r.Read(&item->cx) || !r.Read(&item->cy) || !r.Read(&id) ||
        !r.NameOrOrd(&item->windowClass) || !r.NameOrOrd(&item->title) || !r.Read(&extraCount)) {
        return false;
    }
    // The id is read as four unsigned bytes and reinterpreted as signed, so 0xFFFFFFFF becomes -1.
    item->id = static_cast<std::int32_t>(id);
    // extraCount bytes of creation data follow the title; a count of zero gives an empty vector.
    return r.Bytes(extraCount, &item->creationData);
}

}  // namespace

bool ParseDialogTemplate(const std::uint8_t* data, std::size_t size, DialogTemplate* out) {
    if (data == nullptr || out == nullptr) {
        return false;
    }
    Reader r(data, size);
    std::uint16_t version, signature, count;
    if (!r.Read(&version) || !r.Read(&signature) || version != 1 || signature != 0xFFFF) {
        return false;
    }
    DialogTemplate& t = *out;
    // *out is reset only after the header checks pass; a later failure leaves it partly filled.
    t = DialogTemplate{};
    if (!r.Read(&t.helpId) || !r.Read(&t.exStyle) || !r.Read(&t.style) || !r.Read(&count) || !r.Read(&t.x) ||
        !r.Read(&t.y) || !r.Read(&t.cx) || !r.Read(&t.cy) || !r.NameOrOrd(&t.menu) ||
        !r.NameOrOrd(&t.windowClass) || !r.String(&t.title)) {
        return false;
    }
    // The font block is read only when the style has DS_SETFONT; otherwise the items follow the
    // title directly.
    if ((t.style & DS_SETFONT) != 0) {
        t.hasFont = true;
        if (!r.Read(&t.pointSize) || !r.Read(&t.weight) || !r.Read(&t.italic) || !r.Read(&t.charset) ||
            !r.String(&t.typeface)) {
            return false;
        }
    }
    // Items are sized up front from the header's count, so a failure partway leaves the later
    // items default-constructed.
    t.items.resize(count);
    for (DialogItemTemplate& item : t.items) {
        if (!ParseItem(r, &item)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform::dialog
