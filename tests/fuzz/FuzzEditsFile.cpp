// The edits-file reader on any bytes: it answers a code, leaves its output
// alone unless it answers ztOK, and what it reads, written again, reads
// back the same.
#include <cstring>
#include <vector>

#include "platform/engine/ZTUserEditsFile.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTStoredEdits;

bool sameEdits(const std::vector<ZTStoredEdits>& a, const std::vector<ZTStoredEdits>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t s = 0; s < a.size(); ++s) {
        // The edit counts are compared here so that the inner loop can index both lists by the
        // size of one.
        if (a[s].scan != b[s].scan || a[s].generation != b[s].generation ||
            a[s].pointCount != b[s].pointCount || a[s].edits.getSize() != b[s].edits.getSize()) {
            return false;
        }
        for (std::uint32_t e = 0; e < a[s].edits.getSize(); ++e) {
            const Data::ZTStoredEdit& x = a[s].edits[e];
            const Data::ZTStoredEdit& y = b[s].edits[e];
            if (x.point != y.point || x.edit.mask != y.edit.mask ||
                std::memcmp(&x.edit.color, &y.edit.color, sizeof x.edit.color) != 0 ||
                x.edit.normalizedIntensity != y.edit.normalizedIntensity ||
                x.edit.classification != y.edit.classification ||
                x.edit.deleted != y.edit.deleted ||
                std::memcmp(x.edit.normal, y.edit.normal, sizeof x.edit.normal) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = ztfuzz::written("input.zte", data, size);
    // One recognisable entry, so that a failed read which clears, extends or changes the output is
    // caught.
    std::vector<ZTStoredEdits> scans(1);
    scans[0].pointCount = 7;
    if (Data::ZTUserEditsFile::read(path, scans) != Foundation::ZTCode::ztOK) {
        ztfuzz::require(scans.size() == 1 && scans[0].pointCount == 7 && scans[0].edits.isEmpty(),
                        "a failed read leaves its output alone");
        return 0;
    }
    // Scans without edits are left out of a written file.
    std::vector<const ZTStoredEdits*> kept;
    std::vector<ZTStoredEdits> expected;
    for (const ZTStoredEdits& s : scans) {
        if (s.edits.isEmpty()) continue;
        // Points into scans, which therefore must not be resized until the last use of kept.
        kept.push_back(&s);
    }
    const auto again = ztfuzz::scratch("again.zte");
    ztfuzz::require(Data::ZTUserEditsFile::write(again, kept) == Foundation::ZTCode::ztOK,
                    "what was read can be written");
    std::vector<ZTStoredEdits> read;
    ztfuzz::require(Data::ZTUserEditsFile::read(again, read) == Foundation::ZTCode::ztOK,
                    "what was written reads");
    // Builds the expected list in the order of the written one. If three scans were read and the
    // second has no edits, two are written and two must come back.
    for (const ZTStoredEdits* s : kept) {
        ZTStoredEdits copy;
        copy.scan = s->scan;
        copy.generation = s->generation;
        copy.pointCount = s->pointCount;
        copy.edits = s->edits;
        expected.push_back(std::move(copy));
    }
    ztfuzz::require(sameEdits(expected, read), "what was written reads back the same");
    return 0;
}
