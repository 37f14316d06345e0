#pragma once

// The fuzz targets' shared pieces: the readers under test read files, so an
// input is written to a scratch file of this process first; anything that
// breaks a reader's promise aborts, which the fuzzer and the replay report.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ztfuzz {

// A file of this process under `name`, in memory where the system has a
// folder for that.
inline std::filesystem::path scratch(std::string_view name) {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        auto base = std::filesystem::is_directory(shm, ec) ? shm
                                                           : std::filesystem::temp_directory_path();
        auto mine = base / ("vlmzt-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mine);
        static struct Remove {
            std::filesystem::path path;
            ~Remove() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        } remove{mine};
        return mine;
    }();
    return folder / name;
}

inline std::filesystem::path written(std::string_view name, const std::uint8_t* data,
                                     std::size_t size) {
    const std::filesystem::path path = scratch(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline void require(bool kept, const char* promise) {
    if (kept) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

}  // namespace ztfuzz
