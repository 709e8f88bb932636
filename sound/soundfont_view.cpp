// soundfont_view.cpp -- the preset data list rebuilt with the presets
// wanted, and FluidSynth's file callbacks reading the view.

#include "sound/soundfont_view.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "sound/fluid_api.h"

namespace sound {

namespace {

// Presents a SoundFont to FluidSynth as if it held only the presets of certain programs, without
// writing a new file. make parses the preset data, copies the wanted presets with the instruments
// they use into new record arrays, renumbers the indices between them, and registers the view
// under a made-up name. loadInto then has FluidSynth open that name, and viewFile's callbacks
// serve the file's own bytes up to the preset data and the rebuilt list after it. The view must
// stay alive while FluidSynth may still read through it, since viewFile holds a plain pointer to
// it.
uint32_t le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

void putLE(std::string& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = char(v >> (8 * i));
}

// RIFF pads chunks of odd length, but none is needed here: every record size is even, and so is a
// list of such chunks with its four-letter name.
void append(std::string& out, const char* id, const std::string& data) {
    std::string head(8, '\0');
    memcpy(head.data(), id, 4);
    putLE(head, 4, uint32_t(data.size()), 4);
    out += head + data;
}

// One record array of the preset data, as bytes.
struct records {
    size_t      size; // bytes a record
    std::string bytes;
    size_t count() const { return bytes.size() / size; }
    std::string at(size_t i) const { return bytes.substr(i * size, size); }
    uint32_t field(size_t i, size_t offset, int n) const { return le(bytes, i * size + offset, n); }
};

// The views alive, by the name FluidSynth is given to open.
std::mutex                                  registryGuard;
// Holds plain pointers and keeps no view alive; a view's entry is removed when its last owner lets
// go. Touch it only under registryGuard, as views may be made and opened on different threads.
std::map<std::string, const soundFontView*> registry;

} // namespace

// One open handle on a view. Its bytes come from three places: 0 to 11 from head, from there to
// head_ from the file, and the rest from pdta_ in memory. A read of 20 bytes at position 4 takes 8
// from head and then 12 from the file.
struct viewFile {
    const soundFontView* view;
    FILE*                file;
    std::string          head; // the RIFF header, with the view's size
    uint64_t             pos = 0;

    static void* open(const char* name) {
        const soundFontView* v = nullptr;
        {
            std::lock_guard<std::mutex> lock(registryGuard);
            auto it = registry.find(name);
            if (it != registry.end()) v = it->second;
        }
        if (!v) return nullptr;
        FILE* f = fopen(v->path_.c_str(), "rb");
        if (!f) return nullptr;
        auto* h = new viewFile{v, f, std::string(12, '\0')};
        if (fread(h->head.data(), 1, 12, f) != 12) {
            close(h);
            return nullptr;
        }
        // The size in the file's header counts the full preset data; it has to match the shorter
        // view instead.
        putLE(h->head, 4, uint32_t(v->size() - 8), 4);
        return h;
    }
    static int read(void* buf, fluid_long_long_t count, void* handle) {
        auto* h = static_cast<viewFile*>(handle);
        auto* out = static_cast<char*>(buf);
        const soundFontView& v = *h->view;
        // A read is served whole or refused before anything is copied. This bound also covers the
        // copy from pdta_ below, which has no check of its own.
        if (count < 0 || h->pos + uint64_t(count) > v.size()) return FLUID_FAILED;
        while (count > 0) {
            size_t n;
            if (h->pos < 12) {
                n = std::min<uint64_t>(uint64_t(count), 12 - h->pos);
                memcpy(out, h->head.data() + h->pos, n);
            } else if (h->pos < v.head_) {
                n = std::min<uint64_t>(uint64_t(count), v.head_ - h->pos);
                if (fseeko(h->file, off_t(h->pos), SEEK_SET) != 0 || fread(out, 1, n, h->file) != n)
                    return FLUID_FAILED;
            } else {
                n = size_t(count);
                memcpy(out, v.pdta_.data() + (h->pos - v.head_), n);
            }
            out += n;
            h->pos += n;
            count -= fluid_long_long_t(n);
        }
        return FLUID_OK;
    }
    static int seek(void* handle, fluid_long_long_t offset, int origin) {
        auto* h = static_cast<viewFile*>(handle);
        const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(h->pos) : int64_t(h->view->size());
        // A position before the start is refused. One past the end is accepted, and the next read
        // of any bytes there fails.
        if (base + offset < 0) return FLUID_FAILED;
        h->pos = uint64_t(base + offset);
        return FLUID_OK;
    }
    static fluid_long_long_t tell(void* handle) { return fluid_long_long_t(static_cast<viewFile*>(handle)->pos); }
    static int close(void* handle) {
        auto* h = static_cast<viewFile*>(handle);
        fclose(h->file);
        delete h;
        return FLUID_OK;
    }
};

// Returns null when the file cannot be read, its preset data does not hold together, or no preset
// has a wanted program. synthWithSoundFont, given no view, loads the file itself.
std::shared_ptr<const soundFontView> soundFontView::make(const std::string& path, const std::set<int>& programs) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::string head(12, '\0');
    std::shared_ptr<soundFontView> v;
    auto done = [&](std::shared_ptr<soundFontView> result) {
        fclose(f);
        return result;
    };
    if (fread(head.data(), 1, 12, f) != 12 || head.compare(0, 4, "RIFF") || head.compare(8, 4, "sfbk"))
        return done(nullptr);
    if (fseeko(f, 0, SEEK_END) != 0) return done(nullptr);
    const uint64_t fileSize = uint64_t(ftello(f));
    // The preset data must be the last list, as the SoundFont format orders them.
    uint64_t at = 12, pdtaAt = 0, pdtaSize = 0;
    while (at + 12 <= fileSize) {
        std::string chunk(12, '\0');
        if (fseeko(f, off_t(at), SEEK_SET) != 0 || fread(chunk.data(), 1, 12, f) != 12) return done(nullptr);
        const uint32_t size = le(chunk, 4, 4);
        if (!chunk.compare(0, 4, "LIST") && !chunk.compare(8, 4, "pdta")) pdtaAt = at, pdtaSize = size;
        // Chunks begin at even offsets, so an odd size has one pad byte after it: a chunk of 101
        // bytes is followed by the next one 110 bytes on.
        at += 8 + uint64_t(size) + (size & 1);
    }
    // 0 can stand for "not found", as the RIFF header is there.
    if (!pdtaAt || pdtaAt + 8 + pdtaSize > fileSize) return done(nullptr);
    std::string pdta(pdtaSize, '\0');
    if (fseeko(f, off_t(pdtaAt + 8), SEEK_SET) != 0 || fread(pdta.data(), 1, pdtaSize, f) != pdtaSize)
        return done(nullptr);

    const char* ids[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    const size_t sizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
    std::vector<records> part;
    for (size_t p = 4, k = 0; k < 9; ++k) {
        if (p + 8 > pdta.size() || pdta.compare(p, 4, ids[k])) return done(nullptr);
        const uint32_t size = le(pdta, p + 4, 4);
        // Each array must be whole records and hold at least its terminal one; the loops below
        // leave that last record out and read it only as the end of the one before.
        if (p + 8 + size > pdta.size() || size % sizes[k] || size / sizes[k] < 1) return done(nullptr);
        part.push_back({sizes[k], pdta.substr(p + 8, size)});
        p += 8 + size;
    }
    const records &phdr = part[0], &pbag = part[1], &pmod = part[2], &pgen = part[3], &inst = part[4],
                  &ibag = part[5], &imod = part[6], &igen = part[7];
    records nPhdr{38, ""}, nPbag{4, ""}, nPmod{10, ""}, nPgen{4, ""}, nInst{22, ""}, nIbag{4, ""}, nImod{10, ""},
        nIgen{4, ""};
    // Copies bags [from, to) with their generators and modulators; a
    // generator of oper is an index that remap gives anew.
    auto copyBags = [&](const records& bags, const records& gens, const records& mods, records& toBags,
                        records& toGens, records& toMods, uint32_t from, uint32_t to, int oper, auto&& remap) {
        // A bag's generators and modulators end where the next bag's begin, so bag b + 1 is read
        // as well, and to may at most be the index of the terminal bag.
        if (to < from || to >= bags.count()) return false;
        for (uint32_t b = from; b < to; ++b) {
            std::string bag(4, '\0');
            // The counts before copying are where this bag's generators and modulators are about
            // to land, so they must be taken before either array grows.
            putLE(bag, 0, uint32_t(toGens.count()), 2);
            putLE(bag, 2, uint32_t(toMods.count()), 2);
            toBags.bytes += bag;
            const uint32_t g0 = bags.field(b, 0, 2), g1 = bags.field(b + 1, 0, 2);
            const uint32_t m0 = bags.field(b, 2, 2), m1 = bags.field(b + 1, 2, 2);
            if (g1 < g0 || g1 > gens.count() || m1 < m0 || m1 > mods.count()) return false;
            toMods.bytes += mods.bytes.substr(m0 * mods.size, (m1 - m0) * mods.size);
            for (uint32_t g = g0; g < g1; ++g) {
                std::string gen = gens.at(g);
                if (int(le(gen, 0, 2)) == oper) {
                    const int64_t to = remap(le(gen, 2, 2));
                    if (to < 0) return false;
                    putLE(gen, 2, uint32_t(to), 2);
                }
                toGens.bytes += gen;
            }
        }
        return true;
    };
    std::map<uint32_t, uint32_t> instMap;
    auto noRemap = [](uint32_t v) { return int64_t(v); };
    std::function<int64_t(uint32_t)> remapInst = [&](uint32_t old) -> int64_t {
        // The last instrument is the terminal record, not one a preset may name.
        if (old + 1 >= inst.count()) return -1;
        auto it = instMap.find(old);
        // An instrument shared by several presets or zones is copied once, and later uses get the
        // same new index.
        if (it != instMap.end()) return it->second;
        const uint32_t now = uint32_t(nInst.count());
        instMap[old] = now;
        std::string rec = inst.at(old);
        putLE(rec, 20, uint32_t(nIbag.count()), 2);
        nInst.bytes += rec;
        // With oper -1 no generator matches, as a 16-bit field is never negative, so sample
        // indices pass through unchanged. They stay right because the sample headers are taken
        // over whole.
        if (!copyBags(ibag, igen, imod, nIbag, nIgen, nImod, inst.field(old, 20, 2), inst.field(old + 1, 20, 2), -1,
                      noRemap))
            return -1;
        return now;
    };
    constexpr int kInstrument = 41; // the preset generator naming its instrument
    for (size_t i = 0; i + 1 < phdr.count(); ++i) {
        // Only the program number is compared, so a wanted program is kept in every bank that has
        // it.
        if (!programs.count(int(phdr.field(i, 20, 2)))) continue;
        std::string rec = phdr.at(i);
        putLE(rec, 24, uint32_t(nPbag.count()), 2);
        // Copying the preset's bags calls remapInst for each instrument they name, so instruments
        // are appended in the order presets first use them.
        nPhdr.bytes += rec;
        if (!copyBags(pbag, pgen, pmod, nPbag, nPgen, nPmod, phdr.field(i, 24, 2), phdr.field(i + 1, 24, 2),
                      kInstrument, remapInst))
            return done(nullptr);
    }
    if (nPhdr.bytes.empty()) return done(nullptr);
    // Each array ends with its terminal record, pointing past the last.
    auto terminal = [](records& r, const char* name, uint32_t bagAt, size_t bagField) {
        std::string rec(r.size, '\0');
        if (name) memcpy(rec.data(), name, strlen(name));
        if (bagField) putLE(rec, bagField, bagAt, 2);
        r.bytes += rec;
    };
    // Order matters from here on: the terminal preset must point at the terminal bag, whose index
    // is the count before that bag is added. In the same way the terminal bag takes the generator
    // and modulator counts before their own terminal records go in.
    terminal(nPhdr, "EOP", uint32_t(nPbag.count()), 24);
    std::string bagEnd(4, '\0');
    putLE(bagEnd, 0, uint32_t(nPgen.count()), 2);
    putLE(bagEnd, 2, uint32_t(nPmod.count()), 2);
    nPbag.bytes += bagEnd;
    terminal(nPmod, nullptr, 0, 0);
    terminal(nPgen, nullptr, 0, 0);
    terminal(nInst, "EOI", uint32_t(nIbag.count()), 20);
    putLE(bagEnd, 0, uint32_t(nIgen.count()), 2);
    putLE(bagEnd, 2, uint32_t(nImod.count()), 2);
    nIbag.bytes += bagEnd;
    terminal(nImod, nullptr, 0, 0);
    terminal(nIgen, nullptr, 0, 0);

    std::string list = "pdta";
    const records* parts[] = {&nPhdr, &nPbag, &nPmod, &nPgen, &nInst, &nIbag, &nImod, &nIgen, &part[8]};
    // The sample headers, part[8], go in as they were read; the other eight arrays are the rebuilt
    // ones.
    for (size_t k = 0; k < 9; ++k) append(list, ids[k], parts[k]->bytes);
    v = std::make_shared<soundFontView>();
    v->path_ = path;
    v->head_ = pdtaAt;
    append(v->pdta_, "LIST", list);
    char name[64];
    // The address makes the name unique among the views alive.
    snprintf(name, sizeof name, "trv-soundfont-view-%p", static_cast<void*>(v.get()));
    v->name_ = name;
    // A second owner around the same object, whose deleter takes the name out of the registry.
    // keep holds the view itself until the deleter is destroyed, so the entry is gone before the
    // memory is freed and a new view at the same address cannot lose its own.
    std::shared_ptr<soundFontView> registered(v.get(), [keep = v](soundFontView* p) {
        std::lock_guard<std::mutex> lock(registryGuard);
        registry.erase(p->name_);
    });
    {
        std::lock_guard<std::mutex> lock(registryGuard);
        registry[v->name_] = v.get();
    }
    return done(registered);
}

bool soundFontView::loadInto(fluid_synth_t* synth, fluid_settings_t* settings) const {
    fluid_sfloader_t* loader = fl->new_fluid_defsfloader(settings);
    if (!loader) return false;
    // FluidSynth's default loader does the parsing; only its file access is replaced, and
    // viewFile::open looks the name up in the registry.
    fl->fluid_sfloader_set_callbacks(loader, viewFile::open, viewFile::read, viewFile::seek, viewFile::tell,
                                     viewFile::close);
    fl->fluid_synth_add_sfloader(synth, loader);
    return fl->fluid_synth_sfload(synth, name_.c_str(), 1) != FLUID_FAILED;
}

fluidOwned<fluid_synth_t> synthWithSoundFont(fluid_settings_t* settings, const std::string& path,
                                             const soundFontView* view, std::string& why) {
    // Without settings no synthesizer is made, and the check below reports it like any other
    // failure to start.
    fluidOwned<fluid_synth_t> synth(settings ? fl->new_fluid_synth(settings) : nullptr);
    if (!synth) {
        why = "cannot start the synthesizer: " + lastFluidError();
        return nullptr;
    }
    const bool loaded = view ? view->loadInto(synth.get(), settings)
                             : fl->fluid_synth_sfload(synth.get(), path.c_str(), 1) != FLUID_FAILED;
    if (!loaded) {
        // The path is named even when a view was loaded, as the view's own name would mean nothing
        // to a user. The synthesizer is released on return.
        why = "cannot load the SoundFont " + path;
        return nullptr;
    }
    return synth;
}

} // namespace sound
