/*
 * Keeps the state of one room and turns it into short JSON messages for the phones. Server threads
 * report connections and requests, the game reports turns, questions and verdicts, and what they
 * cause to be said is queued until a sender collects it. Keys go the other way: they pass only
 * from the phone whose player has the entry open, and wait until the game takes them. One mutex,
 * which is not recursive, guards it all, so the private helpers run with it held and must not call
 * a public method. The last turn message and question are kept for phones that come late.
 */
#include "room/room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screen/charset/cp437.h"
#include "screen/console.h"
#include "screen/typed_keys.h"

namespace qr {

namespace {

// Names come padded to ten characters; the phone shows them bare.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Gives one name and value pair, without a comma. The value goes in as it is, so it must already
// be finished JSON: a text has to come quoted and escaped, as jsonString leaves it.
std::string field(const char* name, const std::string& jsonValue) {
    std::string out = "\"";
    out += name;
    out += "\":";
    out += jsonValue;
    return out;
}

std::string number(int value) {
    return std::to_string(value);
}

// A phone's keyboard has its own Ñ and accented vowels, whatever the
// computer's keyboard is: they type what the PC types them with, "[" for Ñ
// and the plain vowel.
std::string phoneLetter(const std::string& key) {
    if (key.size() != 1) {
        return key;
    }
    // Where char is signed, code 164 would be read as -92 without the cast and match no case.
    switch (static_cast<unsigned char>(key[0])) {
        case 164:  // ñ
        case 165:  // Ñ
            return "[";
        case 160:  // á
            return "A";
        case 130:  // é
        case 144:  // É
            return "E";
        case 161:  // í
            return "I";
        case 162:  // ó
            return "O";
        case 163:  // ú
        case 129:  // ü
        case 154:  // Ü
            return "U";
        default:
            return key;
    }
}

// The key the console gives for what a phone typed: a typed character as
// the terminal gives it (a page's Backspace is 8), Enter and Backspace.
std::string keyFor(const PhoneMessage& message) {
    switch (message.key) {
        case PhoneKey::kEnter:
            return std::string(1, static_cast<char>(kKeyEnter));
        case PhoneKey::kBackspace:
            return std::string(1, static_cast<char>(kKeyBackspace));
        case PhoneKey::kCharacter:
            break;
    }
    // A new TypedKeys for each character, so nothing half-typed carries over from one message, or
    // one phone, to the next.
    return phoneLetter(TypedKeys(kKeyBackspace).keyFor(message.character));
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // The escape takes six characters and the closing null, 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

Room::Room(std::string code, std::function<void()> wake)
    : wake_(std::move(wake)), guard_(std::move(code)) {}

std::string Room::address() const {
    const std::lock_guard lock(mutex_);
    return address_;
}

void Room::setAddress(std::string address) {
    const std::lock_guard lock(mutex_);
    address_ = std::move(address);
}

std::string Room::code() const {
    const std::lock_guard lock(mutex_);
    return guard_.code();
}

int Room::phonesJoined() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(phones_.begin(), phones_.end(),
                                          [](const auto& p) { return p.second.joined; }));
}

// News from before the change is dropped, whether the screen opens or closes, so takeNews reports
// only what happened while it was shown.
void Room::setJoinScreenShown(bool shown) {
    const std::lock_guard lock(mutex_);
    joinScreenShown_ = shown;
    news_ = false;
}

// Has to be the caller's last step, since other threads may change the room once the lock is gone.
// wake_ can be read without it because only the constructor sets it.
void Room::wakeGame(Lock& lock) {
    lock.unlock();
    if (wake_) {
        wake_();
    }
}

// Needs the lock held. A full queue loses its oldest message, whichever phone that was for, so a
// stalled sender cannot make it grow past kMostOutgoing.
void Room::post(std::uint64_t phone, std::string text) {
    if (outgoing_.size() >= kMostOutgoing) {
        outgoing_.pop_front();
    }
    outgoing_.push_back({phone, std::move(text)});
    outgoingReady_.notify_one();
}

void Room::postToJoined(const std::string& text) {
    for (const auto& [phone, state] : phones_) {
        if (state.joined) {
            post(phone, text);
        }
    }
}

// Whether a player is free is worked out from phones_ each time, not stored. With two players and
// the first taken, the list is [false,true]. The closing brackets are added to copies in the last
// loop, so both lists can serve the next phone.
void Room::postPlayers() {
    std::string names = "[";
    std::string free = "[";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const int player = static_cast<int>(i) + 1;
        const bool taken = std::any_of(phones_.begin(), phones_.end(), [player](const auto& p) {
            return p.second.player == player;
        });
        if (i > 0) {
            names += ',';
        }
        names += jsonString(names_[i]);
        free += std::string(i > 0 ? "," : "") + (taken ? "false" : "true");
    }
    for (const auto& [phone, state] : phones_) {
        if (state.joined) {
            post(phone, std::string("{") + field("t", "\"jugadores\"") + "," +
                            field("nombres", names + "]") + "," + field("libres", free + "]") +
                            "," + field("suyo", number(state.player)) + "}");
        }
    }
}

// The turn message goes to whichever phone is catching up, the question only to the one that took
// the player whose turn it is.
void Room::catchUp(std::uint64_t phone, int player) {
    if (!turnMessage_.empty()) {
        post(phone, turnMessage_);
    }
    if (player == turnPlayer_ && !questionMessage_.empty()) {
        const double passed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt_).count();
        // Whole seconds passed are rounded down: 12.7 seconds into a 30-second question leaves 30
        // - 12 = 18. The lower limit of 0 covers a question whose time has run out but which is
        // not yet judged.
        const int left = std::max(0, askedSeconds_ - static_cast<int>(std::floor(passed)));
        // The question again, with the seconds that are left.
        std::string message = questionMessage_;
        // Searching from the end finds the real field because questionAsked writes the seconds
        // last. The same characters inside the question's text cannot match, as their quotes are
        // escaped there. Moving that field, or changing askedSeconds_ apart from the message,
        // would break the replacement.
        const std::string from = field("s", number(askedSeconds_));
        message.replace(message.rfind(from), from.size(), field("s", number(left)));
        post(phone, message);
    }
}

void Room::playersAre(const std::vector<std::string>& names) {
    const std::lock_guard lock(mutex_);
    names_.clear();
    for (const std::string& name : names) {
        names_.push_back(cp437ToUtf8(trimmed(name)));
    }
    // Keeps scores_ as long as names_, so gameOver can send the two lists matched by position. A
    // player who is never judged ends with 0.
    scores_.assign(names_.size(), 0);
    turnMessage_.clear();
    questionMessage_.clear();
    turnPlayer_ = 0;
    // A phone keeps its player's number from one game to the next while
    // the game has such a player.
    for (auto& [phone, state] : phones_) {
        if (state.player > static_cast<int>(names_.size())) {
            state.player = 0;
        }
    }
    postPlayers();
}

// Comes before questionAsked in a turn: it sets the player that catchUp compares with and drops
// the question before. A number outside 1 to the count of names changes nothing.
void Room::turnBegins(int player) {
    const std::lock_guard lock(mutex_);
    if (player < 1 || player > static_cast<int>(names_.size())) {
        return;
    }
    turnPlayer_ = player;
    questionMessage_.clear();
    turnMessage_ = std::string("{") + field("t", "\"turno\"") + "," + field("n", number(player)) +
                   "," + field("nombre", jsonString(names_[static_cast<std::size_t>(player) - 1])) +
                   "}";
    postToJoined(turnMessage_);
}

// Starts with an empty queue, so keys left from an earlier entry cannot land in this one.
void Room::keysOpen(int player) {
    const std::lock_guard lock(mutex_);
    openPlayer_ = player;
    keys_.clear();
}

void Room::keysClosed() {
    const std::lock_guard lock(mutex_);
    openPlayer_ = 0;
    keys_.clear();
}

// The message and its starting time are kept even if no phone has the player yet, so that one
// taking the player later can still be sent the question.
void Room::questionAsked(int player, const std::string& question, int seconds) {
    const std::lock_guard lock(mutex_);
    askedAt_ = std::chrono::steady_clock::now();
    askedSeconds_ = seconds;
    questionMessage_ = std::string("{") + field("t", "\"pregunta\"") + "," +
                       field("n", number(player)) + "," +
                       field("texto", jsonString(cp437ToUtf8(trimmed(question)))) + "," +
                       field("s", number(seconds)) + "}";
    for (const auto& [phone, state] : phones_) {
        if (state.joined && state.player == player) {
            post(phone, questionMessage_);
        }
    }
}

void Room::turnJudged(int player, const std::string& verdict, const std::string& answer, int points,
                      int score) {
    const std::lock_guard lock(mutex_);
    // A player out of range changes no score, but the verdict is still sent.
    if (player >= 1 && player <= static_cast<int>(scores_.size())) {
        scores_[static_cast<std::size_t>(player) - 1] = score;
    }
    // Were the question kept, catchUp would send it again to a phone that takes this player after
    // the verdict.
    questionMessage_.clear();
    turnMessage_ = std::string("{") + field("t", "\"veredicto\"") + "," +
                   field("n", number(player)) + "," +
                   field("veredicto", jsonString(cp437ToUtf8(verdict))) + "," +
                   field("respuesta", jsonString(cp437ToUtf8(trimmed(answer)))) + "," +
                   field("puntos", number(points)) + "," + field("total", number(score)) + "}";
    postToJoined(turnMessage_);
}

void Room::gameOver() {
    const std::lock_guard lock(mutex_);
    std::string scores = "[";
    for (std::size_t i = 0; i < scores_.size(); ++i) {
        if (i > 0) {
            scores += ',';
        }
        scores += number(scores_[i]);
    }
    std::string names = "[";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0) {
            names += ',';
        }
        names += jsonString(names_[i]);
    }
    turnPlayer_ = 0;
    questionMessage_.clear();
    // Stored as the turn message, so a phone that joins after the end still receives the result.
    turnMessage_ = std::string("{") + field("t", "\"fin\"") + "," + field("nombres", names + "]") +
                   "," + field("puntos", scores + "]") + "}";
    postToJoined(turnMessage_);
}

// Makes the entry that received looks for; until it exists, messages with this id are ignored. An
// id already present keeps its state.
void Room::connected(std::uint64_t phone) {
    const std::lock_guard lock(mutex_);
    phones_.emplace(phone, Phone{});
}

void Room::take(std::uint64_t phone, int player) {
    Phone& state = phones_[phone];
    // The phone itself is left out of the search, so its own player is not counted as taken by
    // another.
    const bool taken = std::any_of(phones_.begin(), phones_.end(), [&](const auto& p) {
        return p.first != phone && p.second.player == player;
    });
    // One phone a player; a player not in this game cannot be taken.
    if (taken || player > static_cast<int>(names_.size()) || state.player == player) {
        return;
    }
    // Overwriting the number also frees the player the phone had before, as nothing else records
    // who holds whom.
    state.player = player;
    // The list goes first, so the phone learns its own number before the turn and the question
    // arrive.
    postPlayers();
    catchUp(phone, player);
}

void Room::tryCode(std::uint64_t phone, const std::string& peer, const std::string& code,
                   double now, Lock& lock) {
    Phone& state = phones_[phone];
    // A phone already in does not reach the guard, so a repeated code cannot count as a wrong try
    // for its address.
    if (state.joined) {
        return;
    }
    const CodeTry result = guard_.check(peer, code, now);
    if (result == CodeTry::kWrong) {
        post(phone, "{\"t\":\"mal\"}");
        return;
    }
    if (result == CodeTry::kPaused) {
        // Rounded up, so 4.2 seconds left are sent as 5 and the phone does not try again too
        // early.
        const int left = static_cast<int>(std::ceil(guard_.pauseLeft(peer, now)));
        post(phone,
             std::string("{") + field("t", "\"pausa\"") + "," + field("s", number(left)) + "}");
        return;
    }
    state.joined = true;
    post(phone, "{\"t\":\"dentro\"}");
    // There are no names before the first game, and then no list is sent; playersAre sends it to
    // the joined phones later.
    if (!names_.empty()) {
        postPlayers();
    }
    if (!turnMessage_.empty()) {
        post(phone, turnMessage_);
    }
    if (joinScreenShown_) {
        news_ = true;
        wakeGame(lock);
    }
}

void Room::typeKey(std::uint64_t phone, const PhoneMessage& message, Lock& lock) {
    // received has already found this phone, so the lookup does not add an entry.
    const Phone& state = phones_[phone];
    // Only the player's own phone, and only while its entry is open.
    if (!state.joined || state.player == 0 || state.player != openPlayer_) {
        return;
    }
    std::string key = keyFor(message);
    // A key with no meaning for the console, or one too many, is dropped without waking the game.
    if (key.empty() || keys_.size() >= kMostKeysWaiting) {
        return;
    }
    keys_.push_back(std::move(key));
    wakeGame(lock);
}

// The phone is looked up before anything else, so a message arriving after leave cannot bring its
// entry back through the helpers' phones_[phone].
void Room::received(std::uint64_t phone, const std::string& peer, const PhoneMessage& message,
                    double now) {
    // A unique_lock, because wakeGame releases it early; its destructor then finds nothing left to
    // unlock.
    Lock lock(mutex_);
    const auto found = phones_.find(phone);
    if (found == phones_.end()) {
        return;
    }
    switch (message.request) {
        case PhoneRequest::kPing:
            return;
        case PhoneRequest::kCode:
            tryCode(phone, peer, message.code, now, lock);
            return;
        case PhoneRequest::kTake:
            if (found->second.joined) {
                take(phone, message.player);
            }
            return;
        case PhoneRequest::kKey:
            typeKey(phone, message, lock);
            return;
    }
}

void Room::leave(std::uint64_t phone) {
    Lock lock(mutex_);
    const auto found = phones_.find(phone);
    if (found == phones_.end()) {
        return;
    }
    // Both facts are copied first, since erasing the entry makes found invalid.
    const bool wasJoined = found->second.joined;
    const bool hadPlayer = found->second.player != 0;
    phones_.erase(found);
    if (hadPlayer) {
        postPlayers();  // its player is free for a phone to take again
    }
    if (wasJoined && joinScreenShown_) {
        news_ = true;
        wakeGame(lock);
    }
}

// Takes the whole queue at once, replacing what messages held, so the caller can write to slow
// phones without the lock. After stop it still hands over what was waiting, together with false.
bool Room::waitOutgoing(std::vector<Outgoing>& messages) {
    Lock lock(mutex_);
    // The condition is checked before sleeping and after each wake-up, so messages queued earlier
    // are not missed and a spurious wake-up returns nothing.
    outgoingReady_.wait(lock, [this] { return stopped_ || !outgoing_.empty(); });
    messages.assign(std::make_move_iterator(outgoing_.begin()),
                    std::make_move_iterator(outgoing_.end()));
    outgoing_.clear();
    return !stopped_;
}

std::vector<Outgoing> Room::takeOutgoing() {
    const std::lock_guard lock(mutex_);
    std::vector<Outgoing> messages(std::make_move_iterator(outgoing_.begin()),
                                   std::make_move_iterator(outgoing_.end()));
    outgoing_.clear();
    return messages;
}

void Room::stop() {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so a waiting thread cannot miss it between checking the condition and
    // falling asleep.
    stopped_ = true;
    outgoingReady_.notify_all();
}

bool Room::takeNews() {
    const std::lock_guard lock(mutex_);
    return std::exchange(news_, false);
}

std::vector<std::string> Room::takeKeys() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> keys(keys_.begin(), keys_.end());
    keys_.clear();
    return keys;
}

int Room::playerOf(std::uint64_t phone) const {
    const std::lock_guard lock(mutex_);
    const auto found = phones_.find(phone);
    return found == phones_.end() ? 0 : found->second.player;
}

bool Room::joined(std::uint64_t phone) const {
    const std::lock_guard lock(mutex_);
    const auto found = phones_.find(phone);
    return found != phones_.end() && found->second.joined;
}

}  // namespace qr
