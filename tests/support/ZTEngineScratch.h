#pragma once

// Scratch folders and raw files for the engine stand-in's tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zttest {

// A new folder under the system's temporary folder, removed with everything
// in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device entropy;
        const auto tag = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
        mPath = std::filesystem::temp_directory_path() / ("vlmzt-engine-" + std::to_string(tag));
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(std::string_view name) const { return mPath / name; }

    std::filesystem::path write(std::string_view name, std::string_view bytes) const {
        const std::filesystem::path file = mPath / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names of the files below the folder, relative to it, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath)) {
            if (entry.is_regular_file()) {
                names.push_back(std::filesystem::relative(entry.path(), mPath).generic_string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path mPath;
};

}  // namespace zttest
