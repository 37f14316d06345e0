#include "platform/engine/ZTFileTransaction.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace Velmora::Zentara::Data {

using Foundation::ZTCode;

namespace {

ZTCode codeOfErrno(int error) noexcept {
    switch (error) {
        case ENOSPC:
            return ZTCode::ztNotEnoughDiskSpace;
        case ENOENT:
        case ENOTDIR:
            return ZTCode::ztFolderNotExist;
        case EACCES:
        case EPERM:
        case EROFS:
            return ZTCode::ztReadOnly;
        default:
            return ZTCode::ztFileOpenFailed;
    }
}

constexpr std::string_view kTemporaryMark = ".tmp";

// "<target>.tmp<digits>": the names begin gives the temporary files of a
// target named `target`.
bool isTemporaryOf(std::string_view file, std::string_view target) noexcept {
    const std::size_t digits = target.size() + kTemporaryMark.size();
    if (file.size() <= digits || file.substr(0, target.size()) != target ||
        file.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    for (const char c : file.substr(digits)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A writer holds its temporary file locked until the rename, so the ones
// that can be locked belong to saves that were killed.
void removeStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& candidate = it->path();
        if (!isTemporaryOf(candidate.filename().native(), name)) continue;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(candidate.c_str());
        }
        ::close(fd);
    }
}

// Renaming onto a link would put a file in the link's place and leave the
// file it leads to as it was: the bytes go where the link leads.
std::filesystem::path linkTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    return ec ? path : target;
}

constinit std::atomic<std::uint64_t> gFileSyncs{0};
constinit std::atomic<std::uint64_t> gFolderSyncs{0};

bool syncFile(int fd) noexcept {
    if (::fsync(fd) != 0) return false;
    gFileSyncs.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// A rename lasts through a power loss only once its folder is on storage too.
void syncFolderOf(const std::filesystem::path& file) noexcept {
    const std::filesystem::path folder = file.parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) == 0) gFolderSyncs.fetch_add(1, std::memory_order_relaxed);
    ::close(fd);
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ZTFileTransaction::~ZTFileTransaction() { abandon(); }

ZTFileTransaction::Syncs ZTFileTransaction::syncs() noexcept {
    return {gFileSyncs.load(std::memory_order_relaxed), gFolderSyncs.load(std::memory_order_relaxed)};
}

ZTCode ZTFileTransaction::begin(const std::filesystem::path& link) noexcept {
    abandon();
    mError = ZTCode::ztOK;
    try {
        if (link.filename().empty()) return ZTCode::ztInvalidFilePath;
        const std::filesystem::path target = linkTarget(link);
        removeStaleTemporaries(target);
        std::random_device entropy;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const unsigned long long tag =
                (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
            std::filesystem::path temporary = target;
            temporary += std::string(kTemporaryMark) + std::to_string(tag);
            // O_EXCL: never reuse a file that is already there.
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return codeOfErrno(errno);
            }
            // Another writer's clean-up may have taken the file before the
            // lock: then the name no longer leads to it.
            struct stat mine {}, named {};
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!locked && errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            if (::fstat(fd, &mine) != 0 || ::stat(temporary.c_str(), &named) != 0 ||
                !sameFile(mine, named)) {
                ::close(fd);
                continue;
            }
            mFile = ::fdopen(fd, "wb");
            if (!mFile) {
                ::close(fd);
                ::unlink(temporary.c_str());
                return ZTCode::ztOutOfMemory;
            }
            mTarget = target;
            mTemporary = std::move(temporary);
            return ZTCode::ztOK;
        }
        return ZTCode::ztFileOpenFailed;
    } catch (...) {
        abandon();
        return ZTCode::ztOutOfMemory;
    }
}

bool ZTFileTransaction::write(const void* bytes, std::size_t count) noexcept {
    if (!mFile || mError != ZTCode::ztOK) return false;
    if (count == 0) return true;
    errno = 0;
    if (std::fwrite(bytes, 1, count, mFile) == count) return true;
    mError = errno == ENOSPC ? ZTCode::ztNotEnoughDiskSpace : ZTCode::ztFailed;
    return false;
}

ZTCode ZTFileTransaction::commit(bool replace) noexcept {
    if (!mFile) return ZTCode::ztFailed;
    if (mError != ZTCode::ztOK) {
        const ZTCode error = mError;
        abandon();
        return error;
    }
    // The file replaced keeps its permissions.
    struct stat replaced {};
    if (replace && ::stat(mTarget.c_str(), &replaced) == 0 &&
        ::fchmod(::fileno(mFile), replaced.st_mode & 07777) != 0) {
        abandon();
        return ZTCode::ztFailed;
    }
    // On storage before it takes the target's name, so that no power loss
    // leaves the name on a file without its bytes.
    errno = 0;
    if (std::fflush(mFile) != 0 || !syncFile(::fileno(mFile))) {
        const int error = errno;
        abandon();
        return error == ENOSPC ? ZTCode::ztNotEnoughDiskSpace : ZTCode::ztFailed;
    }
    // The file stays open, and so locked, until it has its name.
    std::error_code ec;
    if (replace) {
        std::filesystem::rename(mTemporary, mTarget, ec);
    } else {
        // A hard link is refused when the target exists, in one step.
        std::filesystem::create_hard_link(mTemporary, mTarget, ec);
        if (ec == std::errc::file_exists) {
            abandon();
            return ZTCode::ztFileAlreadyExist;
        }
        if (!ec) {
            std::filesystem::remove(mTemporary, ec);
            ec.clear();
        } else {
            // No hard links here: test, then rename.
            ec.clear();
            if (std::filesystem::exists(mTarget, ec)) {
                abandon();
                return ZTCode::ztFileAlreadyExist;
            }
            std::filesystem::rename(mTemporary, mTarget, ec);
        }
    }
    if (ec) {
        abandon();
        return ZTCode::ztFailed;
    }
    syncFolderOf(mTarget);
    std::fclose(mFile);
    mFile = nullptr;
    mTemporary.clear();
    mTarget.clear();
    return ZTCode::ztOK;
}

void ZTFileTransaction::abandon() noexcept {
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    mTemporary.clear();
    mTarget.clear();
}

}  // namespace Velmora::Zentara::Data
