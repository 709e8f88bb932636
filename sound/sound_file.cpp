// sound_file.cpp -- our own WAV and RF64 writer, and libsndfile for the rest.
//
// libsndfile is opened only when a compressed format is asked for, for the
// same reason as FluidSynth (fluid_api.h).

#include "sound/sound_file.h"

#include <dlfcn.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

#include "conversion/file_replace.h"
#include "conversion/rounding.h"

namespace sound {

namespace {

// Writes stereo sound at 44100 frames a second to an open descriptor, through one of two sinks
// that openSoundSink picks by format. wavSink converts samples and writes them itself, leaving
// room for the header and filling it in at the end; sndfileSink hands them to libsndfile, which
// writes back through the callbacks in checkedIo. Both send their bytes through a checkedFile,
// whose first failure sticks and makes later writes and finish fail. A caller writes any number of
// blocks and then calls finish once, as the file is complete only after that.
constexpr int kChannels = 2;
constexpr int kRate = 44100;

void putLE(uint8_t* at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) at[i] = uint8_t(v >> (8 * i));
}

// Clamped before the cast, so that a peak too loud for 16 bits stays at the limit: 1.0 gives
// 32767, and both 1.5 and 2.0 give 32767 as well.
int16_t toPcm16(float s) {
    return int16_t(roundedToEven(std::clamp(s * 32767.0f, -32768.0f, 32767.0f)));
}

// The file's bytes: each write whole or the sink failed, with the reason
// kept; nothing more is written after a failure.
class checkedFile {
public:
    explicit checkedFile(int fd) : fd_(fd), put_(descriptorSink(fd)) {}
    bool put(const void* bytes, size_t count) {
        if (failed_) return false;
        if (put_(static_cast<const char*>(bytes), count)) return true;
        failed_ = true;
        why_ = errno ? strerror(errno) : "the file could not take it all";
        return false;
    }
    bool failed() const { return failed_; }
    const std::string& why() const { return why_; }
    int fd() const { return fd_; }

private:
    int         fd_;
    streamSink  put_;
    bool        failed_ = false;
    std::string why_;
};

class wavSink : public soundSink {
public:
    explicit wavSink(int fd) : file_(fd) {
        // The header is settled at the end; its room is kept now.
        const std::array<uint8_t, kWavHeaderBytes> room{};
        // The result can be dropped here: checkedFile remembers a failure, and the next write or
        // finish reports it.
        file_.put(room.data(), room.size());
    }
    bool write(const float* samples, size_t frames) override {
        pcm_.resize(frames * kChannels);
        for (size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = toPcm16(samples[i]);
        frames_ += frames;
        return file_.put(pcm_.data(), pcm_.size() * sizeof(int16_t)) || (why_ = file_.why(), false);
    }
    bool finish() override {
        const auto header = wavHeader(frames_, kChannels, kRate);
        // Goes back over the room kept by the constructor, so the descriptor must be seekable and
        // the sound must begin at its offset 0. After an earlier failure the seek is left out, and
        // put below returns false with the first reason kept.
        if (!file_.failed() && lseek(file_.fd(), 0, SEEK_SET) != 0) return why_ = strerror(errno), false;
        return file_.put(header.data(), header.size()) || (why_ = file_.why(), false);
    }

private:
    checkedFile          file_;
    uint64_t             frames_ = 0;
    std::vector<int16_t> pcm_;
};

// The one list of libsndfile functions used. It is expanded three times, to declare the pointers,
// look them up and check them, so a function added here is covered in all three places.
#define TRV_SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_close) X(sf_writef_float) X(sf_format_check) X(sf_command) X(sf_strerror)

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
    // Set only once every function was found, so a caller never gets a half-filled table. A failed
    // load is not remembered: the next call tries again. After success the library stays open,
    // because the pointers lead into it.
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

// libsndfile's virtual I/O on a checked file: its writers do not all
// report a failed write (the MP3 one ignores them), so the failure is seen
// here and the sink fails whatever libsndfile says.
sf_count_t vioLength(void* data) {
    struct stat st{};
    return fstat(static_cast<checkedFile*>(data)->fd(), &st) == 0 ? sf_count_t(st.st_size) : -1;
}
sf_count_t vioSeek(sf_count_t offset, int whence, void* data) {
    return sf_count_t(lseek(static_cast<checkedFile*>(data)->fd(), off_t(offset), whence));
}
// An error is told to libsndfile as 0 bytes, the same as the end of the file.
sf_count_t vioRead(void* to, sf_count_t count, void* data) {
    const ssize_t n = read(static_cast<checkedFile*>(data)->fd(), to, size_t(count));
    return n < 0 ? 0 : sf_count_t(n);
}
// Reports 0 on failure, but the sink does not depend on libsndfile passing that on: it asks
// checkedFile itself.
sf_count_t vioWrite(const void* from, sf_count_t count, void* data) {
    return static_cast<checkedFile*>(data)->put(from, size_t(count)) ? count : 0;
}
sf_count_t vioTell(void* data) { return sf_count_t(lseek(static_cast<checkedFile*>(data)->fd(), 0, SEEK_CUR)); }

// Filled by position, so the order must stay that of SF_VIRTUAL_IO's fields: length, seek, read,
// write, tell.
SF_VIRTUAL_IO checkedIo = {vioLength, vioSeek, vioRead, vioWrite, vioTell};

class sndfileSink : public soundSink {
public:
    sndfileSink(const sndfileApi* api, int fd) : api_(api), file_(std::make_unique<checkedFile>(fd)) {}
    ~sndfileSink() override {
        // Closing can still write through the callbacks. file_ is alive at this point, since
        // members are destroyed only after the destructor's body.
        if (f_) api_->sf_close(f_);
    }
    bool open(SF_INFO& info, std::string& why) {
        f_ = api_->sf_open_virtual(&checkedIo, SFM_WRITE, &info, file_.get());
        // Without a handle, sf_strerror tells why the last open failed.
        if (!f_) why = std::string("cannot create the sound file: ") + api_->sf_strerror(nullptr);
        return f_ != nullptr;
    }
    SNDFILE* file() const { return f_; }
    bool write(const float* samples, size_t frames) override {
        // The encoder may hold samples back, so a failed write can belong to an earlier block or
        // show only in finish.
        const bool ok = api_->sf_writef_float(f_, samples, sf_count_t(frames)) == sf_count_t(frames) && !file_->failed();
        if (!ok) why_ = file_->failed() ? file_->why() : api_->sf_strerror(f_);
        return ok;
    }
    bool finish() override {
        // Closing flushes what the encoder still holds, so the file's state is looked at only
        // afterwards. f_ is then cleared, or the destructor would close it a second time.
        const int err = api_->sf_close(f_);
        f_ = nullptr;
        if (file_->failed()) why_ = file_->why();
        else if (err != 0) why_ = "the encoder failed";
        return err == 0 && !file_->failed();
    }

private:
    const sndfileApi*            api_;
    std::unique_ptr<checkedFile> file_; // where libsndfile's callbacks find it
    SNDFILE*                     f_ = nullptr;
};

} // namespace

std::optional<soundFormat> soundFormatFor(const std::string& path) {
    if (path == "-") return soundFormat::wav;
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "my.songs/take" has no extension, while
    // "take.WAV" is a WAV.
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
    // The RIFF size leaves out its own first 8 bytes. One second of stereo is 44100 * 2 * 2 =
    // 176400 bytes of data and a size of 72 + 176400 = 176472. From 1073741806 stereo frames on,
    // about 6 hours 45 minutes at 44100, the size no longer fits 32 bits and the header becomes
    // RF64.
    const uint64_t riff = kWavHeaderBytes - 8 + data;
    const bool rf64 = riff > 0xFFFFFFFFull;
    std::array<uint8_t, kWavHeaderBytes> h{};
    uint8_t* p = h.data();
    memcpy(p, rf64 ? "RF64" : "RIFF", 4);
    putLE(p + 4, rf64 ? 0xFFFFFFFFull : riff, 4);
    memcpy(p + 8, "WAVE", 4);
    memcpy(p + 12, rf64 ? "ds64" : "JUNK", 4);
    // The 28 bytes of this chunk run from offset 20 to 47, which puts "fmt " at 48 in both forms.
    // In a plain WAV they stay zero.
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
    // In an RF64 file all ones here, as in the RIFF size above, sends the reader to the ds64 chunk
    // for the real size.
    putLE(p + 76, rf64 ? 0xFFFFFFFFull : data, 4);
    return h;
}

std::unique_ptr<soundSink> openSoundSink(int fd, soundFormat format, std::string& why) {
    if (format == soundFormat::wav) return std::make_unique<wavSink>(fd);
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
    // Which formats libsndfile can write depends on how it was built, so it is asked before
    // anything is created.
    if (!sf->sf_format_check(&info)) {
        why = std::string("the installed libsndfile cannot write ") + name + "; choose .wav, .flac or .ogg";
        return nullptr;
    }
    auto sink = std::make_unique<sndfileSink>(sf, fd);
    if (!sink->open(info, why)) return nullptr;
    // Loud peaks are clipped, as in the WAV, rather than wrapped round.
    sf->sf_command(sink->file(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return sink;
}

} // namespace sound
