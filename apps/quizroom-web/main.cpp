// The game in a web page: the page's console and sound, the bundled bank
// and the message catalogues that the page puts in the module's file system
// (/bank, /locale) before main, a bank the player opens put there too, and
// the bank tool's build for a source opened in the page. Messages follow the
// LANG the page sets; the game's screens are Spanish whatever it says.
//
// The page starts it as: quizroom-web [--mute] [--volume N] [--data-prefix P]

#include <emscripten.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "flow/main_loop.h"
#include "game/game.h"
#include "i18n/messages.h"
#include "questions/format/record.h"
#include "questions/platform/posix_files.h"
#include "questions/tool/bank_tool.h"
#include "screen/charset/cp437.h"
#include "screen/web/web_console.h"
#include "sound/sound_device.h"
#include "sound/web/web_sound.h"

namespace {

using qr::CountedText;
using qr::mark;
using qr::markCounted;

// Where the page keeps the bundled bank (drive "A:") and the catalogues.
constexpr const char* kBundledBank = "/bank";
constexpr const char* kCatalogues = "/locale";

// What the page says under the disk error screen: the file and its fault.
constexpr const char* kMissing = mark("%1$s: the file is missing");
constexpr const char* kNotAFile = mark("%1$s: is not a file");
constexpr const char* kUnopened = mark("%1$s: cannot be opened: %2$s");
constexpr const char* kUnread = mark("%1$s: cannot be read: %2$s");
constexpr const char* kNoCount = mark("%1$s: holds no count (digits and a line end)");
constexpr const char* kCountOutside = mark("%1$s: count %2$s is outside 1 to %3$s");
constexpr CountedText kRecordBeyond =
    markCounted("%1$s: record %2$s cannot be read: the file holds only %3$s whole record",
                "%1$s: record %2$s cannot be read: the file holds only %3$s whole records");
// A bank tool's message on its source's line, as the page shows it.
constexpr const char* kOnLine = mark("%1$s, line %2$s: %3$s");

EM_JS(void, pageAttachFiles, (const void* files), { Module.quizroomPage.attachFiles(files); });
EM_JS(void, pageGameOver, (), { Module.quizroomPage.gameOver(); });
// The words under the disk error screen; empty once the reading succeeds.
EM_JS(void, pageDiskTrouble, (const char* words),
      { Module.quizroomPage.diskTrouble(UTF8ToString(words)); });

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The files as the game reads them, remembering whether the last reading
// of NUMMAX or PREGUNTA failed: then the game is at its disk error, and a
// bank the player opens is what its retry reads. Each failure is told to
// the page in words; OTRAS may well be missing, and is not watched.
class WatchedFiles : public qr::FileSystem {
  public:
    explicit WatchedFiles(qr::PosixFileSystem& files) : files_(files) {}

    std::unique_ptr<qr::DataFile> open(const std::string& name) override {
        auto file = files_.open(name);
        const bool optional = name.size() >= 5 && name.compare(name.size() - 5, 5, "OTRAS") == 0;
        if (optional) {
            return file;
        }
        if (!file) {
            fail(whyNotOpened(name));
            return nullptr;
        }
        succeed();
        return std::make_unique<Watched>(std::move(file), *this, name);
    }
    bool lastReadingFailed() const { return failed_; }

  private:
    class Watched : public qr::DataFile {
      public:
        Watched(std::unique_ptr<qr::DataFile> file, WatchedFiles& files, std::string name)
            : file_(std::move(file)), files_(files), name_(std::move(name)) {}
        std::optional<long> readNumber() override {
            const std::optional<long> count = file_->readNumber();
            const std::string shown = baseName(name_);
            if (!count) {
                files_.fail(qr::fill(qr::tr(kNoCount), shown));
            } else if (*count < 1 || *count > qr::kMaxBankSize) {
                // The game takes it for a failed reading too.
                files_.fail(qr::fill(qr::tr(kCountOutside), shown, *count, qr::kMaxBankSize));
            } else {
                files_.succeed();
            }
            return count;
        }
        std::optional<qr::QuestionRecord> readRecord(long number) override {
            auto record = file_->readRecord(number);
            if (record) {
                files_.succeed();
            } else {
                files_.fail(files_.whyNoRecord(name_, number));
            }
            return record;
        }
        std::optional<qr::OtherForms> readOthers() override { return file_->readOthers(); }

      private:
        std::unique_ptr<qr::DataFile> file_;
        WatchedFiles& files_;
        std::string name_;
    };

    void fail(const std::string& words) {
        failed_ = true;
        told_ = true;
        pageDiskTrouble(words.c_str());
    }
    void succeed() {
        failed_ = false;
        if (told_) {
            told_ = false;
            pageDiskTrouble("");
        }
    }

    std::string whyNotOpened(const std::string& name) const {
        const std::string shown = baseName(name);
        struct stat info {};
        if (::stat(files_.resolve(name).c_str(), &info) != 0) {
            return errno == ENOENT ? qr::fill(qr::tr(kMissing), shown)
                                   : qr::fill(qr::tr(kUnopened), shown, std::strerror(errno));
        }
        if (!S_ISREG(info.st_mode)) {
            return qr::fill(qr::tr(kNotAFile), shown);
        }
        return qr::fill(qr::tr(kUnopened), shown, std::strerror(EACCES));
    }
    std::string whyNoRecord(const std::string& name, long number) const {
        const std::string shown = baseName(name);
        struct stat info {};
        if (::stat(files_.resolve(name).c_str(), &info) != 0) {
            return qr::fill(qr::tr(kUnread), shown, std::strerror(errno));
        }
        const auto whole = static_cast<unsigned long>(info.st_size) / qr::kRecordSize;
        return qr::fill(qr::trn(kRecordBeyond.one, kRecordBeyond.many, whole), shown, number,
                        whole);
    }

    qr::PosixFileSystem& files_;
    bool failed_ = false;
    bool told_ = false;  // the page shows words of a failure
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

// The tool's "SOURCE:12: message" as "SOURCE, line 12: message" in the
// page's language; any other line as it is.
std::string onItsLine(const std::string& line, const std::string& source) {
    const std::string prefix = source + ":";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return line;
    }
    std::size_t at = prefix.size();
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        ++at;
    }
    if (at == prefix.size() || line.compare(at, 2, ": ") != 0) {
        return line;
    }
    return qr::fill(qr::tr(kOnLine), source, line.substr(prefix.size(), at - prefix.size()),
                    line.substr(at + 2));
}

char* copied(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

}  // namespace

extern "C" {

// The C library's gettext maps a catalogue with this. Its own version in
// this emscripten reads the file's size through a stat of another layout,
// gets a wrong size and runs past the catalogue's end; this one, linked
// ahead of it, asks the plain fstat.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's own name, on purpose
const unsigned char* __map_file(const char* pathname, std::size_t* size) {
    const int fd = ::open(pathname, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &info) == 0) {
        map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        *size = static_cast<std::size_t>(info.st_size);
    }
    ::close(fd);
    return map == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(map);
}

// The character a code page 437 code shows, for the page's drawing.
EMSCRIPTEN_KEEPALIVE int quizroom_glyph(int code) {
    return static_cast<int>(qr::cp437ToUnicode(static_cast<std::uint8_t>(code)));
}

EMSCRIPTEN_KEEPALIVE int quizroom_reading_failed(const void* files) {
    return static_cast<const WatchedFiles*>(files)->lastReadingFailed() ? 1 : 0;
}

// Builds the bank in directory from the source file, as the bank tool's
// build does. Returns a text the caller frees, one item a line: the exit
// status, then "F path" for each file of the bank written, then "M text"
// for each of the tool's messages, in the page's language.
EMSCRIPTEN_KEEPALIVE char* quizroom_build_bank(const char* source, const char* directory) {
    qr::startMessagesIn(kCatalogues);  // this instance may not have run main
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> written;
    const int status =
        qr::runBankTool({"build", "--", source, directory}, out, err, {nullptr, &written});
    std::string result = std::to_string(status) + "\n";
    for (const std::string& file : written) {
        result += "F " + file + "\n";
    }
    std::istringstream told(err.str());
    for (std::string line; std::getline(told, line);) {
        if (!line.empty()) {
            result += "M " + onItsLine(line, source) + "\n";
        }
    }
    return copied(result);
}

}  // extern "C"

int main(int argc, char** argv) {
    qr::startMessagesIn(kCatalogues);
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
