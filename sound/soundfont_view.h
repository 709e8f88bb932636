// soundfont_view.h -- a SoundFont seen with only the presets a file plays.
//
// Each of several synthesizers loads the SoundFont on its own; FluidSynth
// shares the sample data among them, but every load holds the whole
// SoundFont's preset and instrument tables (about 12 MB for Debian's General
// MIDI one). The view keeps the file's bytes up to its preset data and puts
// a preset data list of only the presets wanted after them: the sample data
// stays where it was, so FluidSynth loads the same samples from the same
// places, and a synthesizer selecting one of the presets sounds as with the
// whole SoundFont.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "sound/fluid_api.h"

namespace sound {

class soundFontView {
public:
    // A view of path with the presets of the given program numbers, of
    // every bank. Null when path is no SoundFont this can read (the caller
    // then loads the whole file).
    static std::shared_ptr<const soundFontView> make(const std::string& path, const std::set<int>& programs);

    // Loads the view into synth in place of path; false on failure.
    bool loadInto(fluid_synth_t* synth, fluid_settings_t* settings) const;

    const std::string& path() const { return path_; }
    uint64_t           size() const { return head_ + pdta_.size(); }

private:
    friend struct viewFile;
    std::string path_;
    std::string name_; // what FluidSynth is given to open: names this view
    uint64_t    head_ = 0; // bytes of the file kept as they are
    std::string pdta_;     // the new preset data list, after them
};

// A synthesizer on settings with the SoundFont at path loaded, through view
// when there is one; null, with why set, when either fails.
fluidOwned<fluid_synth_t> synthWithSoundFont(fluid_settings_t* settings, const std::string& path,
                                             const soundFontView* view, std::string& why);

} // namespace sound
