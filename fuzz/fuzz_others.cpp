// Any bytes as OTRAS: the reading never crashes, gives only forms a player
// can type, at most eight a record of the bank, and what it gives is written
// back and read again the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "questions/format/others.h"
#include "questions/format/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const qr::OthersFile file = qr::parseOthers(bytes);
    for (const auto& [record, forms] : file.forms) {
        if (record < 1 || record > qr::kBankCapacity || forms.empty() ||
            forms.size() > qr::kMostOtherForms) {
            std::abort();
        }
        for (const std::string& form : forms) {
            if (!qr::isTypeable(form)) {
                std::abort();
            }
        }
    }
    const qr::OthersFile again = qr::parseOthers(qr::othersText(file.forms));
    if (again.forms != file.forms || !again.badLines.empty()) {
        std::abort();
    }
    return 0;
}
