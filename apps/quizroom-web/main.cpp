// The game in a web page: the page's console and sound, the bundled bank
// inside the page, a bank the player opens put in the page's memory, and the
// bank tool's build for a source opened in the page.
//
// The page starts it as: quizroom-web [--mute] [--volume N] [--data-prefix P]

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/main_loop.h"
#include "game/game.h"
#include "questions/platform/posix_files.h"
#include "questions/tool/bank_tool.h"
#include "screen/charset/cp437.h"
#include "screen/web/web_console.h"
#include "sound/sound_device.h"
#include "sound/web/web_sound.h"

namespace {

// Where the page keeps the bundled bank (drive "A:").
constexpr const char* kBundledBank = "/bank";

// The files as the game reads them, remembering whether the last reading
// of NUMMAX or PREGUNTA failed: then the game is at its disk error, and a
// bank the player opens is what its retry reads. OTRAS may well be missing.
class WatchedFiles : public qr::FileSystem {
  public:
    explicit WatchedFiles(qr::FileSystem& files) : files_(files) {}

    std::unique_ptr<qr::DataFile> open(const std::string& name) override {
        auto file = files_.open(name);
        const bool optional = name.size() >= 5 && name.compare(name.size() - 5, 5, "OTRAS") == 0;
        if (optional) {
            return file;
        }
        failed_ = file == nullptr;
        if (!file) {
            return nullptr;
        }
        return std::make_unique<Watched>(std::move(file), failed_);
    }
    bool lastReadingFailed() const { return failed_; }

  private:
    class Watched : public qr::DataFile {
      public:
        Watched(std::unique_ptr<qr::DataFile> file, bool& failed)
            : file_(std::move(file)), failed_(failed) {}
        std::optional<long> readNumber() override { return noted(file_->readNumber()); }
        std::optional<qr::QuestionRecord> readRecord(long number) override {
            return noted(file_->readRecord(number));
        }
        std::optional<qr::OtherForms> readOthers() override { return file_->readOthers(); }

      private:
        template <class T>
        std::optional<T> noted(std::optional<T> value) {
            failed_ = !value.has_value();
            return value;
        }
        std::unique_ptr<qr::DataFile> file_;
        bool& failed_;
    };

    qr::FileSystem& files_;
    bool failed_ = false;
};

struct Options {
    bool mute = false;
    int volume = qr::kFullVolume;
    std::optional<std::string> dataPrefix;
};

// The page writes the arguments itself; anything else is left alone.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--mute") {
            options.mute = true;
        } else if (argument == "--volume" && i + 1 < argc) {
            options.volume = std::atoi(argv[++i]);
        } else if (argument == "--data-prefix" && i + 1 < argc) {
            options.dataPrefix = argv[++i];
        }
    }
    return options;
}

EM_JS(void, pageAttachFiles, (const void* files), { Module.quizroomPage.attachFiles(files); });
EM_JS(void, pageGameOver, (), { Module.quizroomPage.gameOver(); });

}  // namespace

extern "C" {

// The character a code page 437 code shows, for the page's drawing.
EMSCRIPTEN_KEEPALIVE int quizroom_glyph(int code) {
    return static_cast<int>(qr::cp437ToUnicode(static_cast<std::uint8_t>(code)));
}

EMSCRIPTEN_KEEPALIVE int quizroom_reading_failed(const void* files) {
    return static_cast<const WatchedFiles*>(files)->lastReadingFailed() ? 1 : 0;
}

// Builds the bank in directory from the source file, as the bank tool's
// build does. Returns a text the caller frees: the exit status, a line feed,
// and the tool's messages.
EMSCRIPTEN_KEEPALIVE char* quizroom_build_bank(const char* source, const char* directory) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = qr::runBankTool({"build", source, directory}, out, err);
    const std::string result = std::to_string(status) + "\n" + err.str();
    char* text = static_cast<char*>(std::malloc(result.size() + 1));
    if (text != nullptr) {
        std::memcpy(text, result.c_str(), result.size() + 1);
    }
    return text;
}

}  // extern "C"

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    qr::PosixFileSystem disk(kBundledBank);
    WatchedFiles files(disk);
    pageAttachFiles(&files);
    qr::WebConsole console;
    std::unique_ptr<qr::SoundDevice> sound;
    if (options.mute) {
        sound = std::make_unique<qr::SilentSound>();
    } else {
        sound = std::make_unique<qr::WebSound>(options.volume);
    }
    qr::Game game(console, *sound, files);
    if (options.dataPrefix) {
        game.settings.dataPrefix = *options.dataPrefix;
    }
    // A page has no other keyboard to think of: its Ñ key and accented
    // vowels always type.
    game.settings.spanishKeyboard = true;
    qr::runGame(game);
    pageGameOver();
    return 0;
}
