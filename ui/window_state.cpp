// window_state.cpp -- the window's memory, as "key = value" lines.
#include "ui/window_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversion/band.h"
#include "conversion/file_replace.h"

namespace {

// The record's channel arrays, by the name each is written under.
constexpr struct {
    const char* key;
    // A pointer to a member lets one loop read or write all of these arrays, each with 16 values,
    // one a channel.
    uint8_t (trvScript::*array)[16];
} kArrays[] = {
    {"bank-msb", &trvScript::Bank_M}, {"bank-lsb", &trvScript::Bank_L}, {"program", &trvScript::PChg},
    {"volume", &trvScript::Vol},      {"pan", &trvScript::Pan},         {"expression", &trvScript::Exp},
    {"reverb", &trvScript::Rev},      {"chorus", &trvScript::Chr},
};

// The whole numbers of the record and the practice settings the window sets.
// A later key is optional: a file written before it was known still gives
// the settings it has.
struct numberKey {
    // Exactly one of field and practice is set in each entry; reader and writer test field to
    // decide where the value lives. Both limits are inclusive.
    const char* key;
    int16_t trvScript::*field;
    int practiceSettings::*practice;
    int low, high;
    bool optional = false;
};
constexpr numberKey kNumbers[] = {
    {"module", &trvScript::module, nullptr, 0, 4},
    {"tempo", &trvScript::tempo, nullptr, kTempoRange.least, kTempoRange.most},
    {"banjo", &trvScript::Barr, nullptr, 0, 99},
    {"guitar", &trvScript::Garr, nullptr, 0, 99},
    {"mandolin", &trvScript::Marr, nullptr, 0, 99},
    {"fiddle", &trvScript::Farr, nullptr, 0, 99},
    {"transpose", nullptr, &practiceSettings::transpose, -kMaxTranspose, kMaxTranspose},
    {"count-in", nullptr, &practiceSettings::countIn, 0, kMaxCountIn},
    {"times", nullptr, &practiceSettings::times, 1, kMaxTimes},
    {"tempo-step", nullptr, &practiceSettings::tempoStep, -100, 100},
    {"swing", nullptr, &practiceSettings::swing, kMinSwing, kMaxSwing},
    {"bass", nullptr, &practiceSettings::bass, -1, 99},
    {"tempo-percent", nullptr, &practiceSettings::tempoPercent, 0, kMaxTempoPercent, true},
    {"voicing", nullptr, &practiceSettings::voicing, -1, kVoicingPlayer, true},
    {"notation", nullptr, &practiceSettings::notation, -1, kNotationLeadSheet, true},
};
// Counts the keys from "module" to "bass". A new key belongs at the end of the table and must be
// optional, or files written earlier would lose all their settings; the assertion guards the
// border between the two groups.
constexpr int kRequiredNumbers = 12;
static_assert(!kNumbers[kRequiredNumbers - 1].optional && kNumbers[kRequiredNumbers].optional,
              "the keys every file has come first");

// The practice settings kept a part each, and the flags, all optional.
constexpr struct {
    // Either numbers or flags is set, not both. Flags are written as 0 or 1, hence their upper
    // limit of 1.
    const char* key;
    std::array<int, kParts> practiceSettings::*numbers;
    std::array<bool, kParts> practiceSettings::*flags;
    int high;
} kPartLists[] = {
    {"capo", &practiceSettings::capo, nullptr, kMaxCapo},
    {"mute", nullptr, &practiceSettings::mute, 1},
    {"solo", nullptr, &practiceSettings::solo, 1},
};

// Accepts only a whole text that is a number within the limits: "12x", an empty text and a value
// too large for int all fail. On failure out keeps its old value, which callers rely on for
// defaults.
bool number(const std::string& text, int low, int high, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < low || v > high) return false;
    out = v;
    return true;
}

// The Practice dialog's box: every value of the record wins.
bool allWin(const recordWins& w) {
    // The file holds a single flag for all four fields, so a record in which only some of them win
    // is written as 0 and read back with none winning.
    const recordWins all = recordWins::all();
    return w.module == all.module && w.tempo == all.tempo && w.style == all.style && w.channel == all.channel;
}

std::string trimmed(const std::string& s) {
    // The carriage return is stripped too, so a file with CRLF line ends reads the same.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::string windowStatePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path counts; a relative one is passed over and HOME is tried instead. If
    // neither helps, the result is empty, which writeWindowState refuses.
    if (state && state[0] == '/') return std::string(state) + "/trv-conv/window";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/state/trv-conv/window";
    return "";
}

void rememberChart(windowState& state, const std::string& chart) {
    // Removing the chart first makes a repeated choice move to the front instead of appearing
    // twice: B chosen from A, B, C gives B, A, C. The argument must not refer to an element of the
    // list itself, since erase shifts them.
    std::erase(state.recent, chart);
    state.recent.insert(state.recent.begin(), chart);
    if (state.recent.size() > kRecentCharts) state.recent.resize(kRecentCharts);
}

windowState readWindowState(const std::string& path) {
    windowState state;
    std::ifstream in(path);
    // A settings record is taken whole or not at all.
    windowState read;
    // Everything is gathered in this scratch copy, which starts from the defaults, so bad lines
    // never reach the result. If the file cannot be opened the loop does not run and the caller
    // gets an empty state.
    read.scr = initialScript();
    int settings = 0;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first equals sign, so a chart's path may contain others.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
        if (key == "recent" && !value.empty()) {
            // The file lists the newest chart first, so lines beyond the limit are the oldest and
            // are dropped.
            if (read.recent.size() < kRecentCharts) read.recent.push_back(value);
            continue;
        }
        for (const numberKey& k : kNumbers) {
            int v = 0;
            // A value out of range counts as missing. For a required key that costs the whole
            // record; for an optional one the default stays.
            if (key != k.key || !number(value, k.low, k.high, v)) continue;
            if (k.field) read.scr.*k.field = static_cast<int16_t>(v);
            else read.practice.*k.practice = v;
            if (!k.optional) ++settings;
        }
        for (const auto& l : kPartLists) {
            if (key != l.key) continue;
            std::istringstream items(value);
            std::string item;
            // Collected apart first, so a list that is short or has a bad item leaves the setting
            // at its default.
            std::array<int, kParts> parts{};
            size_t p = 0;
            int v = 0;
            while (p < parts.size() && std::getline(items, item, ',') && number(trimmed(item), 0, l.high, v)) parts[p++] = v;
            if (p != parts.size()) continue;
            for (size_t i = 0; i < parts.size(); ++i)
                if (l.numbers) (read.practice.*l.numbers)[i] = parts[i];
                else (read.practice.*l.flags)[i] = parts[i] != 0;
        }
        int v = 0;
        if (key == "click" && number(value, 0, static_cast<int>(kEveryBeat), v))
            read.practice.clickBeats = static_cast<uint32_t>(v);
        if (key == "settings-win" && number(value, 0, 1, v)) read.practice.wins = v ? recordWins::all() : recordWins{};
        if (key == "loop" && number(value, 0, 1, v)) read.loop = v != 0;
        if (key == "unroll" && number(value, 0, 1, v)) read.unroll = v != 0;
        for (const auto& a : kArrays) {
            if (key != a.key) continue;
            std::istringstream items(value);
            std::string item;
            int c = 0, v = 0;
            // Writes straight into the scratch record: a list that breaks off is not counted
            // below, and the record is then not taken.
            while (c < 16 && std::getline(items, item, ',') && number(trimmed(item), kDataRange.least, kDataRange.most, v))
                (read.scr.*a.array)[c++] = static_cast<uint8_t>(v);
            if (c == 16) ++settings;
        }
    }
    state.recent = read.recent;
    // A complete file gives 12 numbers and 8 arrays, 20 in all. The recent charts above are kept
    // even when this fails.
    if (settings == static_cast<int>(kRequiredNumbers + std::size(kArrays))) {
        state.hasSettings = true;
        state.scr = read.scr;
        state.practice = read.practice;
        state.loop = read.loop;
        state.unroll = read.unroll;
    }
    return state;
}

bool writeWindowState(const std::string& path, const windowState& state) {
    if (path.empty()) return false;
    std::error_code ec;
    // An error here is not reported at once; without the folder, opening the file below fails and
    // gives false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ostringstream out;
    for (const std::string& chart : state.recent) out << "recent = " << chart << "\n";
    // Writing goes through the same tables as reading, so a key added there is handled on both
    // sides. Optional keys are written too.
    for (const numberKey& k : kNumbers)
        out << k.key << " = " << (k.field ? int(state.scr.*k.field) : state.practice.*k.practice) << "\n";
    for (const auto& a : kArrays) {
        out << a.key << " =";
        for (int c = 0; c < 16; ++c) out << (c ? "," : " ") << int((state.scr.*a.array)[c]);
        out << "\n";
    }
    for (const auto& l : kPartLists) {
        out << l.key << " =";
        for (size_t p = 0; p < kParts; ++p)
            out << (p ? "," : " ") << (l.numbers ? (state.practice.*l.numbers)[p] : int((state.practice.*l.flags)[p]));
        out << "\n";
    }
    out << "click = " << state.practice.clickBeats << "\n";
    out << "settings-win = " << int(allWin(state.practice.wins)) << "\n";
    out << "loop = " << int(state.loop) << "\n";
    out << "unroll = " << int(state.unroll) << "\n";
    fileReplace file;
    if (!file.open(path, {})) return false;
    const std::string text = out.str();
    // The commit runs only after every byte was accepted; a short write returns false without it.
    return std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size() && file.commit();
}
