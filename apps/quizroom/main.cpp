// The quizroom executable: reads the command line, opens the sound and the
// question bank's location, then runs the game on the terminal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "flow/main_loop.h"
#include "game/game.h"
#include "i18n/messages.h"
#include "join/join_screen.h"
#include "questions/platform/posix_files.h"
#include "room/addresses.h"
#include "room/platform/room_console.h"
#include "room/platform/room_server.h"
#include "room/room.h"
#include "room/room_code.h"
#include "screen/platform/terminal_console.h"
#include "sound/platform/sdl_sound.h"
#include "sound/platform/sound_output.h"

#ifndef QUIZROOM_VERSION
#define QUIZROOM_VERSION "1.0.0"
#endif

namespace {

using qr::fill;
using qr::tr;

constexpr int kUsageError = 2;
// The terminal went away while hangups were ignored: the status a shell
// shows for a game its hangup ended, as that is how the game ended.
constexpr int kTerminalGone = 128 + SIGHUP;

// The help in three messages, each a block a translator can keep whole.
void showUsage(std::FILE* stream) {
    std::fputs(tr("Usage: quizroom [OPTION]...\n"
                  "MENTALIZA, a quiz for one to four players or teams at one keyboard.\n"),
               stream);
    std::fputs("\n", stream);
    std::fputs(
        tr("  --mute                silence the sound card; --audio-out still records\n"
           "  --audio-out FILE.wav  write the sound to a WAV file instead of the sound card\n"
           "  --volume N            sound volume from 0 (silence) to 100 (the default), for\n"
           "                        the sound card and --audio-out alike\n"
           "  --spanish-keyboard    for a Spanish keyboard: its Ñ key types Ñ, and\n"
           "                        á é í ó ú ü (small or capital) the plain vowel;\n"
           "                        on by default when the locale is Spanish (LC_ALL,\n"
           "                        else LC_CTYPE, else LANG, such as es_ES.UTF-8)\n"
           "  --no-spanish-keyboard only [ types Ñ, whatever the locale\n"
           "  --data-prefix PREFIX  put PREFIX before the data file names NUMMAX and\n"
           "                        PREGUNTA (default \"A:\", the question bank installed\n"
           "                        with the game)\n"
           "  --help                show this help and exit\n"
           "  --version             show the version and exit\n"),
        stream);
    // The room's options, a block of their own.
    std::fputs(tr("  --room                open a room on the home network, where phones join\n"
                  "                        with the address and the code shown after the title\n"
                  "  --room-port N         the room's port (default 8737; 0: any free port)\n"
                  "  --room-bind ADDR      the room's address, private, link-local or loopback\n"
                  "                        (default: every IPv4 address of the machine)\n"),
               stream);
    std::fputs("\n", stream);
    std::fputs(tr("Needs a terminal of at least 80x24. On the end menu F1 shows the results\n"
                  "again, F3 starts another game with the same players, F5 one with new players\n"
                  "and F7 finishes; an F-key with Shift, Ctrl or Alt counts as the plain F-key.\n"
                  "Ctrl-C leaves a game before its end.\n"),
               stream);
}

// GNU's way: a wrong command line gets one line naming the fault (already
// told) and a pointer to the help, not the whole help.
void suggestHelp() {
    std::fputs(tr("Try 'quizroom --help' for more information.\n"), stderr);
}

// A message for the user on stderr, after the program's name.
void tell(const std::string& message) {
    std::fprintf(stderr, "quizroom: %s\n", message.c_str());
}

struct CommandLine {
    qr::SoundOptions sound;
    std::optional<std::string> dataPrefix;
    // Unset: from the locale.
    std::optional<bool> spanishKeyboard;
    bool room = false;
    qr::RoomOptions roomOptions;
    bool help = false;
    bool version = false;
};

// Digits only, 0 to 100.
std::optional<int> volumeFrom(const std::string& text) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int volume = std::stoi(text);
    return volume <= qr::kFullVolume ? std::optional<int>(volume) : std::nullopt;
}

// Digits only, 0 to 65535.
std::optional<int> portFrom(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int port = std::stoi(text);
    return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// One option as given, with its value for those that take one.
struct Option {
    std::string name;
    std::optional<std::string> value;
};

// The option at argv[i]; its value after "=" or, for an option that takes
// one, as the next word (i then moves on to it). Null, and told, when a
// value is missing or not wanted.
std::optional<Option> readOption(int argc, char** argv, int& i) {
    Option option{argv[i], std::nullopt};
    if (const auto equals = option.name.find('=');
        option.name.rfind("--", 0) == 0 && equals != std::string::npos) {
        option.value = option.name.substr(equals + 1);
        option.name.erase(equals);
    }
    const std::string& name = option.name;
    const bool takesValue = name == "--audio-out" || name == "--data-prefix" ||
                            name == "--volume" || name == "--room-port" || name == "--room-bind";
    if (takesValue && !option.value) {
        if (i + 1 >= argc) {
            tell(fill(tr("%1$s needs a value"), name));
            return std::nullopt;
        }
        option.value = argv[++i];
    }
    if (!takesValue && option.value) {
        tell(fill(tr("%1$s takes no value"), name));
        return std::nullopt;
    }
    return option;
}

// Puts one option into the command line; false, and told, for an unknown
// option or a wrong value.
bool apply(const Option& option, CommandLine& line) {
    const std::string& name = option.name;
    if (name == "--help") {
        line.help = true;
    } else if (name == "--version") {
        line.version = true;
    } else if (name == "--mute") {
        line.sound.mute = true;
    } else if (name == "--audio-out") {
        if (option.value->empty()) {
            tell(tr("--audio-out needs a file name"));
            return false;
        }
        line.sound.wavPath = *option.value;
    } else if (name == "--volume") {
        const std::optional<int> volume = volumeFrom(*option.value);
        if (!volume) {
            tell(
                fill(tr("--volume takes a whole number from 0 to 100, not '%1$s'"), *option.value));
            return false;
        }
        line.sound.volume = *volume;
    } else if (name == "--spanish-keyboard") {
        line.spanishKeyboard = true;
    } else if (name == "--no-spanish-keyboard") {
        line.spanishKeyboard = false;
    } else if (name == "--data-prefix") {
        line.dataPrefix = *option.value;
    } else if (name == "--room") {
        line.room = true;
    } else if (name == "--room-port") {
        const std::optional<int> port = portFrom(*option.value);
        if (!port) {
            tell(fill(tr("--room-port takes a port from 0 to 65535, not '%1$s'"), *option.value));
            return false;
        }
        line.roomOptions.port = *port;
    } else if (name == "--room-bind") {
        // The room is for the home network alone: an address beyond it
        // would offer it to the world.
        if (!qr::isHomeNetworkAddress(*option.value)) {
            tell(fill(tr("--room-bind takes a private, link-local or loopback address, not '%1$s'"),
                      *option.value));
            return false;
        }
        line.roomOptions.bind = *option.value;
    } else {
        tell(fill(tr("unknown option %1$s"), name));
        return false;
    }
    return true;
}

// Null when the command line is wrong. Options take their value as the next
// word or after "=".
std::optional<CommandLine> parse(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::optional<Option> option = readOption(argc, argv, i);
        if (!option || !apply(*option, line)) {
            return std::nullopt;
        }
    }
    return line;
}

std::string executablePath(const char* argv0) {
    std::string path = qr::runningExecutable();
    if (path.empty() && argv0 != nullptr) {
        path = argv0;
    }
    return path;
}

// The sound card may still be opening, with stderr pointed away meanwhile:
// a message for the player waits until it is done, and so learns whether
// the card failed.
void settleSound(qr::SoundDevice& sound) {
    if (auto* card = dynamic_cast<qr::SdlSound*>(&sound)) {
        card->waitUntilOpen();
    }
}

// The sound as the command line chooses it. That no card could be opened
// is said once the game is over, however it ends.
std::unique_ptr<qr::SoundDevice> openSound(const qr::SoundOptions& options, std::string& error) {
    return qr::openSoundOutput(options, error, [](const std::string& noCard) {
        qr::TerminalConsole::addMessageAfterRestore("quizroom: " + noCard + "\n");
    });
}

// The room of phones, when asked for: the wake-up of the game's thread,
// the room's state and its server, ended in the reverse order.
struct RoomParts {
    std::optional<qr::GameWaker> waker;
    std::optional<qr::Room> room;
    std::unique_ptr<qr::RoomServer> server;
};

// Opens the room, or tells why not: the game then goes on at the keyboard
// alone, and afterGame gets the message again for when the screen no
// longer hides it.
void openRoom(const qr::RoomOptions& options, RoomParts& parts, std::string& afterGame) {
    parts.waker.emplace();
    parts.room.emplace(qr::newRoomCode(), [&parts] { parts.waker->wake(); });
    std::string why;
    parts.server = qr::RoomServer::start(options, *parts.room, why);
    if (!parts.server) {
        const std::string message =
            fill(tr("cannot open the room on port %1$s (%2$s): playing without a room"),
                 options.port, why);
        tell(message);
        afterGame += "quizroom: " + message + "\n";
        parts.room.reset();
        return;
    }
    const std::string host =
        options.bind.empty() ? qr::shownHost(qr::localAddresses()) : options.bind;
    parts.room->setAddress(
        qr::joinAddress(host.empty() ? "127.0.0.1" : host, parts.server->port()));
}

// The game on its console, with its room when there is one.
void play(qr::Console& console, qr::SoundDevice& sound, qr::FileSystem& files,
          const CommandLine& line, RoomParts& room) {
    qr::Game game(console, sound, files);
    if (line.dataPrefix) {
        game.settings.dataPrefix = *line.dataPrefix;
    }
    // A Spanish locale most likely means a Spanish keyboard.
    game.settings.spanishKeyboard = line.spanishKeyboard.value_or(
        qr::spanishLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
    if (room.room) {
        qr::runGame(game, [&room](qr::Game& g) { qr::showJoinScreen(g, *room.room); });
    } else {
        qr::runGame(game);
    }
}

// What can be told before the game starts, told: a data prefix that names
// a directory (caught now rather than after the whole setup, at the disk
// error), and standard streams that are no terminal.
bool readyToPlay(const CommandLine& line, const qr::PosixFileSystem& files) {
    if (line.dataPrefix) {
        const std::string meant = files.directoryMeant(*line.dataPrefix);
        if (!meant.empty()) {
            tell(fill(tr("--data-prefix %1$s is a directory: did you mean %2$s?"), *line.dataPrefix,
                      meant));
            return false;
        }
    }
    if (!qr::TerminalConsole::standardStreamsAreTerminals()) {
        tell(tr("needs a terminal: standard input and output must both be one"));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string executable = executablePath(argv[0]);
    qr::startMessages(executable);
    const std::optional<CommandLine> line = parse(argc, argv);
    if (!line) {
        suggestHelp();
        return kUsageError;
    }
    if (line->help) {
        showUsage(stdout);
        return 0;
    }
    if (line->version) {
        std::puts("quizroom " QUIZROOM_VERSION);
        return 0;
    }
    qr::PosixFileSystem files(qr::findBundledBank(executable));
    if (!readyToPlay(*line, files)) {
        return kUsageError;
    }

    // A file-size limit (ulimit -f) ends the WAV file as a full disk does,
    // with a failed write, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);

    // Sound first, so that a bad --audio-out path is told before the screen
    // takes over; the card opens meanwhile on a thread of its own, with its
    // libraries' complaints kept off the screen.
    std::string error;
    const std::unique_ptr<qr::SoundDevice> sound = openSound(line->sound, error);
    if (!sound) {
        tell(error);
        return kUsageError;
    }

    // The room before the console: its server's threads start with every
    // signal blocked, and the console learns the wake-up's signal as it starts.
    RoomParts room;
    std::string afterGame;
    if (line->room) {
        openRoom(line->roomOptions, room, afterGame);
    }

    try {
        std::unique_ptr<qr::TerminalConsole> console;
        try {
            console = room.room ? std::make_unique<qr::RoomConsole>(*room.room)
                                : std::make_unique<qr::TerminalConsole>();
        } catch (const std::exception& failure) {
            tell(failure.what());
            return kUsageError;
        }
        if (!afterGame.empty()) {
            // Said once the game is over, however it ends.
            console->setMessageAfterRestore(afterGame);
        }
        play(*console, *sound, files, *line, room);
    } catch (const qr::TerminalGone&) {
        settleSound(*sound);
        // Said where the error output still goes (a file, another terminal);
        // the sound, ended with main, leaves its WAV file whole.
        tell(tr("the terminal was hung up or closed: the game is over"));
        qr::TerminalConsole::sayAddedMessage();
        return kTerminalGone;
    } catch (const std::exception& failure) {
        settleSound(*sound);
        // The console is gone by now, so the message lands on the shell's screen.
        tell(fill(tr("stopped by an internal error: %1$s"), failure.what()));
        qr::TerminalConsole::sayAddedMessage();
        return 1;
    }
    settleSound(*sound);
    qr::TerminalConsole::sayAddedMessage();  // when the card failed after the console's end
    return 0;
}
