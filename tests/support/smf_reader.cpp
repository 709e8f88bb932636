// smf_reader.cpp -- the tests' own SMF reader.

#include "support/smf_reader.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace smftest {

namespace {

// Splits a Standard MIDI File held in memory into tracks of events, and checks note pairing on the
// result. parse reads the header, then hands each track a Cursor that ends where its declared
// length does, so an event cannot take bytes from the next track. Cursor::be does not check
// bounds, so ok(n) has to pass first. A failing step writes its reason to error and returns false,
// and parse puts the track number in front. The note functions index data bytes without a size
// check, relying on parse having accepted the events.
struct Cursor {
    const std::vector<uint8_t>& b;
    size_t pos;
    size_t end;
    bool ok(size_t n) const { return pos + n <= end; }
    uint32_t be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | b[pos++];
        return v;
    }
};

// Each byte gives seven bits, and a set high bit means another follows: 81 48 gives 1 << 7 | 0x48
// = 200. Four bytes hold at most 0x0FFFFFFF, so v cannot overflow. Meta and sysex lengths are read
// here too, so their errors also speak of a delta.
bool readDelta(Cursor& c, uint32_t& v, std::string& error) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        if (!c.ok(1)) return error = "delta runs past the chunk", false;
        uint8_t byte = c.b[c.pos++];
        v = v << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return error = "delta longer than four bytes", false;
}

bool dataBytes(Cursor& c, Event& e, int n, std::string& error) {
    if (!c.ok(n)) return error = "event runs past the chunk", false;
    for (int i = 0; i < n; ++i) {
        uint8_t d = c.b[c.pos++];
        if (d >= 0x80) return error = "data byte above 127", false;
        e.bytes.push_back(d);
    }
    return true;
}

bool parseTrack(Cursor& c, Track& t, std::string& error) {
    uint32_t tick = 0;
    while (c.pos < c.end) {
        // Tested before the next event is read, so the end-of-track event itself is stored and
        // only bytes behind it are a fault.
        if (t.endOfTrack) return error = "bytes after end of track", false;
        uint32_t delta;
        if (!readDelta(c, delta, error)) return false;
        tick += delta;
        if (!c.ok(1)) return error = "missing status", false;
        Event e;
        e.tick = tick;
        uint8_t status = c.b[c.pos++];
        e.bytes.push_back(status);
        if (status < 0x80) return error = "running status or stray data byte", false;
        if (status == 0xFF) {
            if (!c.ok(1)) return error = "truncated meta event", false;
            e.bytes.push_back(c.b[c.pos++]);
            uint32_t len;
            if (!readDelta(c, len, error)) return false;
            if (!c.ok(len)) return error = "meta event runs past the chunk", false;
            for (uint32_t i = 0; i < len; ++i) e.bytes.push_back(c.b[c.pos++]);
            if (e.bytes[1] == 0x2F) {
                t.endOfTrack = true;
                t.endTick = tick;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!readDelta(c, len, error)) return false;
            if (!c.ok(len)) return error = "sysex runs past the chunk", false;
            for (uint32_t i = 0; i < len; ++i) e.bytes.push_back(c.b[c.pos++]);
        } else {
            int kind = status >> 4;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            int n = (kind == 0xC || kind == 0xD) ? 1 : 2;
            if (!dataBytes(c, e, n, error)) return false;
        }
        t.events.push_back(std::move(e));
    }
    if (!t.endOfTrack) return error = "track without end-of-track", false;
    return true;
}

} // namespace

bool parse(const std::vector<uint8_t>& bytes, File& out, std::string& error) {
    Cursor c{bytes, 0, bytes.size()};
    // 14 bytes are the tag, the length and the three header fields, so this one test covers every
    // be call up to the track loop.
    if (!c.ok(14) || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") return error = "no MThd", false;
    c.pos = 4;
    if (c.be(4) != 6) return error = "header length is not 6", false;
    out.format = static_cast<uint16_t>(c.be(2));
    out.trackCount = static_cast<uint16_t>(c.be(2));
    out.division = static_cast<uint16_t>(c.be(2));
    // Tracks are appended to out, so it should come in fresh. After a failure it keeps the tracks
    // read before the fault.
    for (int i = 0; i < out.trackCount; ++i) {
        if (!c.ok(8) || std::string(bytes.begin() + c.pos, bytes.begin() + c.pos + 4) != "MTrk")
            return error = "track " + std::to_string(i + 1) + " missing", false;
        c.pos += 4;
        Track t;
        t.declaredLength = c.be(4);
        if (!c.ok(t.declaredLength)) return error = "track " + std::to_string(i + 1) + " longer than the file", false;
        Cursor tc{bytes, c.pos, c.pos + t.declaredLength};
        if (!parseTrack(tc, t, error)) return error = "track " + std::to_string(i + 1) + ": " + error, false;
        c.pos += t.declaredLength;
        out.tracks.push_back(std::move(t));
    }
    if (c.pos != bytes.size()) return error = "bytes after the last track", false;
    return true;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string listing(const Track& t) {
    std::ostringstream os;
    for (const Event& e : t.events) {
        if ((e.bytes[0] & 0xF0) != 0x90 && (e.bytes[0] & 0xF0) != 0x80) continue;
        // A note-on with velocity 0 is a note-off in MIDI, and is listed as one.
        bool on = (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0;
        os << e.tick << ':' << (on ? "on" : "off") << ':' << (e.bytes[0] & 0x0F) + 1 << ':' << int(e.bytes[1])
           << ':' << int(e.bytes[2]) << '\n';
    }
    return os.str();
}

std::string unreleasedNotes(const Track& t) {
    std::map<std::pair<int, int>, int> sounding; // (channel, note) -> count
    for (const Event& e : t.events) {
        int kind = e.bytes[0] & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        auto key = std::make_pair(e.bytes[0] & 0x0F, int(e.bytes[1]));
        if (kind == 0x90 && e.bytes[2] != 0) ++sounding[key];
        else if (sounding[key] > 0) --sounding[key];
    }
    std::ostringstream os;
    for (auto& [key, n] : sounding)
        if (n > 0) os << "channel " << key.first + 1 << " note " << key.second << " x" << n << '\n';
    return os.str();
}

// Keeps a count of open note-ons per channel and note. On, on, off of one key counts 1, 2, 1
// without restrikes and has no fault; with restrikes the second on is the fault. Notes still open
// at the end are left to unreleasedNotes.
std::string noteFaults(const Track& t, bool restrikes) {
    std::map<std::pair<int, int>, int> sounding; // (channel, note) -> note-ons not yet ended
    for (const Event& e : t.events) {
        const int kind = e.bytes[0] & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        const auto key = std::make_pair(e.bytes[0] & 0x0F, int(e.bytes[1]));
        const bool on = kind == 0x90 && e.bytes[2] != 0;
        const std::string where = " at tick " + std::to_string(e.tick) + " on channel " +
                                  std::to_string(key.first + 1) + ", note " + std::to_string(key.second);
        int& count = sounding[key];
        if (on && count > 0 && restrikes) return "a note-on of a key that sounds" + where;
        if (!on && count == 0) return "a note-off of a key that does not sound" + where;
        count += on ? 1 : -1;
    }
    return {};
}

// Groups are collected lowest first and written highest first: 200 gives 48 then 01, and goes out
// as 81 48. The do loop makes 0 one zero byte. Five groups hold any 32-bit v, but readDelta takes
// four bytes at most, so only values up to 0x0FFFFFFF can be read back.
void appendVarLength(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

} // namespace smftest
