#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

// One registered relation under which two implementation objects are linked.
// The kind codes and multiplicities are recorded with the relation; nothing
// checks linked objects against them.
class LinkDescriptor : public KvGeHeapObject<LinkDescriptor> {
public:
    LinkDescriptor() noexcept = default;
    // The name is copied (null stays null).
    LinkDescriptor(const char* name, int firstKind, int secondKind, int minFirst, int maxFirst,
                   int minSecond, int maxSecond, bool firstDependsOnSecond,
                   bool secondDependsOnFirst) noexcept;
    // Copies everything but the registry link.
    LinkDescriptor(const LinkDescriptor& other) noexcept;
    LinkDescriptor& operator=(const LinkDescriptor& other) noexcept;
    ~LinkDescriptor();

    const char* name() const noexcept { return mName; }
    int firstKind() const noexcept { return mFirstKind; }
    int secondKind() const noexcept { return mSecondKind; }
    // Index 0..3: the four multiplicity values in registration order.
    int multiplicity(int index) const noexcept { return mMultiplicity[index]; }
    // The first object is notified of the second's changes and defers the
    // second's deletion while it lives; and the other way round.
    bool firstDependsOnSecond() const noexcept { return mFirstDependsOnSecond != 0; }
    bool secondDependsOnFirst() const noexcept { return mSecondDependsOnFirst != 0; }
    const LinkDescriptor* next() const noexcept { return mNext; }

    // Byte-for-byte name comparison; a null name matches nothing.
    bool hasName(const char* name) const noexcept;

    // Destroys the registry at unload.
    static void freeTable() noexcept;

private:
    friend void registerLinkDescriptor(const LinkDescriptor& descriptor) noexcept;

    char* mName = nullptr;
    int mFirstKind = 0;
    int mSecondKind = 0;
    int mMultiplicity[4] = {0, 0, 0, 0};
    LinkDescriptor* mNext = nullptr;
    std::uint8_t mFirstDependsOnSecond = 0;
    std::uint8_t mSecondDependsOnFirst = 0;
};

// The registry: a list of descriptors, the most recently registered first.
// It is built at load, before any kernel object exists, and freed at unload.
extern LinkDescriptor* linkDescriptorTable;

// Pushes a copy of the descriptor at the head of the registry.
void registerLinkDescriptor(const LinkDescriptor& descriptor) noexcept;

// The first relation from the head with that name, or null.
const LinkDescriptor* findLinkDescriptor(const char* name) noexcept;
