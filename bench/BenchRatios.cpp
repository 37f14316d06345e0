// The benchmarks' own main: the usual run, then the ratios of every group.
#include "bench/BenchRatios.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vlmztbench {

namespace {

struct Role {
    std::string name;
    double seconds = 0.0;  // CPU time per iteration
};

// Keyed by group and arguments, roles in the order they ran.
using Table = std::map<std::string, std::vector<Role>>;

// "group/role/args..." into the key "group/args..." and the role.
bool split(const std::string& name, std::string& key, std::string& role) {
    const std::size_t first = name.find('/');
    if (first == std::string::npos) return false;
    const std::size_t second = name.find('/', first + 1);
    // Without a second slash the role is the rest of the name: "CircleLength/kernel" gives the key
    // "CircleLength" and the role "kernel". With arguments, "CircleLength/kernel/8" gives
    // "CircleLength/8", so only runs with equal arguments are compared.
    role = name.substr(first + 1,
                       second == std::string::npos ? std::string::npos : second - first - 1);
    key = name.substr(0, first);
    if (second != std::string::npos) key += name.substr(second);
    return true;
}

// Passes every run on to the reporter the flags chose and keeps its time.
class RatioReporter final : public benchmark::BenchmarkReporter {
public:
    RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown, bool console)
        : mShown(std::move(shown)), mConsole(console) {}

    // The shown reporter's answer is passed back because false tells the library not to run the
    // benchmarks.
    bool ReportContext(const Context& context) override { return mShown->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        mShown->ReportRuns(runs);
        for (const Run& run : runs) {
            // Such a run has no usable time, and zero iterations would divide by zero below. It
            // has already been shown by the call above.
            if (run.error_occurred || run.iterations == 0) continue;
            // With repetitions the median stands for the run.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            std::string key, role;
            if (!split(run.run_name.str(), key, role)) continue;
            // The accumulated time covers all iterations of the run, so it is divided to get the
            // time of one.
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            std::vector<Role>& roles = mTable[key];
            Role* found = nullptr;
            for (Role& r : roles) {
                if (r.name == role) found = &r;
            }
            if (!found) {
                roles.push_back({role, seconds});
            } else if (aggregate || !mSawAggregate[key + "/" + role]) {
                found->seconds = seconds;
            }
            if (aggregate) mSawAggregate[key + "/" + role] = true;
        }
    }

    void Finalize() override {
        mShown->Finalize();
        // Other formats keep standard output for the report itself, so the ratio table goes to
        // standard error and cannot break a JSON document.
        std::FILE* out = mConsole ? stdout : stderr;
        // Flushed first so that the report comes before the ratios when both streams end in the
        // same terminal.
        std::fflush(stdout);
        std::fprintf(out, "\nRatios (CPU time per iteration over the reference's)\n");
        for (const auto& [key, roles] : mTable) {
            const Role* floor = find(roles, kFloor);
            const Role* engine = find(roles, kEngine);
            for (const Role& r : roles) {
                // find returns pointers into this same vector, so comparing addresses recognises
                // the reference itself and keeps it from being divided by itself.
                if (floor && &r != floor) print(out, key, r, *floor);
                // The floor is left out here because its pair with the engine is already printed
                // by the line above. With engine, kernel and floor present, three ratios result:
                // engine to floor, kernel to floor and kernel to engine.
                if (engine && &r != engine && &r != floor) print(out, key, r, *engine);
            }
        }
        std::fflush(out);
    }

private:
    static const Role* find(const std::vector<Role>& roles, const char* name) {
        for (const Role& r : roles) {
            if (r.name == name) return &r;
        }
        return nullptr;
    }

    // A ratio above 1 means the role is slower than its reference: 30 ns against 20 ns prints
    // 1.50.
    static void print(std::FILE* out, const std::string& key, const Role& r, const Role& ref) {
        std::fprintf(out, "  %-40s %-14s / %-8s %8.2f   (%s vs %s)\n", key.c_str(),
                     r.name.c_str(), ref.name.c_str(), r.seconds / ref.seconds,
                     timeText(r.seconds).c_str(), timeText(ref.seconds).c_str());
    }

    // Picks the unit by size, with three significant digits: 2.5e-6 becomes "2.5 us". Milliseconds
    // are the largest unit, so 2 seconds reads "2e+03 ms".
    static std::string timeText(double seconds) {
        char text[32];
        if (seconds >= 1e-3) {
            std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
        } else if (seconds >= 1e-6) {
            std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
        } else {
            std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
        }
        return text;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> mShown;
    bool mConsole;
    Table mTable;
    // Keyed by table key and role together; a missing entry reads as false, meaning no median has
    // been seen yet.
    std::map<std::string, bool> mSawAggregate;
};

}  // namespace

benchmark::internal::Benchmark* add(const char* group, const char* role,
                                    void (*run)(benchmark::State&)) {
    // The joined name is a temporary that lasts until the call returns, which is enough because
    // the library keeps its own copy.
    return benchmark::RegisterBenchmark((std::string(group) + "/" + role).c_str(), run);
}

}  // namespace vlmztbench

int main(int argc, char** argv) {
    // The display format is read before the library takes its flags.
    std::string format = "console";
    // If the flag is repeated, the last one wins.
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--benchmark_format=";
        const std::size_t length = std::strlen(flag);
        if (std::strncmp(argv[i], flag, length) == 0) format = argv[i] + length;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left over is a mistake and ends the
    // program before a run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> shown;
    // A reporter passed in by the caller takes the place of the one the library would choose, so
    // the format has to be honoured here. Every value but json gets the console table.
    if (format == "json") {
        shown = std::make_unique<benchmark::JSONReporter>();
    } else {
        using Console = benchmark::ConsoleReporter;
        shown = std::make_unique<Console>(Console::OO_Tabular);
    }
    vlmztbench::RatioReporter reporter(std::move(shown), format == "console");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
