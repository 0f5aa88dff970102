#include "questions/tool/report.h"

#include <map>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The quotes a message puts around a text it cites: the English ones and
// the Spanish ones.
struct Quotes {
    std::string_view open;
    std::string_view close;
};
constexpr Quotes kQuotes[] = {{"\"", "\""}, {"«", "»"}};

}  // namespace

std::string messageKind(std::string_view message) {
    std::string kind;
    for (std::size_t at = 0; at < message.size();) {
        if (isDigit(message[at])) {
            kind += '#';
            while (at < message.size() && isDigit(message[at])) {
                ++at;
            }
            continue;
        }
        if (message.substr(at, 2) == "\\x" && at + 3 < message.size() &&
            isHexDigit(message[at + 2]) && isHexDigit(message[at + 3])) {
            kind += '#';
            at += 4;
            continue;
        }
        bool quoted = false;
        for (const Quotes& q : kQuotes) {
            if (message.substr(at, q.open.size()) != q.open) {
                continue;
            }
            const std::size_t close = message.find(q.close, at + q.open.size());
            if (close != std::string_view::npos) {
                kind += q.open;
                kind += q.close;
                at = close + q.close.size();
                quoted = true;
            }
            break;
        }
        if (!quoted) {
            kind += message[at++];
        }
    }
    return kind;
}

void Report::add(std::string line, std::string kind) {
    if (kind.empty()) {
        kind = messageKind(line);
    }
    lines_.push_back({std::move(line), std::move(kind)});
}

void Report::tell() {
    std::map<std::string, std::size_t> ofKind;
    for (const Line& line : lines_) {
        ++ofKind[line.kind];
    }
    std::map<std::string, std::size_t> toldOfKind;
    std::size_t told = 0;
    std::size_t untold = 0;  // past the limit of all kinds
    const std::string name = shownUtf8(name_);
    for (const Line& line : lines_) {
        std::size_t& shown = toldOfKind[line.kind];
        if (shown == kMostOfAKind) {
            continue;  // counted where the last of its kind was told
        }
        if (told == kMostTold) {
            ++untold;
            continue;
        }
        err_ << line.text << "\n";
        ++told;
        if (++shown == kMostOfAKind && ofKind[line.kind] > kMostOfAKind) {
            const std::size_t more = ofKind[line.kind] - kMostOfAKind;
            err_ << name << ": "
                 << fill(trn("and %1$s more message like this", "and %1$s more messages like this",
                             more),
                         more)
                 << "\n";
        }
    }
    if (untold > 0) {
        err_ << name << ": "
             << fill(trn("and %1$s more message", "and %1$s more messages", untold), untold)
             << "\n";
    }
    lines_.clear();
}

}  // namespace qr
