// render.cpp -- FluidSynth's player and file renderer, driven block by block
// so the time source is the rendered samples and never a clock.
//
// The library is opened only when a WAV is asked for: linked in, it and its
// sixty-odd dependencies would be loaded by every conversion, tripling the
// start-up of a short one. The header still gives the types.

#include "cli/render.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "conversion/file_replace.h"
#include "conversion/text_snapshot.h"

namespace cli {

namespace {

// Every library function this code calls through fl has to be listed here. The list is expanded
// twice, once to declare the pointers and once to look them up, so the two cannot drift apart.
// Each name is also a requirement: loadFluid rejects a library that lacks even one.
#define TRV_FLUID_FUNCTIONS(X)                                                                     \
    X(fluid_set_log_function)                                                                      \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_getint)                                                                       \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_handle_midi_event)                                                               \
    X(fluid_midi_event_get_type)                                                                   \
    X(fluid_midi_event_get_channel)                                                                \
    X(new_fluid_player)                                                                            \
    X(delete_fluid_player)                                                                         \
    X(fluid_player_add)                                                                            \
    X(fluid_player_set_playback_callback)                                                          \
    X(fluid_player_play)                                                                           \
    X(fluid_player_get_status)                                                                     \
    X(fluid_player_get_total_ticks)                                                                \
    X(fluid_player_get_current_tick)                                                               \
    X(new_fluid_file_renderer)                                                                     \
    X(delete_fluid_file_renderer)                                                                  \
    X(fluid_file_renderer_process_block)

// The pointers bear the functions' own names, so a call reads fl->new_fluid_synth(...). The :: in
// decltype reaches the header's declaration rather than the member being declared, and since
// decltype evaluates nothing, no link-time reference to the library arises.
struct fluidApi {
#define TRV_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TRV_FLUID_FUNCTIONS(TRV_FLUID_POINTER)
#undef TRV_FLUID_POINTER
};

// Set once a library has been opened with every function found; the
// library then stays loaded for the life of the process.
const fluidApi* fl = nullptr;

// Fills the table behind fl, which must be set before anything else here calls FluidSynth. Asking
// again for the library already loaded returns at once. On failure why is set, and fl, api and
// loadedFrom keep what an earlier success gave them.
bool loadFluid(const std::string& library, std::string& why) {
    static fluidApi api;
    static std::string loadedFrom;
    if (fl && loadedFrom == library) return true;
    // RTLD_NOW makes unresolved functions fail here, where they can be reported, and not at a
    // first call in the middle of a render. RTLD_LOCAL keeps the library's symbols from resolving
    // references in libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null and clears its message once read, so it is called once and the
        // result kept.
        const char* err = dlerror();
        why = "cannot load FluidSynth to render the WAV (Debian's package is libfluidsynth3): " +
              std::string(err ? err : library + " not found");
        return false;
    }
    // The lookups go into a local table, so a library with a function missing never leaves api
    // half overwritten.
    fluidApi found;
    const char* missing = nullptr;
// Expands to two statements, so it cannot stand as the body of an unbraced if. The lookup goes on
// after a failure, but only the first missing name is kept for the message.
#define TRV_FLUID_LOOKUP(name)                                                                     \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));                    \
    if (!found.name && !missing) missing = #name;
    TRV_FLUID_FUNCTIONS(TRV_FLUID_LOOKUP)
#undef TRV_FLUID_LOOKUP
    if (missing) {
        // missing points to a string literal made by #name in this program, not into the library,
        // so it can still be printed after the close.
        dlclose(handle);
        why = "cannot load FluidSynth to render the WAV: " + library + " has no " + missing +
              " (FluidSynth 2 is needed)";
        return false;
    }
    api = found;
    loadedFrom = library;
    fl = &api;
    return true;
}

constexpr double kSampleRate = 44100;
constexpr double kTailSeconds = 2.0; // lets the last notes and the reverb die away
constexpr double kGain = 0.4;        // twice FluidSynth's default: a full band peaks near -8 dBFS
constexpr int kBarWidth = 40;

// FluidSynth's own messages: errors kept for our one message, the rest dropped.
std::string lastFluidError;

// Each error overwrites the one before, so a failure message quotes the latest. The text is copied
// into the string.
void keepError(int, const char* message, void*) { lastFluidError = message; }
void dropMessage(int, const char*, void*) {}

// Bit n of channels set means channel n is heard: 0x0201 lets channels 0 and 9 sound and silences
// the other fourteen.
struct muting {
    fluid_synth_t* synth;
    uint16_t       channels;
};

// Note-ons of silenced channels never reach the synth; everything else does.
int playOrMute(void* data, fluid_midi_event_t* event) {
    auto* m = static_cast<muting*>(data);
    const int type = fl->fluid_midi_event_get_type(event);
    const int channel = fl->fluid_midi_event_get_channel(event);
    // 0x90 is the note-on status. Program changes, controllers and note-offs of a silenced channel
    // still pass. FLUID_OK tells the player that the dropped event was dealt with.
    if (type == 0x90 && !(m->channels & (1u << channel))) return FLUID_OK;
    return fl->fluid_synth_handle_midi_event(m->synth, event);
}

// fraction must lie between 0 and 1. For 0.33, 13.2 + 0.5 truncates to 13 marks, resize adds 27
// dots, and the figure is 33%. The carriage return redraws over the same line, and without a
// newline the flush makes it show.
void drawBar(double fraction) {
    const int done = static_cast<int>(fraction * kBarWidth + 0.5);
    std::string bar(done, '#');
    bar.resize(kBarWidth, '.');
    fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(fraction * 100 + 0.5));
    fflush(stderr);
}

// One overload for each handle type, so a single deleter serves all the owned pointers. They go
// through fl, which must therefore stay set while any handle lives.
struct fluidDeleter {
    void operator()(fluid_settings_t* p) const { fl->delete_fluid_settings(p); }
    void operator()(fluid_synth_t* p) const { fl->delete_fluid_synth(p); }
    void operator()(fluid_player_t* p) const { fl->delete_fluid_player(p); }
    void operator()(fluid_file_renderer_t* p) const { fl->delete_fluid_file_renderer(p); }
};
template <typename T>
using owned = std::unique_ptr<T, fluidDeleter>;

// A SoundFont is read only when it is a regular file, opened without waiting
// (a named pipe would hang FluidSynth's loader); why says what it is else.
bool readable(const std::string& path, std::string& why) {
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// SoundFont 2 and 3 files are RIFF forms of type sfbk; FluidSynth also reads DLS.
bool looksLikeSoundFont(const std::string& path) {
    std::string why;
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return false;
    // Bytes 0 to 3 hold RIFF, 4 to 7 a size that is not checked, and 8 to 11 the form type. A file
    // shorter than 12 bytes or a failed read gives another n and is refused.
    char head[12] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return n == sizeof head && memcmp(head, "RIFF", 4) == 0 &&
           (memcmp(head + 8, "sfbk", 4) == 0 || memcmp(head + 8, "DLS ", 4) == 0);
}

// Needs loadFluid to have succeeded. Each object is built on an earlier one, and the declaration
// order matters: on an early return they are destroyed in reverse, renderer and player before the
// synth, and the settings last.
bool render(const renderJob& job, const std::string& to, std::string& why) {
    owned<fluid_settings_t> settings(fl->new_fluid_settings());
    // The settings are filled in before the synth, player and renderer are created, because those
    // read them at creation.
    fl->fluid_settings_setstr(settings.get(), "audio.file.name", to.c_str());
    fl->fluid_settings_setstr(settings.get(), "audio.file.type", "wav");
    fl->fluid_settings_setstr(settings.get(), "audio.file.format", "s16");
    fl->fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fl->fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    fl->fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    fl->fluid_settings_setnum(settings.get(), "synth.gain", kGain);

    owned<fluid_synth_t> synth(fl->new_fluid_synth(settings.get()));
    if (!synth) {
        why = "cannot start the synthesizer: " + lastFluidError;
        return false;
    }
    // The 1 resets the channels' presets, so that they take their instruments from the font just
    // loaded.
    if (fl->fluid_synth_sfload(synth.get(), job.soundfont.c_str(), 1) == FLUID_FAILED) {
        why = "cannot load the SoundFont " + job.soundfont;
        return false;
    }
    owned<fluid_player_t> player(fl->new_fluid_player(synth.get()));
    if (!player || fl->fluid_player_add(player.get(), job.midi.c_str()) != FLUID_OK) {
        why = "cannot read the MIDI file " + job.midi;
        return false;
    }
    // The callback replaces the player's default of handing events straight to the synth, which is
    // why playOrMute has to forward what it does not drop.
    muting mute{synth.get(), job.channels};
    fl->fluid_player_set_playback_callback(player.get(), playOrMute, &mute);

    owned<fluid_file_renderer_t> renderer(fl->new_fluid_file_renderer(synth.get()));
    if (!renderer) {
        why = "cannot write the WAV file: " + lastFluidError;
        return false;
    }
    // Samples in one rendered block; 64 stands if the setting cannot be read. The tail below
    // divides by it.
    int period = 64;
    fl->fluid_settings_getint(settings.get(), "audio.period-size", &period);

    if (fl->fluid_player_play(player.get()) != FLUID_OK) {
        why = "cannot play the MIDI file " + job.midi;
        return false;
    }
    int blocks = 0;
    // Rendering a block is what moves the player's time on, so the status changes only because the
    // loop body runs.
    while (fl->fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (fl->fluid_file_renderer_process_block(renderer.get()) != FLUID_OK) {
            why = "cannot write the WAV file";
            return false;
        }
        // With blocks of 64 samples the bar is redrawn every 32768 samples, about 0.74 seconds of
        // music. The test on total avoids dividing by zero.
        if (job.progress && ++blocks % 512 == 0) {
            const int total = fl->fluid_player_get_total_ticks(player.get());
            if (total > 0) drawBar(std::min(1.0, double(fl->fluid_player_get_current_tick(player.get())) / total));
        }
    }
    // With a period of 64, 2.0 * 44100 / 64 is 1378.125, so i runs from 0 to 1378: 1379 blocks,
    // just over two seconds.
    for (int i = 0; i < kTailSeconds * kSampleRate / period; ++i)
        if (fl->fluid_file_renderer_process_block(renderer.get()) != FLUID_OK) {
            why = "cannot write the WAV file";
            return false;
        }
    // The loop draws only at every 512th block and may stop short of the end, so the full bar is
    // drawn here and its line ended.
    if (job.progress) {
        drawBar(1.0);
        fputc('\n', stderr);
    }
    // The file is complete only once the renderer has closed it.
    renderer.reset();
    return true;
}

} // namespace

std::string standardSoundFont() { return "/usr/share/sounds/sf2/FluidR3_GM.sf2"; }

// The option wins over the environment, and that over the standard path. A named font that fails
// is an error and does not fall through to the next choice. An empty result means failure, with
// why set.
std::string findSoundFont(const std::string& option, const std::string& env, std::string& why) {
    std::string path;
    std::string from;
    if (!option.empty()) {
        path = option;
        from = "--soundfont";
    } else if (!env.empty()) {
        path = env;
        from = "TRV_SOUNDFONT";
    } else {
        path = standardSoundFont();
        std::string ignored;
        if (!readable(path, ignored)) {
            why = "no SoundFont found: give --soundfont PATH, set TRV_SOUNDFONT, or install fluid-soundfont-gm "
                  "for " + path;
            return {};
        }
        return path;
    }
    std::string reason;
    // Checked before the header, because looksLikeSoundFont discards its reason and would report
    // an unreadable file as one of the wrong kind.
    if (!readable(path, reason)) {
        why = "cannot read the SoundFont " + path + " (from " + from + "): " + reason;
        return {};
    }
    if (!looksLikeSoundFont(path)) {
        why = path + " (from " + from + ") is not a SoundFont (.sf2)";
        return {};
    }
    return path;
}

bool renderWav(const renderJob& job, std::string& why) {
    if (!loadFluid(job.library, why)) return false;
    // Set only after loadFluid, since the call goes through fl, and before any FluidSynth object
    // is created, so that errors at creation are caught.
    fl->fluid_set_log_function(FLUID_PANIC, keepError, nullptr);
    fl->fluid_set_log_function(FLUID_ERR, keepError, nullptr);
    fl->fluid_set_log_function(FLUID_WARN, dropMessage, nullptr);
    fl->fluid_set_log_function(FLUID_INFO, dropMessage, nullptr);
    fl->fluid_set_log_function(FLUID_DBG, dropMessage, nullptr);
    // Keeps an error of an earlier render out of this one's message.
    lastFluidError.clear();

    fileReplace wav;
    if (!wav.open(job.wav, {job.force})) {
        why = "cannot create the WAV file: " + wav.why();
        return false;
    }
    // Rendering goes to the path fileReplace gives, and commit runs only after render has
    // succeeded and closed its renderer. Any failure returns before the commit.
    if (!render(job, wav.path(), why)) return false;
    if (!wav.commit()) {
        why = "cannot write the WAV file: " + wav.why();
        return false;
    }
    return true;
}

} // namespace cli
