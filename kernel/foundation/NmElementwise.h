#pragma once

// The all-quantified comparisons of the dense vectors: a relation holds when
// it holds for every element of the first operand, against the other
// operand's element at the same index or against one value. A shorter other
// operand fails it, an empty first operand passes.
namespace nmelementwise {

template <class T, class Relation>
bool allPairs(const T* v, int n, const T* w, int m, Relation relation) noexcept {
    if (m < n) return false;
    for (int i = 0; i < n; ++i)
        if (!relation(v[i], w[i])) return false;
    return true;
}

template <class T, class Relation>
bool allElements(const T* v, int n, T x, Relation relation) noexcept {
    for (int i = 0; i < n; ++i)
        if (!relation(v[i], x)) return false;
    return true;
}

}  // namespace nmelementwise
