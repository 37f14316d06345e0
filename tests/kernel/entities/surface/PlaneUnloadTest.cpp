// The load-time planes at unload, seen from a child process that exits with
// a partner still linked to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"

namespace {

using kvtest::TestObject;

// Links a dependant to each public plane and exits. A dependant reports the
// deletion notice, and whether the relations still stood, and deletes itself.
[[noreturn]] void exitWithLinkedPlanes() {
    for (const KvGePlane* plane :
         {&KvGePlane::kXYPlane, &KvGePlane::kYZPlane, &KvGePlane::kZXPlane}) {
        auto* dependant = new TestObject(8);
        dependant->hook = [](TestObject& self, const DependencyLink*, TestObject::Notice notice) {
            if (notice != TestObject::Notice::Deleted) return;
            // Heard after the relation table went, the link was read from freed memory.
            const bool relationsStand = findLinkDescriptor("PointOnSurface_Surface") != nullptr;
            std::fputs(relationsStand ? "plane gone\n" : "plane gone too late\n", stderr);
            delete &self;
        };
        if (!dependant->addLink(plane->impEntity(), "PointOnSurface_Surface")) std::_Exit(3);
    }
    std::exit(0);
}

TEST(PlaneUnloadDeathTest, PlanesEndTheirLinksWhileTheRelationsStand) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithLinkedPlanes(), testing::ExitedWithCode(0),
                "plane gone\nplane gone\nplane gone\n");
}

}  // namespace
