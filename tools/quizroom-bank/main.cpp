// quizroom-bank: builds, checks and dumps the game's question bank.

#include <iostream>
#include <string>
#include <vector>

#include "i18n/messages.h"
#include "questions/tool/bank_tool.h"

int main(int argc, char** argv) {
    qr::startMessages(argc > 0 ? argv[0] : "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return qr::runBankTool(arguments, std::cout, std::cerr);
}
