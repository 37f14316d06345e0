#pragma once

#include <cstdint>

class KvGeEntity2d;
class KvGeEntity3d;

// New default handles of every entity kind by type code, allocated next to
// the owner (which may be null) with the class's allocation tag; the caller
// owns and deletes them. Null for a code the dimension does not make, and
// when memory or the extension library's entry for the kind is missing: no
// half-built handle is ever handed out.
KvGeEntity2d* kvGeCreateEntity2d(const std::int32_t& type, const void* owner);
KvGeEntity3d* kvGeCreateEntity3d(const std::int32_t& type, const void* owner);

// A new handle of the source's kind holding a copy of its implementation, or
// null as above.
KvGeEntity2d* kvGeCloneEntity2d(const KvGeEntity2d& source, const void* owner);
KvGeEntity3d* kvGeCloneEntity3d(const KvGeEntity3d& source, const void* owner);
