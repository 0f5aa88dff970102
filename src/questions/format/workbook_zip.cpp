// A workbook's parts unzipped by libzip, from the file's bytes in memory.
// A part is read up to one byte past its bound, whatever its header says,
// so that a zip bomb stops there; the parts of one file share a bound too.
#include <zip.h>

#include <algorithm>
#include <memory>

#include "i18n/messages.h"
#include "questions/format/workbook.h"

namespace qr {
namespace {

// All the parts one reading may unpack: a sheet, its shared texts, the
// workbook's index and a few small parts.
constexpr std::size_t kLargestUnpacked = 3 * kLargestPart;

std::string tooLarge() {
    return fill(tr("unpacks to more than %1$s MB: is it the right file?"), kLargestPart >> 20);
}

class ZipParts : public WorkbookParts {
  public:
    explicit ZipParts(zip_t* archive) : archive_(archive) {}

    Part part(std::string_view name) override {
        Part part;
        const zip_int64_t index = zip_name_locate(archive_, std::string(name).c_str(), 0);
        if (index < 0) {
            return part;
        }
        part.found = true;
        using File = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;
        const File file(zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
        if (!file) {
            part.failure = failure(zip_get_error(archive_));
            return part;
        }
        const std::size_t limit = std::min(kLargestPart, kLargestUnpacked - unpacked_);
        char chunk[1 << 16];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
            if (got < 0) {
                part.failure = failure(zip_file_get_error(file.get()));
                return part;
            }
            if (got == 0) {
                break;
            }
            part.bytes.append(chunk, static_cast<std::size_t>(got));
            if (part.bytes.size() > limit) {
                part.failure = tooLarge();
                part.bytes.clear();
                return part;
            }
        }
        unpacked_ += part.bytes.size();
        return part;
    }

  private:
    static std::string failure(zip_error_t* error) {
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
            return tr("is protected by a password: save it again without one");
        }
        return fill(tr("is damaged (%1$s): save it again from the spreadsheet"),
                    zip_error_strerror(error));
    }

    zip_t* archive_;
    std::size_t unpacked_ = 0;
};

}  // namespace

WorkbookSheet readWorkbook(std::string_view bytes, std::string_view sheetName) {
    const Container container = containerOf(bytes);
    if (container == Container::ole) {
        return {{}, {}, oleFailure(bytes)};
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::string why = fill(tr("is damaged (%1$s): save it again from the spreadsheet"),
                               zip_error_strerror(&error));
        zip_error_fini(&error);
        if (source != nullptr) {
            zip_source_free(source);
        }
        return {{}, {}, std::move(why)};
    }
    zip_error_fini(&error);
    const std::unique_ptr<zip_t, void (*)(zip_t*)> open(archive, zip_discard);
    ZipParts parts(archive);
    return readWorkbookParts(parts, sheetName);
}

}  // namespace qr
