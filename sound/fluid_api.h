// fluid_api.h -- FluidSynth, opened on first use.
//
// The library is opened only when sound is asked for: linked in, it and its
// sixty-odd dependencies would be loaded by every conversion, tripling the
// start-up of a short one. The header still gives the types.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sound {

#define TRV_FLUID_FUNCTIONS(X)                                                                     \
    X(fluid_set_log_function)                                                                      \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_copystr)                                                                      \
    X(fluid_settings_foreach_option)                                                               \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_handle_midi_event)                                                               \
    X(fluid_synth_program_change)                                                                  \
    X(fluid_synth_write_float)                                                                     \
    X(fluid_synth_all_notes_off)                                                                   \
    X(fluid_synth_all_sounds_off)                                                                  \
    X(fluid_synth_get_active_voice_count)                                                          \
    X(fluid_midi_event_get_type)                                                                   \
    X(fluid_midi_event_get_channel)                                                                \
    X(fluid_midi_event_get_key)                                                                    \
    X(fluid_midi_event_get_velocity)                                                               \
    X(fluid_synth_noteoff)                                                                         \
    X(fluid_synth_noteon)                                                                          \
    X(fluid_synth_cc)                                                                              \
    X(fluid_synth_key_pressure)                                                                    \
    X(fluid_synth_channel_pressure)                                                                \
    X(fluid_synth_pitch_bend)                                                                      \
    X(fluid_synth_sysex)                                                                           \
    X(new_fluid_sequencer2)                                                                        \
    X(delete_fluid_sequencer)                                                                      \
    X(fluid_sequencer_register_fluidsynth)                                                         \
    X(fluid_sequencer_register_client)                                                             \
    X(fluid_sequencer_send_at)                                                                     \
    X(new_fluid_event)                                                                             \
    X(delete_fluid_event)                                                                          \
    X(fluid_event_set_source)                                                                      \
    X(fluid_event_set_dest)                                                                        \
    X(fluid_event_timer)                                                                           \
    X(fluid_event_get_type)                                                                        \
    X(new_fluid_audio_driver)                                                                      \
    X(delete_fluid_audio_driver)                                                                   \
    X(new_fluid_defsfloader)                                                                       \
    X(fluid_sfloader_set_callbacks)                                                                \
    X(fluid_synth_add_sfloader)

struct fluidApi {
#define TRV_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TRV_FLUID_FUNCTIONS(TRV_FLUID_POINTER)
#undef TRV_FLUID_POINTER
};

// Set once a library has been opened with every function found; the
// library then stays loaded for the life of the process.
extern const fluidApi* fl;

// Opens library (once; later calls with the same name return at once) and
// routes FluidSynth's messages: errors are kept for lastFluidError(), the
// rest dropped. False with why when it is missing or too old.
bool loadFluid(const std::string& library, std::string& why);

// FluidSynth's latest error message of this thread.
std::string lastFluidError();

struct fluidDeleter {
    void operator()(fluid_settings_t* p) const { fl->delete_fluid_settings(p); }
    void operator()(fluid_synth_t* p) const { fl->delete_fluid_synth(p); }
    void operator()(fluid_sequencer_t* p) const { fl->delete_fluid_sequencer(p); }
    void operator()(fluid_event_t* p) const { fl->delete_fluid_event(p); }
    void operator()(fluid_audio_driver_t* p) const { fl->delete_fluid_audio_driver(p); }
};
template <typename T>
using fluidOwned = std::unique_ptr<T, fluidDeleter>;

// The settings every synthesizer of ours starts from: 44.1 kHz, our gain,
// and only the presets and samples the file selects loaded. Their sample
// data lives in FluidSynth's process-wide cache, so synthesizers loading
// the same SoundFont share it.
fluidOwned<fluid_settings_t> bandSettings();

constexpr double kSampleRate = 44100;

// A channel message or a system exclusive (its bytes without F0 and F7) of
// a file, played by synth at once.
void sendToSynth(fluid_synth_t* synth, uint8_t status, uint8_t first, uint8_t second, const std::vector<uint8_t>& data);

} // namespace sound
