#include "screen/typed_keys.h"

#include "screen/charset/cp437.h"
#include "screen/console.h"

namespace qr {

int smallFormOf(char32_t character) {
    switch (character) {
        case U'\u00C1':  // A acute
            return 160;
        case U'\u00CD':  // I acute
            return 161;
        case U'\u00D3':  // O acute
            return 162;
        case U'\u00DA':  // U acute
            return 163;
        default:
            return -1;
    }
}

int TypedKeys::keyByte(char32_t c) const {
    if (c == U'\r' || c == U'\n') {
        return kKeyEnter;
    }
    if (c == static_cast<char32_t>(eraseByte_)) {
        return kKeyBackspace;
    }
    if (c == kKeyBackspace || c == kKeyCtrlBackspace) {
        return kKeyCtrlBackspace;  // the other erase byte
    }
    if (c < 128) {
        return static_cast<int>(c);  // 0, Ctrl+Space, has no one-character form
    }
    const int code = unicodeToCp437(c);
    return code >= 0 ? code : smallFormOf(c);
}

std::string TypedKeys::keyFor(char32_t character) const {
    const int code = keyByte(character);
    if (code <= 0) {
        return {};
    }
    return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace qr
