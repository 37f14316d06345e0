#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Runtime {

// The runtime's growable list, as thin as the API needs it. Used through
// Ref<List<T>> where the API takes or returns a list object.
template <class T>
class List {
public:
    List() = default;

    void Add(const T& item) { mItems.push_back(item); }
    void Add(T&& item) { mItems.push_back(std::move(item)); }
    void Clear() noexcept { mItems.clear(); }
    int get_Count() const noexcept { return static_cast<int>(mItems.size()); }
    int get_Capacity() const noexcept { return static_cast<int>(mItems.capacity()); }
    // Room for at least `capacity` items without growing; answers the capacity.
    int EnsureCapacity(int capacity) {
        if (capacity > 0) mItems.reserve(static_cast<std::size_t>(capacity));
        return get_Capacity();
    }

    // Out-of-range indices raise std::out_of_range.
    T& operator[](int index) { return mItems.at(static_cast<std::size_t>(index)); }
    const T& operator[](int index) const { return mItems.at(static_cast<std::size_t>(index)); }

    auto begin() noexcept { return mItems.begin(); }
    auto end() noexcept { return mItems.end(); }
    auto begin() const noexcept { return mItems.begin(); }
    auto end() const noexcept { return mItems.end(); }

private:
    std::vector<T> mItems;
};

}  // namespace Runtime
