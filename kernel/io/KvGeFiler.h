#pragma once

#include <cstdint>

#include "kernel/extension/KvexErrorStatus.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

// The sink and source of the entity filer, supplied by the caller: it moves
// single values and answers a status for each. How it encodes them, and
// where it stands after a failure, is its own business. Every operation is
// handed the version of the stream.
//
// The slot order is part of the contract with the extension library, whose
// field readers and writers call through it: the reserved slots hold places
// the kernel never calls, and nothing may be declared virtual before the
// last read or write operation.
class KvGeFiler {
public:
    virtual Kvex::ErrorStatus readBool(bool* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeBool(bool value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus reservedSlot3(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot4(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot5(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot6(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot7(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot8(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus readInt(std::int32_t* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeInt(std::int32_t value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus readByte(std::uint8_t* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeByte(std::uint8_t value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus reservedSlot13(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot14(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot15(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus reservedSlot16(const KvGeLibVersion&) { return Kvex::kUnhandledType; }
    virtual Kvex::ErrorStatus readDouble(double* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeDouble(double value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus readPoint2d(KvGePoint2d* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writePoint2d(const KvGePoint2d& value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus readPoint3d(KvGePoint3d* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writePoint3d(const KvGePoint3d& value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus readVector2d(KvGeVector2d* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeVector2d(const KvGeVector2d& value,
                                            const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus readVector3d(KvGeVector3d* value, const KvGeLibVersion& version) = 0;
    virtual Kvex::ErrorStatus writeVector3d(const KvGeVector3d& value,
                                            const KvGeLibVersion& version) = 0;

    // Last, so that it takes no slot ahead of the operations.
    virtual ~KvGeFiler() = default;

protected:
    KvGeFiler() = default;
    KvGeFiler(const KvGeFiler&) = default;
    KvGeFiler& operator=(const KvGeFiler&) = default;
};
