/*
 * Tests the room's rules without a network: which peers are let in, which address is shown, how a
 * phone's text is parsed, how wrong codes lead to a pause, and how keys and game events pass
 * through Room. Text goes through readPhoneMessage into Room, and its effects are seen in the wake
 * callback, the news, the waiting keys and the outgoing messages. Taking news or outgoing messages
 * empties them, so a second look shows only what came since. A phone has to connect, give the code
 * and take a player before its keys count, and then only while that player's entry is open.
 */
#include "room/room.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "room/addresses.h"
#include "room/phone_message.h"
#include "room/phone_page.h"
#include "room/qr_grid.h"
#include "room/room_code.h"
#include "support/case_names.h"

namespace qr {
namespace {

using testing::ByWhat;

struct AddressCase {
    const char* what;
    const char* address;
    bool home;
};

class HomeNetwork : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HomeNetwork, LetsInOnlyPrivateLinkLocalAndLoopback) {
    EXPECT_EQ(isHomeNetworkAddress(GetParam().address), GetParam().home) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HomeNetwork,
    ::testing::Values(
        AddressCase{"ten", "10.0.0.7", true}, AddressCase{"ten top", "10.255.255.255", true},
        AddressCase{"eleven", "11.0.0.1", false}, AddressCase{"172 16", "172.16.0.1", true},
        AddressCase{"172 31", "172.31.255.254", true},
        AddressCase{"172 15", "172.15.255.255", false}, AddressCase{"172 32", "172.32.0.1", false},
        AddressCase{"192 168", "192.168.1.20", true}, AddressCase{"192 169", "192.169.1.20", false},
        AddressCase{"loopback", "127.0.0.1", true},
        AddressCase{"loopback other", "127.8.9.10", true},
        AddressCase{"link local", "169.254.3.4", true},
        AddressCase{"169 253", "169.253.3.4", false}, AddressCase{"public", "8.8.8.8", false},
        AddressCase{"carrier nat", "100.64.0.1", false}, AddressCase{"any", "0.0.0.0", false},
        AddressCase{"broadcast", "255.255.255.255", false}, AddressCase{"v6 loopback", "::1", true},
        AddressCase{"v6 any", "::", false}, AddressCase{"v6 link local", "fe80::1", true},
        AddressCase{"v6 link local top", "febf::1", true}, AddressCase{"v6 fec0", "fec0::1", false},
        AddressCase{"v6 unique local", "fd12:3456::1", true}, AddressCase{"v6 fc", "fc00::1", true},
        AddressCase{"v6 global", "2001:db8::1", false},
        AddressCase{"v6 mapped private", "::ffff:192.168.0.2", true},
        AddressCase{"v6 mapped public", "::ffff:8.8.4.4", false},
        AddressCase{"v6 compatible private", "::192.168.0.2", false},
        AddressCase{"leading zero octets", "010.0.0.1", false},
        AddressCase{"trailing text", "192.168.1.1 x", false},
        AddressCase{"name", "localhost", false}, AddressCase{"empty", "", false},
        AddressCase{"too long", "192.168.1.1111111111111111111111111111111111111111111", false}),
    ByWhat{});

TEST(JoinAddress, InCapitalsWithPortAndBracketsForIpv6) {
    EXPECT_EQ(joinAddress("192.168.1.20", 8737), "HTTP://192.168.1.20:8737/");
    // The brackets keep the address's own colons apart from the one before the port, and the port
    // is written even when it is 80.
    EXPECT_EQ(joinAddress("fd00::a", 80), "HTTP://[FD00::A]:80/");
}

TEST(ShownHost, PrefersTheAddressPhonesCanReach) {
    struct Case {
        std::vector<std::string> addresses;
        std::string shown;
    };
    // 192.168 wins over 10, 10 over 172.16 to 172.31, and that over link-local and loopback. The
    // place in the list does not decide: in the first row the winner stands last. An IPv6
    // link-local address loses to loopback while a unique local one beats it. Public addresses are
    // passed over, so a list of nothing else gives an empty string.
    const std::vector<Case> cases = {
        {{"127.0.0.1", "10.1.2.3", "192.168.1.20"}, "192.168.1.20"},
        {{"127.0.0.1", "172.20.0.5", "10.1.2.3"}, "10.1.2.3"},
        {{"127.0.0.1", "169.254.1.1", "172.20.0.5"}, "172.20.0.5"},
        {{"8.8.8.8", "127.0.0.1"}, "127.0.0.1"},
        {{"fe80::1", "127.0.0.1"}, "127.0.0.1"},
        {{"fd00::5", "127.0.0.1"}, "fd00::5"},
        {{"8.8.8.8", "2001:db8::1"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownHost(c.addresses), c.shown);
    }
}

// The defaults are what a parsed message is expected to hold when its request does not use the
// field, so a PING row needs only its text and request. key and character are compared for key
// requests only.
struct MessageCase {
    const char* what;
    std::string text;
    std::optional<PhoneRequest> request;  // null: malformed
    std::string code = {};
    int player = 0;
    PhoneKey key = PhoneKey::kCharacter;
    char32_t character = 0;
};

class PhoneMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PhoneMessages, AreReadStrictly) {
    const MessageCase& c = GetParam();
    const std::optional<PhoneMessage> message = readPhoneMessage(c.text);
    ASSERT_EQ(message.has_value(), c.request.has_value()) << c.text;
    if (!message) {
        return;
    }
    EXPECT_EQ(message->request, *c.request);
    EXPECT_EQ(message->code, c.code);
    EXPECT_EQ(message->player, c.player);
    if (message->request == PhoneRequest::kKey) {
        EXPECT_EQ(message->key, c.key);
        EXPECT_EQ(message->character, c.character);
    }
}

// The NUL row gives its length, 11, because a bare literal would end at the NUL, and it is split
// in two so that \0 and 1 are not read as one octal escape. Other rows hold bad UTF-8 or control
// characters: C0 AF is an overlong slash, ED A0 80 the surrogate U+D800, F4 90 80 80 would be
// U+110000, just past the last code point, and C2 85 is the control U+0085. The last two rows are
// 64 and 65 bytes long, and both are refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, PhoneMessages,
    ::testing::Values(
        MessageCase{"code", "CODIGO 4821", PhoneRequest::kCode, "4821"},
        MessageCase{"code of zeros", "CODIGO 0000", PhoneRequest::kCode, "0000"},
        MessageCase{"code short", "CODIGO 482", std::nullopt},
        MessageCase{"code long", "CODIGO 48211", std::nullopt},
        MessageCase{"code letters", "CODIGO 48a1", std::nullopt},
        MessageCase{"code two spaces", "CODIGO  4821", std::nullopt},
        MessageCase{"code small word", "codigo 4821", std::nullopt},
        MessageCase{"code trailing newline", "CODIGO 4821\n", std::nullopt},
        MessageCase{"code with nul",
                    std::string("CODIGO 48\0"
                                "1",
                                11),
                    std::nullopt},
        MessageCase{"player", "JUGADOR 3", PhoneRequest::kTake, "", 3},
        MessageCase{"player zero", "JUGADOR 0", std::nullopt},
        MessageCase{"player five", "JUGADOR 5", std::nullopt},
        MessageCase{"player two digits", "JUGADOR 12", std::nullopt},
        MessageCase{"key letter", "TECLA a", PhoneRequest::kKey, "", 0, PhoneKey::kCharacter, U'a'},
        MessageCase{"key space", "TECLA  ", PhoneRequest::kKey, "", 0, PhoneKey::kCharacter, U' '},
        MessageCase{"key enye", "TECLA \xC3\xB1", PhoneRequest::kKey, "", 0, PhoneKey::kCharacter,
                    U'\u00F1'},
        MessageCase{"key euro", "TECLA \xE2\x82\xAC", PhoneRequest::kKey, "", 0,
                    PhoneKey::kCharacter, U'\u20AC'},
        MessageCase{"key enter", "TECLA INTRO", PhoneRequest::kKey, "", 0, PhoneKey::kEnter},
        MessageCase{"key backspace", "TECLA BORRAR", PhoneRequest::kKey, "", 0,
                    PhoneKey::kBackspace},
        MessageCase{"key two letters", "TECLA ab", std::nullopt},
        MessageCase{"key none", "TECLA ", std::nullopt},
        MessageCase{"key word alone", "TECLA", std::nullopt},
        MessageCase{"key control", "TECLA \x08", std::nullopt},
        MessageCase{"key delete", "TECLA \x7F", std::nullopt},
        MessageCase{"key c1 control", "TECLA \xC2\x85", std::nullopt},
        MessageCase{"key overlong slash", "TECLA \xC0\xAF", std::nullopt},
        MessageCase{"key surrogate", "TECLA \xED\xA0\x80", std::nullopt},
        MessageCase{"key cut short", "TECLA \xE2\x82", std::nullopt},
        MessageCase{"key past unicode", "TECLA \xF4\x90\x80\x80", std::nullopt},
        MessageCase{"key lone continuation", "TECLA \x80", std::nullopt},
        MessageCase{"ping", "PING", PhoneRequest::kPing},
        MessageCase{"ping with text", "PING x", std::nullopt},
        MessageCase{"empty", "", std::nullopt}, MessageCase{"unknown", "HOLA", std::nullopt},
        MessageCase{"longest", "CODIGO " + std::string(57, '1'), std::nullopt},
        MessageCase{"too long", "PING" + std::string(61, ' '), std::nullopt}),
    ByWhat{});

TEST(RoomCode, IsFourDigitsAndChanges) {
    std::vector<std::string> codes;
    for (int i = 0; i < 20; ++i) {
        const std::string code = newRoomCode();
        ASSERT_EQ(code.size(), 4U);
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
        codes.push_back(code);
    }
    // Twenty codes all alike would mean no randomness at all.
    EXPECT_NE(std::count(codes.begin(), codes.end(), codes.front()), 20);
}

TEST(CodeGuard, FiveWrongCodesFromOneAddressGiveAPause) {
    CodeGuard guard("4821");
    // i is also the time in seconds, so the fifth wrong try falls at 5 and the pause runs from
    // there. That try is still answered as wrong; only later ones are told of the pause.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(guard.check("192.168.1.5", "0000", i), CodeTry::kWrong) << i;
    }
    EXPECT_EQ(guard.check("192.168.1.5", "0000", 5), CodeTry::kWrong);
    // Paused: even the right code is refused unread, and the pause runs.
    EXPECT_EQ(guard.check("192.168.1.5", "4821", 6), CodeTry::kPaused);
    // The refused try at 6 did not lengthen the pause: one second of it has gone by.
    EXPECT_NEAR(guard.pauseLeft("192.168.1.5", 6), CodeGuard::kPauseSeconds - 1, 1e-9);
    // Another address is not held by it.
    EXPECT_EQ(guard.check("192.168.1.6", "4821", 6), CodeTry::kAccepted);
    // Once the pause is over, the right code goes in.
    EXPECT_EQ(guard.check("192.168.1.5", "4821", 5 + CodeGuard::kPauseSeconds), CodeTry::kAccepted);
}

TEST(CodeGuard, ARightCodeClearsTheCountAndAPauseStartsAfresh) {
    CodeGuard guard("1111");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guard.check("10.0.0.2", "2222", 0), CodeTry::kWrong);
    }
    // This success resets the count. Without that, the first wrong try of the next four would be
    // the fifth and start the pause.
    EXPECT_EQ(guard.check("10.0.0.2", "1111", 0), CodeTry::kAccepted);
    // Four more wrong ones do not make five.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guard.check("10.0.0.2", "2222", 1), CodeTry::kWrong);
    }
    EXPECT_EQ(guard.check("10.0.0.2", "1111", 1), CodeTry::kAccepted);
}

TEST(CodeGuard, AFullTableKeepsItsPausesAndMakesNewcomersWait) {
    CodeGuard guard("1111");
    for (int i = 0; i < CodeGuard::kWrongBeforePause; ++i) {
        guard.check("10.0.0.1", "2222", 0);
    }
    // Other addresses, each with a wrong try, fill the table.
    for (std::size_t i = 0; i + 1 < CodeGuard::kMostAddresses; ++i) {
        // kMostAddresses - 1 addresses join the paused one, which fills the table exactly.
        // Splitting i keeps the last part within a byte and the addresses distinct: i = 300 gives
        // 10.1.1.44.
        guard.check("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), "2222", 1);
    }
    // A newcomer with the right code is told to wait while the table is full, and the paused
    // address is not pushed out for it.
    EXPECT_EQ(guard.check("10.9.9.9", "1111", 2), CodeTry::kPaused);
    EXPECT_EQ(guard.check("10.0.0.1", "1111", 3), CodeTry::kPaused);
    // A pause that is over makes room.
    EXPECT_EQ(guard.check("10.9.9.9", "1111", CodeGuard::kPauseSeconds + 1), CodeTry::kAccepted);
}

// A room with phones on it, driven as the server and the game drive it.
struct RoomOnTest {
    // wakes is declared before room, whose callback counts into it. now is the time passed with
    // each message; it stays at 0 unless a test moves it, so a pause does not run down by itself.
    int wakes = 0;
    Room room{"1234", [this] { ++wakes; }};
    double now = 0;

    // A text that does not parse fails the test here and does not reach the room. Phones share one
    // peer address unless a test gives another.
    void send(std::uint64_t phone, const std::string& text, const std::string& peer = "10.0.0.9") {
        const std::optional<PhoneMessage> message = readPhoneMessage(text);
        ASSERT_TRUE(message) << text;
        room.received(phone, peer, *message, now);
    }
    void join(std::uint64_t phone) {
        room.connected(phone);
        send(phone, "CODIGO 1234");
    }
    // The messages each phone got since the last look, joined by "|".
    std::map<std::uint64_t, std::string> sent() {
        // takeOutgoing hands over what is waiting, so calling sent() also clears the past before a
        // later check.
        std::map<std::uint64_t, std::string> byPhone;
        for (const Outgoing& message : room.takeOutgoing()) {
            std::string& all = byPhone[message.phone];
            all += (all.empty() ? "" : "|") + message.text;
        }
        return byPhone;
    }
};

TEST(Room, CountsJoinedPhonesAndWakesOnlyWhileTheJoinScreenShows) {
    RoomOnTest t;
    t.join(1);
    EXPECT_EQ(t.wakes, 0);  // nothing the game shows changed
    EXPECT_FALSE(t.room.takeNews());
    t.room.setJoinScreenShown(true);
    t.room.connected(2);
    t.send(2, "CODIGO 9999");
    EXPECT_EQ(t.wakes, 0);
    t.send(2, "CODIGO 1234");
    EXPECT_EQ(t.wakes, 1);
    EXPECT_EQ(t.room.phonesJoined(), 2);
    EXPECT_TRUE(t.room.takeNews());
    EXPECT_FALSE(t.room.takeNews());
    t.room.leave(1);
    t.room.leave(1);  // a second close of the same phone changes nothing
    EXPECT_EQ(t.wakes, 2);
    EXPECT_EQ(t.room.phonesJoined(), 1);
    t.room.connected(7);
    t.room.leave(7);  // never joined
    EXPECT_EQ(t.wakes, 2);
    // Phone 1's leaving made news that nobody has taken; hiding the screen drops it, and later
    // departures no longer wake the game.
    t.room.setJoinScreenShown(false);
    EXPECT_FALSE(t.room.takeNews());
    t.room.leave(2);
    EXPECT_EQ(t.wakes, 2);
}

TEST(Room, TellsAPhoneItsCodeWasWrongAndPausesAfterFive) {
    RoomOnTest t;
    t.room.connected(1);
    for (int i = 0; i < 5; ++i) {
        t.send(1, "CODIGO 0000");
    }
    // The sixth try has the right code but falls in the pause. now has not moved since the fifth,
    // so all 30 seconds are left.
    t.send(1, "CODIGO 1234");
    EXPECT_EQ(
        t.sent()[1],
        R"({"t":"mal"}|{"t":"mal"}|{"t":"mal"}|{"t":"mal"}|{"t":"mal"}|{"t":"pausa","s":30})");
    EXPECT_FALSE(t.room.joined(1));
    // A phone without the code takes no player and types nothing.
    t.room.playersAre({"ANA       "});
    t.send(1, "JUGADOR 1");
    t.room.keysOpen(1);
    t.send(1, "TECLA a");
    EXPECT_EQ(t.room.playerOf(1), 0);
    EXPECT_TRUE(t.room.takeKeys().empty());
}

TEST(Room, OnePhoneAPlayerAndAPlayerFreedWhenItsPhoneGoes) {
    RoomOnTest t;
    t.join(1);
    t.join(2);
    t.room.playersAre({"ANA       ", "LUIS      "});
    // Padded names are sent trimmed. libres has one flag a player in their order, and suyo is the
    // receiver's own player, 0 for none.
    EXPECT_EQ(t.sent()[1], R"({"t":"dentro"}|{"t":"jugadores","nombres":["ANA","LUIS"],)"
                           R"("libres":[true,true],"suyo":0})");
    t.send(1, "JUGADOR 1");
    t.send(2, "JUGADOR 1");  // taken
    t.send(2, "JUGADOR 3");  // not in this game
    EXPECT_EQ(t.room.playerOf(1), 1);
    EXPECT_EQ(t.room.playerOf(2), 0);
    // There is only one message since the last look: phone 1's choice is told to phone 2 as well,
    // while phone 2's two refused requests bring no answer.
    EXPECT_EQ(t.sent()[2], R"({"t":"jugadores","nombres":["ANA","LUIS"],)"
                           R"("libres":[false,true],"suyo":0})");
    t.room.leave(1);
    EXPECT_EQ(t.sent()[2], R"({"t":"jugadores","nombres":["ANA","LUIS"],)"
                           R"("libres":[true,true],"suyo":0})");
    t.send(2, "JUGADOR 1");
    EXPECT_EQ(t.room.playerOf(2), 1);
}

struct KeyCase {
    const char* what;
    std::string typed;
    int open;         // the player whose entry is open, 0 for none
    std::string key;  // what reaches the game, empty for nothing
};

class PhoneKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PhoneKeys, ReachTheGameOnlyDuringTheirPlayersEntry) {
    const KeyCase& c = GetParam();
    RoomOnTest t;
    t.join(1);
    t.join(2);
    t.room.playersAre({"ANA       ", "LUIS      "});
    t.send(1, "JUGADOR 1");
    t.send(2, "JUGADOR 2");
    if (c.open != 0) {
        t.room.keysOpen(c.open);
    }
    // Phone 1 holds player 1 and does the typing in each case, so open = 2 tests a key sent during
    // somebody else's entry.
    t.send(1, c.typed);
    const std::vector<std::string> keys = t.room.takeKeys();
    EXPECT_EQ(keys, c.key.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.key});
    // A key that gets through wakes the game once; a dropped one does not wake it. Joining added
    // no wake because the join screen is not shown.
    EXPECT_EQ(t.wakes, c.key.empty() ? 0 : 1);
}

// Plain letters keep their case, but accented ones are replaced: an Ñ of either case becomes [, Á
// becomes A and ü becomes a capital U. A character with no counterpart, such as the euro sign, is
// dropped without waking the game.
INSTANTIATE_TEST_SUITE_P(
    Gate, PhoneKeys,
    ::testing::Values(KeyCase{"letter in its entry", "TECLA a", 1, "a"},
                      KeyCase{"capital in its entry", "TECLA A", 1, "A"},
                      KeyCase{"bracket in its entry", "TECLA [", 1, "["},
                      KeyCase{"small enye as the PC types it", "TECLA \xC3\xB1", 1, "["},
                      KeyCase{"capital enye", "TECLA \xC3\x91", 1, "["},
                      KeyCase{"capital acute A", "TECLA \xC3\x81", 1, "A"},
                      KeyCase{"small diaeresis u", "TECLA \xC3\xBC", 1, "U"},
                      KeyCase{"enter", "TECLA INTRO", 1, "\r"},
                      KeyCase{"backspace", "TECLA BORRAR", 1, "\b"},
                      KeyCase{"a character the PC lacks", "TECLA \xE2\x82\xAC", 1, ""},
                      KeyCase{"another player's entry", "TECLA a", 2, ""},
                      KeyCase{"no entry open", "TECLA a", 0, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        return testing::caseName(info.param.what);
    });

TEST(Room, KeysStopAtTheEntrysEndAndAreBounded) {
    RoomOnTest t;
    t.join(1);
    t.room.playersAre({"ANA       "});
    t.send(1, "JUGADOR 1");
    t.room.keysOpen(1);
    for (std::size_t i = 0; i < 2 * Room::kMostKeysWaiting; ++i) {
        t.send(1, "TECLA x");
    }
    EXPECT_EQ(t.room.takeKeys().size(), Room::kMostKeysWaiting);
    // y arrives while the entry is open but is not collected before the close, and z comes after
    // it; neither may reach the game.
    t.send(1, "TECLA y");
    t.room.keysClosed();
    t.send(1, "TECLA z");
    EXPECT_TRUE(t.room.takeKeys().empty());  // what was left when it closed went too
}

TEST(Room, TellsTheTurnsAndAPhoneThatComesBackCatchesUp) {
    RoomOnTest t;
    t.join(1);
    t.join(2);
    t.room.playersAre({"ANA       ", "LUIS      "});
    t.send(1, "JUGADOR 1");
    t.send(2, "JUGADOR 2");
    t.sent();
    t.room.turnBegins(1);
    t.room.questionAsked(1, "CAPITAL DE \"FRANCIA\"", 20);
    auto sent = t.sent();
    EXPECT_EQ(sent[1], R"({"t":"turno","n":1,"nombre":"ANA"}|)"
                       R"({"t":"pregunta","n":1,"texto":"CAPITAL DE \"FRANCIA\"","s":20})");
    EXPECT_EQ(sent[2], R"({"t":"turno","n":1,"nombre":"ANA"})");  // not the question
    // Player 1's phone goes and comes back mid-answer: it takes its player
    // again and is shown the question.
    t.room.leave(1);
    t.join(3);
    t.send(3, "JUGADOR 1");
    sent = t.sent();
    EXPECT_NE(sent[3].find(R"({"t":"turno","n":1,"nombre":"ANA"})"), std::string::npos) << sent[3];
    // The match stops before the number of seconds, which this test leaves open. find is used
    // because joining and choosing a player bring messages of their own.
    EXPECT_NE(sent[3].find(R"("t":"pregunta","n":1,"texto":"CAPITAL DE \"FRANCIA\"","s":)"),
              std::string::npos)
        << sent[3];
    t.room.turnJudged(1, "CORRECTO", "PARIS               ", 60, 60);
    t.room.gameOver();
    sent = t.sent();
    // Phone 2 hears player 1's verdict too, with the answer's padding trimmed. The final totals
    // repeat the score told with that verdict, and a player who was not judged has 0.
    EXPECT_EQ(sent[2], R"({"t":"veredicto","n":1,"veredicto":"CORRECTO","respuesta":"PARIS",)"
                       R"("puntos":60,"total":60}|{"t":"fin","nombres":["ANA","LUIS"],)"
                       R"("puntos":[60,0]})");
}

TEST(JsonString, EscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(jsonString("A\"B\\C\x01\x7F\xC3\x91"), "\"A\\\"B\\\\C\\u0001\\u007f\xC3\x91\"");
}

TEST(PhonePage, ServesItsOwnFilesAndNoOther) {
    for (const char* path : {"/", "/sala.js", "/sala.css"}) {
        const PageFile* file = phonePageFile(path);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_FALSE(file->body.empty());
    }
    // The path is matched exactly: another case, a doubled or trailing slash or a query string
    // finds nothing.
    for (const char* path : {"", "/index.html", "/../etc/passwd", "/sala.js/", "//sala.js",
                             "/SALA.JS", "/sala.js?x", "/favicon.ico"}) {
        EXPECT_EQ(phonePageFile(path), nullptr) << path;
    }
    // The page names nothing outside the room.
    for (const char* path : {"/", "/sala.js", "/sala.css"}) {
        const std::string_view body = phonePageFile(path)->body;
        EXPECT_EQ(body.find("http"), std::string_view::npos) << path;
        // Its one socket goes back where the page came from.
        for (std::size_t at = body.find("ws:"); at != std::string_view::npos;
             at = body.find("ws:", at + 1)) {
            // 25 characters are just the length of the expected text, so each ws: must be followed
            // by the page's own host.
            EXPECT_EQ(body.substr(at, 25), "ws://' + location.host + ") << path;
        }
    }
}

TEST(QrGrid, HoldsAnAddressInASmallCode) {
    // A long case, 29 characters with three digits in each part of the address. A QR code's side
    // is 17 modules plus 4 for each version, so the limit of 25 below is version 2.
    const std::optional<QrGrid> grid = qrGridFor("HTTP://192.168.100.200:65535/");
    ASSERT_TRUE(grid);
    // Version 1 or 2: with its quiet zone it fits the screen's rows.
    EXPECT_LE(grid->size, 25);
    // The finder pattern's corner is dark, the module inside its ring light.
    EXPECT_TRUE(grid->at(0, 0));
    EXPECT_FALSE(grid->at(1, 1));
    // Outside the grid at() answers false, so a caller can ask for quiet zone modules without a
    // bounds check of its own; size is the first index past the edge.
    EXPECT_FALSE(grid->at(-1, 0));
    EXPECT_FALSE(grid->at(0, grid->size));
}

}  // namespace
}  // namespace qr
