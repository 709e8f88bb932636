// sound_file.cpp -- our own WAV and RF64 writer, and libsndfile for the rest.
//
// libsndfile is opened only when a compressed format is asked for, for the
// same reason as FluidSynth (fluid_api.h).

#include "sound/sound_file.h"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

namespace sound {

namespace {

constexpr int kChannels = 2;
constexpr int kRate = 44100;

void putLE(uint8_t* at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) at[i] = uint8_t(v >> (8 * i));
}

int16_t toPcm16(float s) {
    const float scaled = std::nearbyint(s * 32767.0f);
    return int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

class wavSink : public soundSink {
public:
    explicit wavSink(FILE* f) : f_(f) {}
    ~wavSink() override {
        if (f_) fclose(f_);
    }
    bool write(const float* samples, size_t frames) override {
        pcm_.resize(frames * kChannels);
        for (size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = toPcm16(samples[i]);
        frames_ += frames;
        return fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), f_) == pcm_.size();
    }
    bool finish() override {
        const auto header = wavHeader(frames_, kChannels, kRate);
        const bool ok = fflush(f_) == 0 && fseek(f_, 0, SEEK_SET) == 0 &&
                        fwrite(header.data(), 1, header.size(), f_) == header.size();
        const bool closed = fclose(f_) == 0;
        f_ = nullptr;
        return ok && closed;
    }

private:
    FILE*                f_;
    uint64_t             frames_ = 0;
    std::vector<int16_t> pcm_;
};

#define TRV_SNDFILE_FUNCTIONS(X) X(sf_open) X(sf_close) X(sf_writef_float) X(sf_format_check) X(sf_command) X(sf_strerror)

struct sndfileApi {
#define TRV_SNDFILE_POINTER(name) decltype(&::name) name = nullptr;
    TRV_SNDFILE_FUNCTIONS(TRV_SNDFILE_POINTER)
#undef TRV_SNDFILE_POINTER
};

const sndfileApi* loadSndfile(std::string& why) {
    static std::mutex guard;
    static sndfileApi api;
    static bool loaded = false;
    std::lock_guard<std::mutex> lock(guard);
    if (loaded) return &api;
    void* handle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = "cannot load libsndfile to write this format (Debian's package is libsndfile1); a .wav needs none";
        return nullptr;
    }
#define TRV_SNDFILE_LOOKUP(name) api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name));
    TRV_SNDFILE_FUNCTIONS(TRV_SNDFILE_LOOKUP)
#undef TRV_SNDFILE_LOOKUP
    bool all = true;
#define TRV_SNDFILE_CHECK(name) all = all && api.name;
    TRV_SNDFILE_FUNCTIONS(TRV_SNDFILE_CHECK)
#undef TRV_SNDFILE_CHECK
    if (!all) {
        dlclose(handle);
        why = "the installed libsndfile is too old to write this format";
        return nullptr;
    }
    loaded = true;
    return &api;
}

class sndfileSink : public soundSink {
public:
    sndfileSink(const sndfileApi* api, SNDFILE* f) : api_(api), f_(f) {}
    ~sndfileSink() override {
        if (f_) api_->sf_close(f_);
    }
    bool write(const float* samples, size_t frames) override {
        return api_->sf_writef_float(f_, samples, sf_count_t(frames)) == sf_count_t(frames);
    }
    bool finish() override {
        const int err = api_->sf_close(f_);
        f_ = nullptr;
        return err == 0;
    }

private:
    const sndfileApi* api_;
    SNDFILE*          f_;
};

} // namespace

std::optional<soundFormat> soundFormatFor(const std::string& path) {
    if (path == "-") return soundFormat::wav;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    const std::string ext = path.substr(dot + 1);
    const struct {
        const char* ext;
        soundFormat format;
    } known[] = {{"wav", soundFormat::wav}, {"flac", soundFormat::flac}, {"ogg", soundFormat::ogg},
                 {"oga", soundFormat::ogg}, {"mp3", soundFormat::mp3}};
    for (const auto& k : known)
        if (strcasecmp(ext.c_str(), k.ext) == 0) return k.format;
    return std::nullopt;
}

std::array<uint8_t, kWavHeaderBytes> wavHeader(uint64_t frames, int channels, int rate) {
    constexpr int kBits = 16;
    const uint64_t data = frames * channels * (kBits / 8);
    const uint64_t riff = kWavHeaderBytes - 8 + data;
    const bool rf64 = riff > 0xFFFFFFFFull;
    std::array<uint8_t, kWavHeaderBytes> h{};
    uint8_t* p = h.data();
    memcpy(p, rf64 ? "RF64" : "RIFF", 4);
    putLE(p + 4, rf64 ? 0xFFFFFFFFull : riff, 4);
    memcpy(p + 8, "WAVE", 4);
    memcpy(p + 12, rf64 ? "ds64" : "JUNK", 4);
    putLE(p + 16, 28, 4);
    if (rf64) {
        putLE(p + 20, riff, 8);
        putLE(p + 28, data, 8);
        putLE(p + 36, frames, 8);
        putLE(p + 44, 0, 4); // no table of other chunks' sizes
    }
    memcpy(p + 48, "fmt ", 4);
    putLE(p + 52, 16, 4);
    putLE(p + 56, 1, 2); // PCM
    putLE(p + 58, channels, 2);
    putLE(p + 60, rate, 4);
    putLE(p + 64, uint64_t(rate) * channels * (kBits / 8), 4);
    putLE(p + 68, channels * (kBits / 8), 2);
    putLE(p + 70, kBits, 2);
    memcpy(p + 72, "data", 4);
    putLE(p + 76, rf64 ? 0xFFFFFFFFull : data, 4);
    return h;
}

std::unique_ptr<soundSink> openSoundSink(const std::string& path, soundFormat format, std::string& why) {
    if (format == soundFormat::wav) {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) {
            why = "cannot create the sound file: " + std::string(strerror(errno));
            return nullptr;
        }
        // The header is settled at the end; its room is kept now.
        const std::array<uint8_t, kWavHeaderBytes> room{};
        if (fwrite(room.data(), 1, room.size(), f) != room.size()) {
            fclose(f);
            why = "cannot write the sound file";
            return nullptr;
        }
        return std::make_unique<wavSink>(f);
    }
    const sndfileApi* sf = loadSndfile(why);
    if (!sf) return nullptr;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    const char* name = "";
    switch (format) {
    case soundFormat::flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16, name = "FLAC"; break;
    case soundFormat::ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS, name = "Ogg Vorbis"; break;
    case soundFormat::mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, name = "MP3"; break;
    case soundFormat::wav: break;
    }
    if (!sf->sf_format_check(&info)) {
        why = std::string("the installed libsndfile cannot write ") + name + "; choose .wav, .flac or .ogg";
        return nullptr;
    }
    SNDFILE* f = sf->sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        why = std::string("cannot create the sound file: ") + sf->sf_strerror(nullptr);
        return nullptr;
    }
    // Loud peaks are clipped, as in the WAV, rather than wrapped round.
    sf->sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::make_unique<sndfileSink>(sf, f);
}

} // namespace sound
