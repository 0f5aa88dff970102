// A workbook in the page: the page's script unzips it with the browser's own
// DecompressionStream into kPageParts before the tool runs (an unzipper is
// asynchronous there, the tool is not), each part cut one byte past its
// bound; the XML is then read by the same code as in the tool.
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "i18n/messages.h"
#include "questions/format/workbook.h"

namespace qr {
namespace {

constexpr const char* kPageParts = "/workbook-parts";

class PageParts : public WorkbookParts {
  public:
    Part part(std::string_view name) override {
        Part part;
        if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
            return part;  // never outside the parts
        }
        const std::string path = std::string(kPageParts) + "/" + std::string(name);
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return part;
        }
        part.found = true;
        if (static_cast<std::size_t>(status.st_size) > kLargestPart) {
            part.failure =
                fill(tr("unpacks to more than %1$s MB: is it the right file?"), kLargestPart >> 20);
            return part;
        }
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                                   std::fclose);
        part.bytes.resize(static_cast<std::size_t>(status.st_size));
        if (!file ||
            std::fread(part.bytes.data(), 1, part.bytes.size(), file.get()) != part.bytes.size()) {
            part.bytes.clear();
            part.failure = tr("cannot be read: out of memory");
        }
        return part;
    }
};

}  // namespace

WorkbookSheet readWorkbook(std::string_view bytes, std::string_view sheetName) {
    if (containerOf(bytes) == Container::ole) {
        return {{}, {}, oleFailure(bytes)};
    }
    struct stat status {};
    if (::stat(kPageParts, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {{},
                {},
                tr("is a zip file, which cannot be read here: save the sheet as CSV (File > Save "
                   "As) and open that")};
    }
    // Where the page's unzipping found no zip directory, it says why.
    PageParts parts;
    if (Part damaged = parts.part(".damaged"); damaged.found) {
        return {{},
                {},
                fill(tr("is damaged (%1$s): save it again from the spreadsheet"),
                     damaged.bytes.substr(0, 80))};
    }
    return readWorkbookParts(parts, sheetName);
}

}  // namespace qr
