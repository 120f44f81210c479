// Reference counting as COM objects do it, for the software Direct3D objects.
#pragma once

#include "platform/win32_types.h"

namespace platform {

// Made with one reference; the Release that takes the last deletes the object. A Release with no
// reference left does nothing, so a caller's extra Release cannot free the object twice.
template <typename Interface>
class ComCounted : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }

    ULONG Release() override {
        if (refs_ == 0) {
            return 0;
        }
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    ULONG refs_ = 1;
};

}  // namespace platform
