// Reading a fuzz input as a stream of little-endian fields. Past the end every
// field reads as zero, so each input, however short, describes a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take() {
        unsigned char bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && offset_ < size_; ++i) {
            bytes[i] = data_[offset_++];
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A value in [low, high], from the next four bytes.
    std::int64_t TakeInRange(std::int64_t low, std::int64_t high) {
        const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(Take<std::uint32_t>() % span);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace fuzz
