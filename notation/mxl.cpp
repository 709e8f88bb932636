// mxl.cpp -- the compressed form of a MusicXML file: a zip archive of the
// media type (first, stored, so a program can tell the file by its first
// bytes), the container file naming the score, and the score deflated.

#include <dlfcn.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "notation/musicxml.h"

namespace notation {

namespace {

constexpr const char* kScoreName = "score.musicxml";
constexpr const char* kMediaType = "application/vnd.recordare.musicxml";
constexpr const char* kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container>\n<rootfiles>\n<rootfile full-path=\"score.musicxml\" "
    "media-type=\"application/vnd.recordare.musicxml+xml\"/>\n</rootfiles>\n</container>\n";

// An archive's entry, as its central directory tells it.
struct entry {
    std::string name;
    uint16_t    method; // 0 stored, 8 deflated
    uint16_t    flags;
    uint32_t    crc, packed, size, offset;
};

void le16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

// The fixed part of a local header or a central directory record.
std::string header(const entry& e, bool central) {
    std::string h;
    le32(h, central ? 0x02014b50 : 0x04034b50);
    if (central) le16(h, 20); // made by
    le16(h, 20);              // needed to extract
    le16(h, e.flags);
    le16(h, e.method);
    le16(h, 0);      // time
    le16(h, 0x21);   // date: 1980-01-01, so the same score gives the same bytes
    const bool later = !central && (e.flags & 8);
    le32(h, later ? 0 : e.crc);
    le32(h, later ? 0 : e.packed);
    le32(h, later ? 0 : e.size);
    le16(h, static_cast<uint32_t>(e.name.size()));
    le16(h, 0); // extra
    if (central) {
        le16(h, 0); // comment
        le16(h, 0); // disk
        le16(h, 0); // internal attributes
        le32(h, 0); // external attributes
        le32(h, e.offset);
    }
    return h + e.name;
}

// zlib, opened when a compressed score is first written: a conversion that
// writes none does not load it. Its functions are found once and never
// change; all null when the library cannot be loaded.
struct zlibApi {
    decltype(&::crc32) crc32 = nullptr;
    decltype(&::deflateInit2_) deflateInit2_ = nullptr;
    decltype(&::deflate) deflate = nullptr;
    decltype(&::deflateEnd) deflateEnd = nullptr;
};

const zlibApi& zlibLibrary() {
    static const zlibApi api = [] {
        zlibApi found;
        void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return found;
        found.crc32 = reinterpret_cast<decltype(found.crc32)>(dlsym(handle, "crc32"));
        found.deflateInit2_ = reinterpret_cast<decltype(found.deflateInit2_)>(dlsym(handle, "deflateInit2_"));
        found.deflate = reinterpret_cast<decltype(found.deflate)>(dlsym(handle, "deflate"));
        found.deflateEnd = reinterpret_cast<decltype(found.deflateEnd)>(dlsym(handle, "deflateEnd"));
        if (!found.crc32 || !found.deflateInit2_ || !found.deflate || !found.deflateEnd) found = {};
        return found;
    }();
    return api;
}

} // namespace

bool isCompressedName(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mxl") == 0;
}

bool writeCompressed(FILE* xml, FILE* out) {
    const zlibApi& zlib = zlibLibrary();
    if (!zlib.crc32) return false;
    std::vector<entry> entries;
    uint32_t at = 0;
    auto emit = [&](const std::string& s) {
        fwrite(s.data(), 1, s.size(), out);
        at += static_cast<uint32_t>(s.size());
    };
    for (const char* stored : {kMediaType, kContainer}) {
        const std::string data = stored;
        entry e{stored == kMediaType ? "mimetype" : "META-INF/container.xml", 0, 0, 0, 0, 0, at};
        e.crc = static_cast<uint32_t>(zlib.crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        e.packed = e.size = static_cast<uint32_t>(data.size());
        emit(header(e, false));
        emit(data);
        entries.push_back(e);
    }
    // The score, deflated as it is read; its sizes follow it.
    entry score{kScoreName, 8, 8, 0, 0, 0, at};
    emit(header(score, false));
    if (fflush(xml) != 0 || fseeko(xml, 0, SEEK_SET) != 0) return false;
    z_stream z{};
    if (zlib.deflateInit2_(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION, sizeof(z_stream)) != Z_OK)
        return false;
    std::vector<unsigned char> in(1 << 16), packed(1 << 16);
    uLong crc = zlib.crc32(0, nullptr, 0);
    bool ok = true;
    for (int flush = Z_NO_FLUSH; flush != Z_FINISH && ok;) {
        const size_t n = fread(in.data(), 1, in.size(), xml);
        if (ferror(xml)) ok = false;
        flush = n < in.size() ? Z_FINISH : Z_NO_FLUSH;
        crc = zlib.crc32(crc, in.data(), static_cast<uInt>(n));
        score.size += static_cast<uint32_t>(n);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            zlib.deflate(&z, flush);
            const size_t made = packed.size() - z.avail_out;
            fwrite(packed.data(), 1, made, out);
            score.packed += static_cast<uint32_t>(made);
        } while (z.avail_out == 0);
    }
    zlib.deflateEnd(&z);
    at += score.packed;
    score.crc = static_cast<uint32_t>(crc);
    std::string descriptor;
    le32(descriptor, 0x08074b50);
    le32(descriptor, score.crc);
    le32(descriptor, score.packed);
    le32(descriptor, score.size);
    emit(descriptor);
    entries.push_back(score);
    const uint32_t directory = at;
    for (const entry& e : entries) emit(header(e, true));
    std::string end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    le16(end, static_cast<uint32_t>(entries.size()));
    le16(end, static_cast<uint32_t>(entries.size()));
    le32(end, at - directory);
    le32(end, directory);
    le16(end, 0);
    emit(end);
    return ok;
}

} // namespace notation
