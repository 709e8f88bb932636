// band.cpp -- the band table and the style tables. The index of a style
// entry is its style number.

#include "conversion/band.h"

#include <array>

#include "conversion/trv_conv.h"

namespace {

using R = trevantRole;

constexpr styleEntry kBanjo[] = {
    {"Rest", &R::easyRest},
    {"Back Up", &R::easyBackUp},
    {"Trv Role", &R::easyRole},
    {"Trv Role 4", &R::easyRole4},
    {"Old Time", &R::easyOldTime},
    {"Old Time 4", &R::easyOldTime4},
    {"Slow Back", &R::easySlowBack},
    {"Jig", &R::easyBanjoJig},
};

// The guitar has no rest style.
constexpr styleEntry kGuitar[] = {
    {"Arpeggio", &R::easyArpeggio},
    {"SoftArpeggio", &R::easySoftArpeggio},
    {"Tripple", &R::easyTriplet},
    {"Ballade", &R::easyBallade},
    {"Carter", &R::easyCarter},
    {"Carter 4", &R::easyCarter4},
    {"3 Finger", &R::easy3Finger},
    {"3 Finger 4", &R::easy3Finger4},
    {"Bossa Nova", &R::easyBossaNova},
    {"Stroke", &R::easyStroke},
    {"Slow Stroke", &R::easySlowStroke},
    {"Happy", &R::easyHappyPop},
    {"Jig", &R::easyJig},
    {"Beat Stroke", &R::easyBeatStroke},
    {"Full Stroke", &R::easyFullStroke},
};

constexpr styleEntry kMandolin[] = {
    {"Rest", &R::easyRest},
    {"Beat", &R::easyBeat},
    {"Beat 4", &R::easyBeat4},
    {"Cross", &R::easyCross},
};

constexpr styleEntry kFiddle[] = {
    {"Rest", &R::easyRest},
    {"Beat", &R::easyBeat},
    {"Beat 4", &R::easyBeat4},
    {"Cajun", &R::easyCajun},
    {"Long Tone", &R::easyLongTone},
    {"Pizzicato", &R::easyPizzicato},
};

// The upright bass, which plays only when asked for.
constexpr styleEntry kBass[] = {
    {"Two Beat", &R::easyBassTwoBeat},
    {"Walking", &R::easyBassWalking},
    {"Waltz", &R::easyBassWaltz},
};

using C = TrevantConvApp;

// Constant-initialised, so the table is complete before any other
// program-start code runs.
constexpr bandMember kBand[] = {
    {BANJO5G, "banjo", "BANJO", 2, &banjoPicker, kBanjo, 2, brushing::unlessResting, &trvScript::Barr,
     &C::getBarr, &C::setBarr, {105, 105, 16, 0, 0}, kMixerStart},
    {GUITAR6, "guitar", "GUITAR", 3, &guitarPicker, kGuitar, 6, brushing::strums, &trvScript::Garr,
     &C::getGarr, &C::setGarr, {24, 24, 60, 0, 0}, kMixerStart},
    {MANDLIN, "mandolin", "MANDLIN", 4, &mandolinPicker, kMandolin, 1, brushing::rests, &trvScript::Marr,
     &C::getMarr, &C::setMarr, {25, 25, 58, 0, 0}, kMixerStart},
    {FIDDLE, "fiddle", "FIDDLE", 5, &fiddlePicker, kFiddle, 1, brushing::rests, &trvScript::Farr,
     &C::getFarr, &C::setFarr, {110, 110, 53, 0, 0}, kMixerStart},
    // Not in the record: its style is a practice setting.
    {BASS, "bass", "BASS", 6, &bassPicker, kBass, 0, brushing::strums, nullptr, &C::getBassArr, &C::setBassArr,
     {32, 32, 32, 32, 32}, kMixerStart},
};

// The string band: every row but the bass's.
constexpr size_t kStringBand = std::size(kBand) - 1;

} // namespace

std::span<const bandMember> band() { return std::span<const bandMember>(kBand).first(kStringBand); }

const bandMember& uprightBass() { return kBand[kStringBand]; }

const bandMember* memberOf(int inst) {
    for (const bandMember& m : kBand)
        if (m.inst == inst) return &m;
    return nullptr;
}

int styleNumber(const bandMember& member, std::string_view label) {
    for (size_t i = 0; i < member.styles.size(); ++i)
        if (label == member.styles[i].label) return static_cast<int>(i);
    return -1;
}
