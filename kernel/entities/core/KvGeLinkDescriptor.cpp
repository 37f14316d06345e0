/*
 * Keeps the table of named relations that links are made under, as a singly linked list of heap
 * nodes. Registering copies the caller's descriptor, so the original may be a temporary; lookup
 * walks from the newest node and stops at the first match, so a later registration hides an
 * earlier one of the same name. Each descriptor owns its own copy of the name, and nodes stay in
 * the list until freeTable empties it.
 */
#include "kernel/entities/core/KvGeLinkDescriptor.h"

#include <cstring>

namespace {

// Names live in array storage from the hooks.
char* duplicateName(const char* name) noexcept {
    if (!name) return nullptr;
    const std::size_t bytes = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(kvGeHooks.allocateArray(bytes));
    // When the allocation fails the name stays null, and hasName then matches nothing: such a
    // descriptor can be registered but not found.
    if (copy) std::memcpy(copy, name, bytes);
    return copy;
}

void freeName(char* name) noexcept {
    if (name) kvGeHooks.deallocateArray(name);
}

}  // namespace

LinkDescriptor::LinkDescriptor(const char* name, int firstKind, int secondKind, int minFirst,
                               int maxFirst, int minSecond, int maxSecond,
                               bool firstDependsOnSecond, bool secondDependsOnFirst) noexcept
    : mName(duplicateName(name)),
      mFirstKind(firstKind),
      mSecondKind(secondKind),
      mMultiplicity{minFirst, maxFirst, minSecond, maxSecond},
      mFirstDependsOnSecond(firstDependsOnSecond ? 1 : 0),
      mSecondDependsOnFirst(secondDependsOnFirst ? 1 : 0) {}

// mNext keeps its null default, so a copy belongs to no list until registerLinkDescriptor hooks it
// in.
LinkDescriptor::LinkDescriptor(const LinkDescriptor& other) noexcept
    : mName(duplicateName(other.mName)),
      mFirstKind(other.mFirstKind),
      mSecondKind(other.mSecondKind),
      mMultiplicity{other.mMultiplicity[0], other.mMultiplicity[1], other.mMultiplicity[2],
                    other.mMultiplicity[3]},
      mFirstDependsOnSecond(other.mFirstDependsOnSecond),
      mSecondDependsOnFirst(other.mSecondDependsOnFirst) {}

LinkDescriptor& LinkDescriptor::operator=(const LinkDescriptor& other) noexcept {
    if (this == &other) return *this;
    // Duplicated before the old name is freed. mNext is left alone, so a node assigned to while in
    // the table keeps its place.
    char* name = duplicateName(other.mName);
    freeName(mName);
    mName = name;
    mFirstKind = other.mFirstKind;
    mSecondKind = other.mSecondKind;
    for (int i = 0; i < 4; ++i) mMultiplicity[i] = other.mMultiplicity[i];
    mFirstDependsOnSecond = other.mFirstDependsOnSecond;
    mSecondDependsOnFirst = other.mSecondDependsOnFirst;
    return *this;
}

LinkDescriptor::~LinkDescriptor() { freeName(mName); }

bool LinkDescriptor::hasName(const char* name) const noexcept {
    return name && mName && std::strcmp(mName, name) == 0;
}

void registerLinkDescriptor(const LinkDescriptor& descriptor) noexcept {
    auto* node = new LinkDescriptor(descriptor);
    if (!node) return;
    node->mNext = linkDescriptorTable;
    linkDescriptorTable = node;
}

const LinkDescriptor* findLinkDescriptor(const char* name) noexcept {
    for (const LinkDescriptor* d = linkDescriptorTable; d; d = d->next())
        if (d->hasName(name)) return d;
    return nullptr;
}

void LinkDescriptor::freeTable() noexcept {
    while (linkDescriptorTable) {
        LinkDescriptor* node = linkDescriptorTable;
        // The head moves on before the delete, because the next pointer lies in the node being
        // freed; the table ends null.
        linkDescriptorTable = node->mNext;
        delete node;
    }
}
