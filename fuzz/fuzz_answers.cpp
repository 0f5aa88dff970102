// Any stored field and typed answer: normalising and judging never crash,
// and the verdict keeps the properties the count guarantees.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "play/judging/evaluate.h"
#include "questions/format/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\0');
    const std::string stored = qr::normalizeText(all.substr(0, split));
    const std::string_view typed =
        split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
    // Normalising twice changes nothing more.
    if (qr::normalizeText(stored) != stored) {
        std::abort();
    }
    const qr::Verdict verdict = qr::evaluateAnswer(stored, typed);
    if ((verdict == qr::Verdict::correct) != (stored == typed)) {
        std::abort();
    }
    if (verdict == qr::Verdict::close && (stored.size() < 4 || typed.size() < 4)) {
        std::abort();
    }
    return 0;
}
