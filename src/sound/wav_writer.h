#pragma once
// A 16-bit mono WAV file that is valid at every moment: the sizes in its
// header are rewritten after each block, so a program ended by a signal
// still leaves a file any player reads.

#include <cstdint>
#include <span>
#include <string>

namespace qr {

inline constexpr std::size_t kWavHeaderBytes = 44;

class WavWriter {
  public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(); }

    // Creates (or empties) the file and writes a header for no samples.
    // False, with the reason in error, when the file cannot be written,
    // at once for a FIFO or socket (nothing waits for a reader).
    bool open(const std::string& path, int sampleRate, std::string& error);
    // Appends the samples and updates the header. False once the file takes
    // no more (write error, disk full, a file-size limit when SIGXFSZ is
    // ignored, the format's 4 GiB limit); what was written before stays a
    // valid file.
    bool write(std::span<const std::int16_t> samples);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    std::uint32_t dataBytes() const { return dataBytes_; }

  private:
    bool writeAll(const void* data, std::size_t size, long long offset);

    int fd_ = -1;
    int sampleRate_ = 0;
    bool failed_ = false;
    std::uint32_t dataBytes_ = 0;
};

}  // namespace qr
