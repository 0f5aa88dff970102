// quizroom-bank: builds, checks and dumps the game's question bank.

#include <iostream>
#include <string>
#include <vector>

#include "questions/tool/bank_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return qr::runBankTool(arguments, std::cout, std::cerr);
}
