// Shared main of the test executables: every test runs under an allocation
// counter, and a test that leaves kernel blocks behind fails the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/KvGeTestHooks.h"

namespace {

class KernelLeakCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        mCounter = std::make_unique<kvtest::AllocationCounter>();
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        const long live = kvtest::AllocationCounter::live();
        mCounter.reset();
        if (live != 0) {
            std::fprintf(stderr, "[  LEAK    ] %s.%s left %ld kernel block(s) allocated\n",
                         info.test_suite_name(), info.name(), live);
            leaked = true;
        }
    }
    bool leaked = false;

private:
    std::unique_ptr<kvtest::AllocationCounter> mCounter;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto* check = new KernelLeakCheck;
    testing::UnitTest::GetInstance()->listeners().Append(check);
    const int result = RUN_ALL_TESTS();
    return (result != 0 || check->leaked) ? 1 : result;
}
