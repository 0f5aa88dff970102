#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/signal_analysis.h"
#include "sound/wav_file.h"
#include "sound/wav_sound.h"
#include "sound/wav_writer.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using testing::readWav;
using testing::WavFile;

class Wav : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quizroom-wav-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file(const char* name) const { return dir_ / name; }

    static std::vector<std::int16_t> block(int n, std::int16_t first) {
        std::vector<std::int16_t> b(n);
        for (int i = 0; i < n; ++i) {
            b[i] = static_cast<std::int16_t>(first + i * 7);
        }
        return b;
    }

  private:
    fs::path dir_;
};

TEST_F(Wav, TheFileIsValidAfterEveryBlockAndHoldsTheSamples) {
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file("a.wav"), 22050, error)) << error;
    std::vector<std::int16_t> all;
    EXPECT_EQ(readWav(file("a.wav")).problem, "");
    for (int n : {480, 1, 0, 333, -32768}) {
        const auto b = block(n < 0 ? 2 : n, n < 0 ? -32768 : 100);
        ASSERT_TRUE(writer.write(b));
        all.insert(all.end(), b.begin(), b.end());
        const WavFile wav = readWav(file("a.wav"));  // the writer still open
        ASSERT_EQ(wav.problem, "") << "after " << all.size() << " samples";
        EXPECT_EQ(wav.rate, 22050u);
        EXPECT_EQ(wav.samples, all);
    }
    writer.close();
    EXPECT_EQ(readWav(file("a.wav")).samples, all);
}

TEST_F(Wav, AProgramKilledMidWayLeavesAValidFile) {
    const fs::path path = file("killed.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WavWriter writer;
        std::string error;
        if (!writer.open(path, 48000, error)) {
            _exit(2);
        }
        for (int i = 0; i < 5; ++i) {
            writer.write(block(480, static_cast<std::int16_t>(i)));
        }
        raise(SIGKILL);  // no close, no destructor
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const WavFile wav = readWav(path);
    EXPECT_EQ(wav.problem, "");
    EXPECT_EQ(wav.samples.size(), 5u * 480u);
}

TEST_F(Wav, AnUnwritablePathIsReported) {
    WavWriter writer;
    std::string error;
    const std::string path = file("no/such/dir/x.wav");
    EXPECT_FALSE(writer.open(path, 48000, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.write(block(10, 0)));

    error.clear();
    EXPECT_EQ(WavFileSound::open(path, error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(Wav, APipeIsRefusedAtOnceWhetherOrNotAnythingReadsIt) {
    const fs::path fifo = file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "with a reader" : "with no reader");
        const int readEnd = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        WavWriter writer;
        std::string error;
        EXPECT_FALSE(writer.open(fifo, 48000, error));  // with no reader this used to hang
        EXPECT_NE(error.find("pipe"), std::string::npos) << error;
        EXPECT_NE(error.find(fifo.string()), std::string::npos) << error;
        if (readEnd >= 0) {
            ::close(readEnd);
        }
    }
}

TEST_F(Wav, AFileSizeLimitEndsTheFileWhichStaysValid) {
    // As the game runs it: SIGXFSZ ignored, so the write that crosses the
    // limit fails (EFBIG) instead of ending the process.
    const fs::path path = file("limited.wav");
    constexpr rlim_t kLimit = 10000;  // bytes: the limit falls inside a block
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        WavWriter writer;
        std::string error;
        if (!writer.open(path, 48000, error)) {
            _exit(2);
        }
        int blocks = 0;
        while (blocks < 100 && writer.write(block(480, static_cast<std::int16_t>(blocks)))) {
            ++blocks;
        }
        // Refused from then on, and still no signal.
        _exit(blocks < 100 && !writer.write(block(480, 0)) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const WavFile wav = readWav(path);
    EXPECT_EQ(wav.problem, "");
    EXPECT_LE(fs::file_size(path), kLimit);
    EXPECT_EQ(wav.samples.size(), (kLimit - kWavHeaderBytes) / (2 * 480) * 480)
        << "every whole block that fitted, and nothing of the one that did not";
}

}  // namespace
}  // namespace qr
