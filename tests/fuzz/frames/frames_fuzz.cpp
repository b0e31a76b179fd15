// The service's frame decoder fed arbitrary bytes. Decoding must never crash, leak, overflow
// or take memory out of proportion to the input; and a decoded value must encode to a
// canonical form that decodes back to the same value and the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/online/service/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    svc::DecodeResult first = svc::Decode(bytes);
    if (!first.value) {
        if (first.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    std::string encoded = svc::Encode(*first.value);
    svc::DecodeResult second = svc::Decode(encoded);
    if (!second.value) std::abort();
    // NaN floats are the one value that does not compare equal to itself; their bytes must
    // still match.
    std::string again = svc::Encode(*second.value);
    if (again != encoded) std::abort();
    return 0;
}
