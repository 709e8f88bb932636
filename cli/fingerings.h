// fingerings.h -- --fingerings: the frets every part holds for every chord,
// as the walk that writes the file voiced them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "notation/spill.h"
#include "conversion/listener.h"

namespace cli {

using notation::spill;

// Listens to one walk; then writes the chords that last as tablature lines,
// one a chord, columns as wide as their widest entry:
// "G   banjo 5-3-4-5-4  guitar 3-0-0-0-2-3  mandolin 3-2-5-7  fiddle 3-2-5-7".
// The upright bass, when it plays, adds a column of its own last.
class fingeringListener : public conversionListener {
public:
    fingeringListener();
    void chord(const chordPlayed& c) override;
    // False, with why(), when the scratch files failed; out's state is the
    // caller's to check.
    bool write(std::ostream& out);
    // For every chord the first part heard, in the order heard, what each
    // part frets as write prints it ("banjo 0-0-0-0-0, guitar x-3-2-0-1-0,
    // ..."), "rest" for a rest and empty for a chord of no length. False as
    // write; told is called for no chord after a failure.
    bool eachChord(const std::function<void(const std::string& frets)>& told);
    const std::string& why() const { return why_; }

private:
    // What one part did with one chord.
    struct voicing {
        bool    sounds;
        int8_t  strings;
        uint8_t fret[12];
        uint16_t silent; // bit s: string s is muted, shown as x
    };
    // The chord itself, from the first part's pass.
    struct heard {
        char    name[16]; // a name as it sounds: a transposed root may add a character
        int32_t ticks;
        int8_t  kind;
    };
    std::string partName(size_t part) const;
    // Pairs each chord heard with what every part did with it.
    bool merged(const std::function<void(const heard&, const std::vector<voicing>&)>& each);

    spill<heard>                        chords_;
    std::vector<std::unique_ptr<spill<voicing>>> parts_;
    size_t                              nameWidth_ = 1;
    std::vector<size_t>                 width_;
    std::vector<int>                    capo_; // per part: its capo's fret, which the frets count from
    std::string                         why_;
};

} // namespace cli
