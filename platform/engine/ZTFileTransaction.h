#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/engine/ZTFoundationEnums.h"

namespace Velmora::Zentara::Data {

// A file written whole or not at all: the bytes go to a new temporary file
// beside the target ("<target>.tmp<digits>", locked while it is written),
// which commit then renames onto it. Until then the target is untouched; a
// transaction that is not committed removes its temporary file, and begin
// removes those of the same target that no writer holds any more (left by
// a process that was killed). A commit flushes the file to storage before
// the rename and its folder after it.
class ZTFileTransaction {
public:
    ZTFileTransaction() noexcept = default;
    ZTFileTransaction(const ZTFileTransaction&) = delete;
    ZTFileTransaction& operator=(const ZTFileTransaction&) = delete;
    ~ZTFileTransaction();

    // A target that is a symbolic link is written through: the file it
    // leads to is replaced and the link stays.
    Foundation::ZTCode begin(const std::filesystem::path& target) noexcept;
    bool write(const void* bytes, std::size_t count) noexcept;
    // replace: the target is replaced when it exists, keeping its
    // permissions. Otherwise an existing target is never overwritten and
    // the answer is ztFileAlreadyExist.
    Foundation::ZTCode commit(bool replace) noexcept;

    // The code of the first write that failed.
    Foundation::ZTCode writeError() const noexcept { return mError; }

    // Flushes to storage since the process began, of files and of folders.
    struct Syncs {
        std::uint64_t files = 0;
        std::uint64_t folders = 0;
    };
    static Syncs syncs() noexcept;

private:
    void abandon() noexcept;

    std::filesystem::path mTarget;
    std::filesystem::path mTemporary;
    std::FILE* mFile = nullptr;
    Foundation::ZTCode mError = Foundation::ZTCode::ztOK;
};

}  // namespace Velmora::Zentara::Data
