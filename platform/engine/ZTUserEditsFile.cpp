/*
 * Converts lists of stored edits to and from a compact binary file, and keeps those lists usable
 * as scans change. Reading loads the whole file into memory, checks each count against the bytes
 * left before relying on it, and swaps the result out only at the very end. Writing builds the
 * whole image in memory, hands it to a file transaction in stage, and leaves the commit to write
 * or to the caller. Ascending point order runs through it all: assign produces it, compact depends
 * on it and the reader enforces it.
 */
#include "platform/engine/ZTUserEditsFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/engine/ZTFileTransaction.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTCode;

namespace {

constexpr char kMagic[8] = {'Z', 'T', 'E', 'D', 'I', 'T', 'S', '\0'};
// Version 2 names the generation of the scan file the edits were made on.
constexpr std::uint32_t kVersion = 2;
// The scan header is 32 bytes here and 24 in version 1, which has no generation. Both end with the
// point count and the edit count, so the reader finds those two from the end of the header.
constexpr std::size_t kScanHeaderSize = 16 + 8 + 4 + 4;
constexpr std::size_t kFirstScanHeaderSize = 16 + 4 + 4;
// 36 bytes: point, mask, four colour components, intensity, classification, deleted flag, three
// doubles. A file with one scan and two edits takes 16 + 32 + 72 = 120 bytes. A change here must
// be matched in both read and stage.
constexpr std::size_t kRecordSize = 4 + 1 + 4 + 1 + 1 + 1 + 24;

// Fixed byte order, whatever the host.
void putU32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}
// Lowest byte first: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The casts come before the shifts
// so that a top byte of 128 or more does not overflow a signed int.
std::uint32_t getU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void putF64(std::string& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int k = 0; k < 8; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFF);
}
void putU64(std::string& out, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}
std::uint64_t getU64(const unsigned char* p) {
    std::uint64_t v = 0;
    // Starts from the highest byte, which is stored last, and shifts it up as the lower ones
    // follow.
    for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    return v;
}
double getF64(const unsigned char* p) {
    const std::uint64_t bits = getU64(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

ZTCode readAll(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ZTCode::ztFileNotExist;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ZTCode::ztFileOpenFailed;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? ZTCode::ztFileOpenFailed : ZTCode::ztOK;
}

}  // namespace

// Fills only the edit list; scan, generation and pointCount stay as they are and are the caller's
// to set. The old list is cleared first, so it is gone even when the answer is false.
bool ZTStoredEdits::assign(const ZTUserEdits& from) {
    edits.clear();
    // Room for all the edits is asked for here because the lambda below does not look at what
    // append returns.
    if (!edits.reserve(from.getCount())) return false;
    from.forEach([&](std::uint32_t point, const ZTPointEdit& edit) {
        edits.append(ZTStoredEdit{point, edit});
    });
    return true;
}

// Edits already in `to` are merged with, not replaced. It stops at the first edit refused, and
// those before it stay applied. apply also refuses when `to` holds edits for another point count.
bool ZTStoredEdits::layOver(ZTUserEdits& to) const noexcept {
    for (const ZTStoredEdit& e : edits) {
        if (!to.apply(e.point, e.edit, pointCount)) return false;
    }
    return true;
}

// One pass over edits and flags together, lowering each kept point by the number of dropped points
// before it. With five points, 1 and 3 dropped, and edits on 1, 2 and 4: the edit on 1 goes, 2
// becomes 1, 4 becomes 2, and pointCount ends at 3. The edits must be ascending and below
// pointCount.
void ZTStoredEdits::compact(const std::uint8_t* drop) noexcept {
    std::uint32_t dropped = 0;
    std::uint32_t next = 0;  // the first point not yet counted
    std::uint32_t kept = 0;
    for (const ZTStoredEdit& e : edits) {
        for (; next < e.point; ++next) dropped += drop[next] ? 1 : 0;
        if (drop[e.point]) continue;
        // Writing in place is sound because kept never runs ahead of the edit being read.
        edits[kept++] = ZTStoredEdit{e.point - dropped, e.edit};
    }
    // Counts the drops from the last edit onwards, which pointCount needs although no edit does.
    for (; next < pointCount; ++next) dropped += drop[next] ? 1 : 0;
    edits.resize(kept);
    pointCount -= dropped;
}

// The index stores positions in the list, so it goes stale when entries are moved or removed.
ZTStoredEditsIndex::ZTStoredEditsIndex(const std::vector<ZTStoredEdits>& scans) {
    for (std::size_t k = 0; k < scans.size(); ++k) add(scans[k].scan, scans[k].generation, k);
}

bool ZTStoredEditsIndex::add(const Foundation::ZTUUID& scan, std::uint64_t generation,
                             std::size_t at) {
    if (!mPlaces.emplace(Key{scan, generation}, at).second) return false;
    // try_emplace leaves an existing entry alone, so the line below raises it only for a later
    // generation: adding 5 and then 3 keeps 5.
    std::uint64_t& latest = mLatest.try_emplace(scan, generation).first->second;
    if (generation > latest) latest = generation;
    return true;
}

std::size_t ZTStoredEditsIndex::find(const Foundation::ZTUUID& scan,
                                     std::uint64_t generation) const noexcept {
    const auto place = mPlaces.find(Key{scan, generation});
    return place == mPlaces.end() ? kNone : place->second;
}

// The generation asked about need not be listed itself; an unknown scan gives false.
bool ZTStoredEditsIndex::hasLater(const Foundation::ZTUUID& scan,
                                  std::uint64_t generation) const noexcept {
    const auto latest = mLatest.find(scan);
    return latest != mLatest.end() && latest->second > generation;
}

ZTCode ZTUserEditsFile::read(const std::filesystem::path& path,
                             std::vector<ZTStoredEdits>& out) noexcept {
    try {
        // Read aside: a failure leaves the caller's list as it was.
        std::vector<ZTStoredEdits> scans;
        ZTStoredEditsIndex listed;
        std::string file;
        if (const ZTCode code = readAll(path, file); code != ZTCode::ztOK) return code;
        const auto* p = reinterpret_cast<const unsigned char*>(file.data());
        std::size_t left = file.size();
        if (left < 16 || std::memcmp(p, kMagic, 8) != 0) return ZTCode::ztFileCorrupt;
        const std::uint32_t version = getU32(p + 8);
        if (version > kVersion) return ZTCode::ztFutureFileFormat;
        if (version == 0) return ZTCode::ztFileCorrupt;
        const std::size_t scanHeaderSize = version == 1 ? kFirstScanHeaderSize : kScanHeaderSize;
        const std::uint32_t scanCount = getU32(p + 12);
        p += 16;
        left -= 16;
        // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it
        // bounds the loop by the size of the file.
        if (scanCount > left / scanHeaderSize) return ZTCode::ztFileCorrupt;
        for (std::uint32_t s = 0; s < scanCount; ++s) {
            // Still needed inside the loop, since the edits of earlier scans have used up bytes
            // that the first check counted as room for headers.
            if (left < scanHeaderSize) return ZTCode::ztFileCorrupt;
            Foundation::ZTUUID::Bytes id;
            std::memcpy(id.data(), p, 16);
            const std::uint64_t generation = version == 1 ? 0 : getU64(p + 16);
            const std::uint32_t pointCount = getU32(p + scanHeaderSize - 8);
            const std::uint32_t editCount = getU32(p + scanHeaderSize - 4);
            p += scanHeaderSize;
            left -= scanHeaderSize;
            // A point has at most one edit, so more edits than points is malformed. This check
            // also comes before the reserve, which keeps a bogus count from asking for more than
            // the file could fill.
            if (editCount > left / kRecordSize || editCount > pointCount) {
                return ZTCode::ztFileCorrupt;
            }
            // Added before the entry is pushed, when scans.size() is still the position it will
            // take. A repeated scan and generation makes the file corrupt.
            if (!listed.add(Foundation::ZTUUID(id), generation, scans.size())) {
                return ZTCode::ztFileCorrupt;
            }
            ZTStoredEdits entry;
            entry.scan = Foundation::ZTUUID(id);
            entry.generation = generation;
            entry.pointCount = pointCount;
            if (!entry.edits.reserve(editCount)) return ZTCode::ztOutOfMemory;
            std::uint64_t previous = 0;
            for (std::uint32_t e = 0; e < editCount; ++e, p += kRecordSize) {
                const std::uint32_t point = getU32(p);
                ZTPointEdit edit;
                edit.mask = p[4];
                edit.color = {p[5], p[6], p[7], p[8]};
                edit.normalizedIntensity = p[9];
                edit.classification = p[10];
                edit.deleted = p[11] != 0;
                for (int k = 0; k < 3; ++k) edit.normal[k] = getF64(p + 12 + 8 * k);
                const bool normalOk = std::isfinite(edit.normal[0]) &&
                                      std::isfinite(edit.normal[1]) &&
                                      std::isfinite(edit.normal[2]);
                // The normal must be finite even when the mask does not name it. Points must
                // strictly ascend, which also rules out duplicates; the e > 0 test lets the first
                // edit be on point 0.
                if (edit.mask == 0 || (edit.mask & ~ZTPointEdit::kAllFields) || p[11] > 1 ||
                    !normalOk || point >= pointCount || (e > 0 && point <= previous)) {
                    return ZTCode::ztFileCorrupt;
                }
                previous = point;
                ZTStoredEdit record;
                record.point = point;
                record.edit.merge(edit);  // fields outside the mask read as zero
                entry.edits.append(record);
            }
            left -= std::size_t(editCount) * kRecordSize;
            scans.push_back(std::move(entry));
        }
        // Bytes after the last scan mean that the counts and the content disagree.
        if (left != 0) return ZTCode::ztFileCorrupt;
        out.swap(scans);
        return ZTCode::ztOK;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

ZTCode ZTUserEditsFile::write(const std::filesystem::path& path,
                              const std::vector<const ZTStoredEdits*>& scans) noexcept {
    ZTFileTransaction file;
    const ZTCode code = stage(file, path, scans);
    return code == ZTCode::ztOK ? file.commit(true) : code;
}

// Writes version 2 whatever version was read. It does not check the lists: each scan and
// generation must occur once and its points must ascend, or read will refuse the file.
ZTCode ZTUserEditsFile::stage(ZTFileTransaction& file, const std::filesystem::path& path,
                              const std::vector<const ZTStoredEdits*>& scans) noexcept {
    try {
        std::string out(kMagic, 8);
        putU32(out, kVersion);
        std::uint32_t withEdits = 0;
        // Counted with the same test that skips scans below; a header count that differed would
        // make the file unreadable.
        for (const ZTStoredEdits* s : scans) withEdits += s->edits.isEmpty() ? 0 : 1;
        putU32(out, withEdits);
        for (const ZTStoredEdits* s : scans) {
            if (s->edits.isEmpty()) continue;
            out.append(reinterpret_cast<const char*>(s->scan.getBytes().data()), 16);
            putU64(out, s->generation);
            putU32(out, s->pointCount);
            putU32(out, s->edits.getSize());
            for (const ZTStoredEdit& stored : s->edits) {
                const ZTPointEdit& edit = stored.edit;
                putU32(out, stored.point);
                out += static_cast<char>(edit.mask);
                out += static_cast<char>(edit.color.x);
                out += static_cast<char>(edit.color.y);
                out += static_cast<char>(edit.color.z);
                out += static_cast<char>(edit.color.w);
                out += static_cast<char>(edit.normalizedIntensity);
                out += static_cast<char>(edit.classification);
                out += static_cast<char>(edit.deleted ? 1 : 0);
                for (double v : edit.normal) putF64(out, v);
            }
        }
        // Begun only once the image is complete, so running out of memory while building it never
        // touches the transaction.
        if (const ZTCode code = file.begin(path); code != ZTCode::ztOK) return code;
        file.write(out.data(), out.size());
        return file.writeError();
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

}  // namespace Velmora::Zentara::Data
