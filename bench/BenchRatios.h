#pragma once

// Every benchmark here belongs to a group and plays a role in it: the code
// under test, or the group's floor, written in the benchmark, that does the
// same useful work the plainest way. Names read "group/role" (arguments
// follow), and after the run the report gives each role's time per
// iteration over the floor's of the same group and arguments, and over the
// "engine" role's where a group has one. Members of a group must do the
// same work per iteration, so that the ratio is one of costs.
#include <benchmark/benchmark.h>

namespace vlmztbench {

inline constexpr const char* kFloor = "floor";
inline constexpr const char* kEngine = "engine";

benchmark::internal::Benchmark* add(const char* group, const char* role,
                                    void (*run)(benchmark::State&));

}  // namespace vlmztbench

#define VLMZT_BENCH_CAT2(a, b) a##b
#define VLMZT_BENCH_CAT(a, b) VLMZT_BENCH_CAT2(a, b)
// VLMZT_PAIRED(group, role, function)->Arg(...) at namespace scope.
#define VLMZT_PAIRED(group, role, run)                                            \
    [[maybe_unused]] static benchmark::internal::Benchmark* const VLMZT_BENCH_CAT( \
        vlmztPaired, __LINE__) = ::vlmztbench::add(group, role, run)
