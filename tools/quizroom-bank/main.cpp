// quizroom-bank: builds, checks and dumps the game's question bank.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "i18n/messages.h"
#include "questions/tool/bank_tool.h"
#include "questions/tool/charset_output.h"

int main(int argc, char** argv) {
    qr::startMessages(argc > 0 ? argv[0] : "");
    // Messages are made in UTF-8 and leave in the locale's character set.
    qr::messagesInUtf8();
    const std::string charset = qr::localeCharset();
    qr::CharsetOutput outBytes(*std::cout.rdbuf(), charset);
    qr::CharsetOutput errBytes(*std::cerr.rdbuf(), charset);
    std::ostream out(&outBytes);
    std::ostream err(&errBytes);
    err.setf(std::ios::unitbuf);
    // A dump is a source, UTF-8 into a file or a pipe; on a terminal it is
    // read, in the terminal's own set.
    std::ostream& source = ::isatty(STDOUT_FILENO) == 1 ? out : std::cout;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = qr::runBankTool(arguments, out, err, {&source, nullptr});
    out.flush();
    return status;
}
