/*
 * Passes a list of typed fields through a filer in argument order, so the argument list itself is
 * the stream layout and both directions must name the fields in the same order. For each argument,
 * overload resolution picks either a filer operation or, through the catch-all template, a
 * KvGeFileIOX format. KvGeFieldGroup's read and write unpack a group's field tuple into one call
 * of the reader or the writer. Both classes only borrow the filer and the version.
 */
#pragma once

#include <cstdint>

#include "kernel/io/KvGeFileIOX.h"
#include "kernel/io/KvGeFiler.h"

// Moves a run of fields through a filer in the order given and stops at the
// first status that is not Kvex::kOk, returning it. Single values go to the
// filer's own operations, composite ones to KvGeFileIOX's value formats.
class KvGeFieldReader {
public:
    KvGeFieldReader(KvGeFiler* filer, const KvGeLibVersion& version) noexcept
        : mFiler(filer), mVersion(version) {}

    template <class... T>
    Kvex::ErrorStatus operator()(T&... values) {
        // The fold over && short-circuits: if the second of three fields fails, the first already
        // holds its new value, the third is not read, and the second's status is returned. An
        // empty list gives Kvex::kOk.
        Kvex::ErrorStatus status = Kvex::kOk;
        (void)(((status = readOne(values)) == Kvex::kOk) && ...);
        return status;
    }

private:
    Kvex::ErrorStatus readOne(bool& v) { return mFiler->readBool(&v, mVersion); }
    Kvex::ErrorStatus readOne(std::int32_t& v) { return mFiler->readInt(&v, mVersion); }
    Kvex::ErrorStatus readOne(std::uint8_t& v) { return mFiler->readByte(&v, mVersion); }
    Kvex::ErrorStatus readOne(double& v) { return mFiler->readDouble(&v, mVersion); }
    Kvex::ErrorStatus readOne(KvGePoint2d& v) { return mFiler->readPoint2d(&v, mVersion); }
    Kvex::ErrorStatus readOne(KvGePoint3d& v) { return mFiler->readPoint3d(&v, mVersion); }
    Kvex::ErrorStatus readOne(KvGeVector2d& v) { return mFiler->readVector2d(&v, mVersion); }
    Kvex::ErrorStatus readOne(KvGeVector3d& v) { return mFiler->readVector3d(&v, mVersion); }
    // An exact match beats a conversion, so a float lands here and is not widened to the double
    // overload.
    template <class T>
    Kvex::ErrorStatus readOne(T& v) {
        return KvGeFileIOX::inFields(mFiler, v, mVersion);
    }

    KvGeFiler* mFiler;
    // Kept as a reference: the version must outlive the reader, so do not pass a temporary to a
    // named one.
    const KvGeLibVersion& mVersion;
};

class KvGeFieldWriter {
public:
    KvGeFieldWriter(KvGeFiler* filer, const KvGeLibVersion& version) noexcept
        : mFiler(filer), mVersion(version) {}

    template <class... T>
    Kvex::ErrorStatus operator()(const T&... values) {
        // Fields written before the failing one stay in the stream; nothing here takes them back.
        Kvex::ErrorStatus status = Kvex::kOk;
        (void)(((status = writeOne(values)) == Kvex::kOk) && ...);
        return status;
    }

private:
    Kvex::ErrorStatus writeOne(const bool& v) { return mFiler->writeBool(v, mVersion); }
    Kvex::ErrorStatus writeOne(const std::int32_t& v) { return mFiler->writeInt(v, mVersion); }
    Kvex::ErrorStatus writeOne(const std::uint8_t& v) { return mFiler->writeByte(v, mVersion); }
    Kvex::ErrorStatus writeOne(const double& v) { return mFiler->writeDouble(v, mVersion); }
    Kvex::ErrorStatus writeOne(const KvGePoint2d& v) { return mFiler->writePoint2d(v, mVersion); }
    Kvex::ErrorStatus writeOne(const KvGePoint3d& v) { return mFiler->writePoint3d(v, mVersion); }
    Kvex::ErrorStatus writeOne(const KvGeVector2d& v) { return mFiler->writeVector2d(v, mVersion); }
    Kvex::ErrorStatus writeOne(const KvGeVector3d& v) { return mFiler->writeVector3d(v, mVersion); }
    template <class T>
    Kvex::ErrorStatus writeOne(const T& v) {
        return KvGeFileIOX::outFields(mFiler, v, mVersion);
    }

    KvGeFiler* mFiler;
    const KvGeLibVersion& mVersion;
};
