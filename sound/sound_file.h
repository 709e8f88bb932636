// sound_file.h -- the rendered sound written out: 16-bit WAV (RF64 once the
// data outgrows what a WAV header can count), or FLAC, Ogg Vorbis and MP3
// through libsndfile.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sound {

enum class soundFormat { wav, flac, ogg, mp3 };

// The format a file name asks for by its extension (any case); "-" is WAV.
std::optional<soundFormat> soundFormatFor(const std::string& path);

// The 80-byte header of a 16-bit PCM file of frames frames. The same size
// either way: a WAV keeps a 28-byte JUNK chunk where an RF64 file has its
// 64-bit sizes (ds64), so the header can be settled after the data.
constexpr size_t kWavHeaderBytes = 80;
std::array<uint8_t, kWavHeaderBytes> wavHeader(uint64_t frames, int channels, int rate);

// Interleaved stereo float samples, full scale 1.0, in; a file out. Every
// byte is checked on its way: a short write fails the file, whatever the
// format's own writer would have made of it.
class soundSink {
public:
    virtual ~soundSink() = default;
    virtual bool write(const float* samples, size_t frames) = 0;
    // Completes the file; false when anything written did not reach it.
    virtual bool finish() = 0;
    // Why a write failed, as the system says it ("No space left on device").
    const std::string& why() const { return why_; }

protected:
    std::string why_;
};

// A sink writing the file open on fd, which it neither closes nor owns
// (a fileReplace's temporary file). Null with why on failure.
std::unique_ptr<soundSink> openSoundSink(int fd, soundFormat format, std::string& why);

} // namespace sound
