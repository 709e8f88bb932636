// fluid_api.cpp -- opening FluidSynth and the settings our synthesizers share.

#include "sound/fluid_api.h"

#include <dlfcn.h>

#include <mutex>

namespace sound {

// Null until loadFluid has found every function. bandSettings, sendToSynth and the fluidOwned
// deleters call through it unchecked, so loadFluid must have returned true before any of them
// runs.
const fluidApi* fl = nullptr;

namespace {

constexpr double kGain = 0.4; // twice FluidSynth's default: a full band peaks near -8 dBFS

// Several synthesizers run in threads of their own; each thread keeps its
// own. A plain array: it needs no memory of its own, and no destructor to be
// registered for the thread, either of which can fail when memory runs out.
thread_local char fluidError[256];

// Copies the text, cut to 255 characters and a terminator; a later error on the same thread
// replaces it.
void keepError(int, const char* message, void*) { snprintf(fluidError, sizeof fluidError, "%s", message); }
void dropMessage(int, const char*, void*) {}

} // namespace

bool loadFluid(const std::string& library, std::string& why) {
    static std::mutex guard;
    static fluidApi api;
    static std::string loadedFrom;
    std::lock_guard<std::mutex> lock(guard);
    // A failed attempt changes neither fl nor loadedFrom, so the next call tries again.
    if (fl && loadedFrom == library) return true;
    // RTLD_NOW makes unresolved symbols fail here instead of at some later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, from which a std::string must not be built.
        const char* err = dlerror();
        why = "cannot load FluidSynth for the sound (Debian's package is libfluidsynth3): " +
              std::string(err ? err : library + " not found");
        return false;
    }
    // Filled apart from api, so a library that lacks a function leaves the table in use untouched.
    fluidApi found;
    const char* missing = nullptr;
#define TRV_FLUID_LOOKUP(name)                                                                     \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));                    \
    if (!found.name && !missing) missing = #name;
    TRV_FLUID_FUNCTIONS(TRV_FLUID_LOOKUP)
#undef TRV_FLUID_LOOKUP
    if (missing) {
        dlclose(handle);
        why = "cannot load FluidSynth for the sound: " + library + " has no " + missing +
              " (FluidSynth 2 is needed)";
        return false;
    }
    api = found;
    loadedFrom = library;
    fl = &api;
    fl->fluid_set_log_function(FLUID_PANIC, keepError, nullptr);
    fl->fluid_set_log_function(FLUID_ERR, keepError, nullptr);
    fl->fluid_set_log_function(FLUID_WARN, dropMessage, nullptr);
    fl->fluid_set_log_function(FLUID_INFO, dropMessage, nullptr);
    fl->fluid_set_log_function(FLUID_DBG, dropMessage, nullptr);
    return true;
}

// Empty if the thread has had no error; reading does not clear it.
std::string lastFluidError() { return fluidError; }

fluidOwned<fluid_settings_t> bandSettings() {
    fluidOwned<fluid_settings_t> s(fl->new_fluid_settings());
    // Null goes back to the caller, who must test for it.
    if (!s) return s;
    fl->fluid_settings_setnum(s.get(), "synth.sample-rate", kSampleRate);
    fl->fluid_settings_setint(s.get(), "synth.lock-memory", 0);
    fl->fluid_settings_setint(s.get(), "synth.dynamic-sample-loading", 1);
    fl->fluid_settings_setnum(s.get(), "synth.gain", kGain);
    return s;
}

void sendToSynth(fluid_synth_t* synth, uint8_t status, uint8_t first, uint8_t second, const std::vector<uint8_t>& data) {
    // The low four bits are the channel, the high four the kind: 0x93 is a note on for channel 3.
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fl->fluid_synth_noteoff(synth, channel, first); break;
    case 0x90:
        // In MIDI a note on with velocity 0 is a note off.
        if (second) fl->fluid_synth_noteon(synth, channel, first, second);
        else fl->fluid_synth_noteoff(synth, channel, first);
        break;
    case 0xA0: fl->fluid_synth_key_pressure(synth, channel, first, second); break;
    case 0xB0: fl->fluid_synth_cc(synth, channel, first, second); break;
    case 0xC0: fl->fluid_synth_program_change(synth, channel, first); break;
    case 0xD0: fl->fluid_synth_channel_pressure(synth, channel, first); break;
    // Low seven bits come first: 0x00, 0x40 gives 64 << 7 = 8192, the centre.
    case 0xE0: fl->fluid_synth_pitch_bend(synth, channel, first | second << 7); break;
    case 0xF0:
        // Other system statuses, such as 0xFF, and empty data are ignored.
        if (status == 0xF0 && !data.empty())
            fl->fluid_synth_sysex(synth, reinterpret_cast<const char*>(data.data()), int(data.size()), nullptr, nullptr,
                                  nullptr, 0);
        break;
    }
}

} // namespace sound
