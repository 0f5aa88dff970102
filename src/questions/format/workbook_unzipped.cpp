// Where no unzipper is built in (the page, for now), a workbook is named
// for what it is and the one way to use it told.
#include "i18n/messages.h"
#include "questions/format/workbook.h"

namespace qr {

WorkbookSheet readWorkbook(std::string_view bytes, std::string_view) {
    if (containerOf(bytes) == Container::ole) {
        return {{}, {}, oleFailure(bytes)};
    }
    return {{},
            {},
            tr("is a zip file, which cannot be read here: save the sheet as CSV (File > Save As) "
               "and open that")};
}

}  // namespace qr
