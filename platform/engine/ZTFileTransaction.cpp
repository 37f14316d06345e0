#include "platform/engine/ZTFileTransaction.h"

#include <cerrno>
#include <random>
#include <string>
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

}  // namespace

ZTFileTransaction::~ZTFileTransaction() { abandon(); }

ZTCode ZTFileTransaction::begin(const std::filesystem::path& target) noexcept {
    abandon();
    mError = ZTCode::ztOK;
    try {
        if (target.filename().empty()) return ZTCode::ztInvalidFilePath;
        std::random_device entropy;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const unsigned long long tag =
                (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
            std::filesystem::path temporary = target;
            temporary += ".tmp" + std::to_string(tag);
            // "x": never reuse a file that is already there.
            errno = 0;
            mFile = std::fopen(temporary.c_str(), "wbx");
            if (mFile) {
                mTarget = target;
                mTemporary = std::move(temporary);
                return ZTCode::ztOK;
            }
            if (errno != EEXIST) return codeOfErrno(errno);
        }
        return ZTCode::ztFileOpenFailed;
    } catch (...) {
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
    errno = 0;
    const bool flushed = std::fflush(mFile) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    if (!flushed || !closed) {
        abandon();
        return flushError == ENOSPC ? ZTCode::ztNotEnoughDiskSpace : ZTCode::ztFailed;
    }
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
            mTemporary.clear();
            mTarget.clear();
            return ZTCode::ztOK;
        }
        // No hard links here: test, then rename.
        ec.clear();
        if (std::filesystem::exists(mTarget, ec)) {
            abandon();
            return ZTCode::ztFileAlreadyExist;
        }
        std::filesystem::rename(mTemporary, mTarget, ec);
    }
    if (ec) {
        abandon();
        return ZTCode::ztFailed;
    }
    mTemporary.clear();
    mTarget.clear();
    return ZTCode::ztOK;
}

void ZTFileTransaction::abandon() noexcept {
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    if (!mTemporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(mTemporary, ec);
    }
    mTemporary.clear();
    mTarget.clear();
}

}  // namespace Velmora::Zentara::Data
