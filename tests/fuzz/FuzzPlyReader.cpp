// The scan-file reader on any bytes: it answers a code and never reads or
// allocates past what the file holds; what it reads, written again, reads
// back the same.
#include <cstring>

#include "platform/engine/ZTPlyFile.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTScanColumns;

// Compares bytes, so that NaN values with the same bits count as equal. With n == 0 the pointers
// are not touched, because memcmp needs valid pointers even for a length of zero.
template <class T>
bool sameColumn(const T* a, const T* b, std::uint32_t n) {
    return n == 0 || std::memcmp(a, b, sizeof(T) * n) == 0;
}

// Equal sizes and equal column sets are settled first, so asking only a whether a column is there
// also answers for b. Positions and flags are compared without asking, and the optional columns
// only when present.
bool sameColumns(const ZTScanColumns& a, const ZTScanColumns& b) {
    const std::uint32_t n = a.size();
    if (b.size() != n || a.columns() != b.columns()) return false;
    bool same = sameColumn(a.x(), b.x(), n) && sameColumn(a.y(), b.y(), n) &&
                sameColumn(a.z(), b.z(), n) && sameColumn(a.flags(), b.flags(), n);
    if (a.has(Data::kColumnNormals)) {
        same = same && sameColumn(a.nx(), b.nx(), n) && sameColumn(a.ny(), b.ny(), n) &&
               sameColumn(a.nz(), b.nz(), n);
    }
    if (a.has(Data::kColumnColors)) same = same && sameColumn(a.colors(), b.colors(), n);
    if (a.has(Data::kColumnIntensities)) {
        same = same && sameColumn(a.intensities(), b.intensities(), n);
    }
    if (a.has(Data::kColumnClassifications)) {
        same = same && sameColumn(a.classifications(), b.classifications(), n);
    }
    if (a.has(Data::kColumnRegions)) same = same && sameColumn(a.regions(), b.regions(), n);
    if (a.has(Data::kColumnSegments)) same = same && sameColumn(a.segments(), b.segments(), n);
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = ztfuzz::written("input.ply", data, size);
    Data::ZTScanInfo info;
    ZTScanColumns columns;
    const Foundation::ZTCode code = Data::ZTPlyFile::read(path, info, columns);
    Data::ZTScanInfo header;
    // Three outcomes are allowed. Both reads give the same code; or the full read ran out of
    // memory, which the header alone need not do; or the header is good and the full read finds
    // corruption, as when the body is cut short.
    ztfuzz::require(Data::ZTPlyFile::readInfo(path, header) == code ||
                        code == Foundation::ZTCode::ztOutOfMemory ||
                        (code == Foundation::ZTCode::ztFileCorrupt &&
                         Data::ZTPlyFile::readInfo(path, header) == Foundation::ZTCode::ztOK),
                    "the header alone answers as the whole file, up to its body");
    if (code != Foundation::ZTCode::ztOK) {
        // Unlike the column data, info is not checked after a refusal.
        ztfuzz::require(columns.size() == 0, "a refused file leaves no points");
        return 0;
    }
    const auto again = ztfuzz::scratch("again.ply");
    ztfuzz::require(Data::ZTPlyFile::write(again, info, columns) == Foundation::ZTCode::ztOK,
                    "what was read can be written");
    Data::ZTScanInfo readInfo;
    ZTScanColumns read;
    ztfuzz::require(Data::ZTPlyFile::read(again, readInfo, read) == Foundation::ZTCode::ztOK,
                    "what was written reads");
    ztfuzz::require(sameColumns(columns, read), "what was written reads back the same");
    // A rewrite of the input carries what was not read, or refuses.
    const Foundation::ZTCode rewritten = Data::ZTPlyFile::rewrite(path, info, columns);
    if (rewritten == Foundation::ZTCode::ztOK) {
        ZTScanColumns carried;
        ztfuzz::require(Data::ZTPlyFile::read(path, readInfo, carried) == Foundation::ZTCode::ztOK,
                        "a rewritten file reads");
        // Only the columns are compared; readInfo is overwritten by this second read and not
        // looked at.
        ztfuzz::require(sameColumns(columns, carried), "a rewritten file reads back the same");
    } else {
        // These two codes are the only refusals accepted, so a rewrite that fails with some other
        // code aborts the run.
        ztfuzz::require(rewritten == Foundation::ZTCode::ztNotImplemented ||
                            rewritten == Foundation::ZTCode::ztFileCorrupt,
                        "a rewrite that cannot carry says why");
    }
    return 0;
}
