#include "sound/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "i18n/messages.h"

namespace qr {
namespace {

constexpr std::uint32_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;

void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

std::array<std::uint8_t, kWavHeaderBytes> header(int sampleRate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(&h[16], 16);  // size of the format chunk
    put16(&h[20], 1);   // PCM
    put16(&h[22], 1);   // mono
    put32(&h[24], static_cast<std::uint32_t>(sampleRate));
    put32(&h[28], static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    put16(&h[32], 2);                                           // bytes per frame
    put16(&h[34], 16);                                          // bits per sample
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], dataBytes);
    return h;
}

}  // namespace

bool WavWriter::open(const std::string& path, int sampleRate, std::string& error) {
    close();
    auto refuse = [&](const std::string& why) {
        error = fill(tr("cannot write the audio file '%1$s': %2$s"), path, why);
        close();
        return false;
    };
    // The header is rewritten after every block, which a pipe cannot take;
    // and opening a FIFO for writing would wait until something reads it.
    const std::string notAFile = tr("it is a pipe, and a WAV file needs a regular file");
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return refuse(notAFile);
    }
    // Without blocking, should a FIFO have appeared there since.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0644);
    if (fd_ < 0) {
        return refuse(errno == ENXIO ? notAFile : std::strerror(errno));
    }
    if (::fstat(fd_, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return refuse(notAFile);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    failed_ = false;
    dataBytes_ = 0;
    sampleRate_ = sampleRate;
    const auto h = header(sampleRate, 0);
    if (!writeAll(h.data(), h.size(), 0)) {
        return refuse(std::strerror(errno));
    }
    return true;
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    if (fd_ < 0 || failed_) {
        return false;
    }
    if (samples.empty()) {
        return true;
    }
    if (samples.size_bytes() > kMaxDataBytes - dataBytes_) {
        failed_ = true;
        return false;
    }
    std::vector<std::uint8_t> bytes(samples.size_bytes());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    }
    const long long end = static_cast<long long>(kWavHeaderBytes) + dataBytes_;
    // The samples first, then the sizes that admit them: the header never
    // claims more than the file holds.
    if (!writeAll(bytes.data(), bytes.size(), end)) {
        // Drop a partial block so the header and the file agree again.
        if (::ftruncate(fd_, end) != 0) {
            // Nothing more to do; the header still describes a valid prefix.
        }
        failed_ = true;
        return false;
    }
    dataBytes_ += static_cast<std::uint32_t>(bytes.size());
    // Both sizes in one write, so they never disagree with each other.
    const auto h = header(sampleRate_, dataBytes_);
    failed_ = !writeAll(h.data(), h.size(), 0);
    return !failed_;
}

bool WavWriter::writeAll(const void* data, std::size_t size, long long offset) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, at, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

void WavWriter::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace qr
