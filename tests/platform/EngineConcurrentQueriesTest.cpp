// Const queries that callers run from several threads at once. The
// ThreadSanitizer run picks these by the "Concurrent" in their suite's name.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/engine/ZTProject.h"
#include "platform/engine/ZTScan.h"
#include "tests/support/ZTEngineProjects.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTProject;
using Data::ZTScan;
using Foundation::ZTBox;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTString;

constexpr int kThreads = 8;

ZTString text(const std::filesystem::path& path) { return ZTString(path.u16string().c_str()); }

// Compares without a tolerance: the same query on the same data has to give the same doubles,
// whichever thread asks. A NaN in either box counts as a difference.
bool sameBox(const ZTBox& a, const ZTBox& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z &&
           a.max.x == b.max.x && a.max.y == b.max.y && a.max.z == b.max.z;
}

// Runs `query` on kThreads threads released together; each answers whether
// what it saw matches the expected value.
template <class Query>
int agreeingThreads(Query query) {
    // The count reaches zero only when all eight threads have arrived, so the queries overlap
    // instead of running one after another as the threads are created.
    std::latch start(kThreads);
    // Holds int and not bool, since vector<bool> packs neighbours into shared words and the
    // threads' writes would then race. It has its full size before the first thread starts, so no
    // write meets a reallocation.
    std::vector<int> agreed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. The references stay
        // valid because the threads are joined before this function returns.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            agreed[t] = query() ? 1 : 0;
        });
    }
    // Joining makes each thread's write visible here, so the sum needs no atomics. The callers
    // compare it with kThreads, and a smaller number tells how many threads disagreed.
    for (std::thread& thread : threads) thread.join();
    int n = 0;
    for (int a : agreed) n += a;
    return n;
}

class EngineConcurrentQueries : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zttest::writeSweep(folder / "a.ply", 6000, Data::kAllColumns, "scan A"));
        // The second scan has fewer points and only colours, so the two cannot be mistaken for
        // each other: the project holds 6000 and 3000 points.
        ASSERT_TRUE(zttest::writeSweep(folder / "b.ply", 3000, Data::kColumnColors, "scan B"));
        zttest::writeSite(folder,
                          {{"a.ply", {}}, {"b.ply", Foundation::ZTTransform({}, {5.0, -2.0, 1.0})}});
    }

    ZTSharedPtr<ZTScan> scanFile() {
        // Starts as a failure, so a load that never set the code would not pass for a success. The
        // same holds in project().
        ZTCode code = ZTCode::ztFailed;
        auto scan = ZTScan::loadFile(text(folder / "a.ply"), Data::ZTFileAccess::ReadOnly, code);
        EXPECT_EQ(code, ZTCode::ztOK);
        return scan;
    }

    ZTSharedPtr<ZTProject> project() {
        ZTCode code = ZTCode::ztFailed;
        auto p = zttest::openSite(folder, Data::ZTFileAccess::ReadOnly, code);
        EXPECT_EQ(code, ZTCode::ztOK);
        return p;
    }

    zttest::ScratchFolder folder;
};

TEST_F(EngineConcurrentQueries, BoxesCountsAndMetadataOfOneScan) {
    // The expected values come from scans loaded for this purpose alone. The scans the threads
    // share later have answered no query before the threads reach them.
    const ZTBox expected = scanFile()->getBoundingBox();
    const std::uint64_t points = scanFile()->getNumberOfPoints();
    // A fresh scan each round, so that the threads meet its first box query.
    for (int round = 0; round < 20; ++round) {
        const auto scan = scanFile();
        ASSERT_TRUE(scan.get());
        EXPECT_EQ(agreeingThreads([&] {
                      return sameBox(scan->getBoundingBox(), expected) &&
                             scan->getNumberOfPoints() == points &&
                             std::u16string(scan->getName().getWString()) == u"scan A" &&
                             scan->hasNormals() && scan->getIntensityMaxValue() >= 0.0f;
                  }),
                  kThreads);
    }
}

TEST_F(EngineConcurrentQueries, BoxesCountsAndScansOfOneProject) {
    const auto first = project();
    const ZTBox expected = first->getBoundingBox();
    const std::uint64_t points = first->getNumberOfPoints();
    Data::ZTPointIteratorSettings all;
    // With a density of -1 the estimate is expected to equal the full number of points.
    all.setDensity(-1.0);
    for (int round = 0; round < 10; ++round) {
        const auto p = project();
        ASSERT_TRUE(p.get());
        EXPECT_EQ(agreeingThreads([&] {
                      // The scan is fetched inside the query, so the threads also ask the shared
                      // project for its scans at the same time. The pointer is tested further down
                      // before it is used.
                      const auto scan = p->getScanAt(1);
                      return sameBox(p->getBoundingBox(), expected) &&
                             sameBox(p->getVisibleBoundingBox(), expected) &&
                             p->getNumberOfPoints() == points &&
                             p->getNumberOfPointsEstimate(all) == points &&
                             p->getNumberOfScans() == 2 && scan.get() &&
                             scan->getNumberOfPoints() + p->getScanAt(0)->getNumberOfPoints() ==
                                 points;
                  }),
                  kThreads);
    }
}

TEST_F(EngineConcurrentQueries, IterationsOverOneScan) {
    const auto scan = scanFile();
    Data::ZTPointIteratorSettings all;
    all.setDensity(-1.0);
    const std::uint64_t points = scan->getNumberOfPoints();
    EXPECT_EQ(agreeingThreads([&] {
                  // Each thread walks an iterator of its own with its own count and sum; only the
                  // scan and the settings are shared.
                  auto it = scan->createPointIterator(all);
                  std::uint64_t n = 0;
                  double sum = 0.0;
                  while (it.get() && it->moveToNextPoint()) {
                      sum += it->getPointAccessor().getPosition().x;
                      ++n;
                  }
                  // The count shows that no point was lost or met twice in number, and the sum
                  // makes the loop read real positions.
                  return n == points && sum > 0.0;
              }),
              kThreads);
}

}  // namespace
