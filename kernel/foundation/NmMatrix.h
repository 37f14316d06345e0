#pragma once

#include <cstddef>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmIntVector.h"
#include "kernel/foundation/NmSimplexLabels.h"
#include "kernel/foundation/NmVector.h"

// Dense row-major double matrix of the numerical layer, with its
// decompositions, solvers, symmetric eigen solver and simplex pivots. The
// elements are one located block next to the matrix; when it cannot be had
// the matrix is left empty (0 x 0).
//
// Element-wise operations and products read a smaller other operand only as
// far as it reaches.
class NmMatrix : public KvGeHeapObject<NmMatrix> {
public:
    NmMatrix() noexcept = default;
    explicit NmMatrix(int n) noexcept;
    NmMatrix(int rows, int cols) noexcept;
    // value on the diagonal, 0 elsewhere
    NmMatrix(int n, double value) noexcept;
    explicit NmMatrix(const NmVector& diagonal) noexcept;
    NmMatrix(const NmMatrix& other) noexcept;
    NmMatrix(NmMatrix&& other) noexcept;
    NmMatrix& operator=(const NmMatrix& other) noexcept;
    NmMatrix& operator=(NmMatrix&& other) noexcept;
    ~NmMatrix();

    // Reallocates only when the dimensions change; all elements become 0.
    void setSize(int rows, int cols) noexcept;
    void setSize(int n) noexcept { setSize(n, n); }

    int rows() const noexcept { return mRows; }
    int cols() const noexcept { return mCols; }
    void getSize(int& rows, int& cols) const noexcept {
        rows = mRows;
        cols = mCols;
    }

    // No bounds check.
    double& at(int i, int j) noexcept { return mData[index(i, j)]; }
    double get(int i, int j) const noexcept { return mData[index(i, j)]; }

    NmVector row(int i) const noexcept;
    NmVector column(int j) const noexcept;
    // Nothing happens for an index out of range or a vector of the wrong length.
    void setRow(int i, const NmVector& v) noexcept;
    void setColumn(int j, const NmVector& v) noexcept;
    NmVector diagonal() const noexcept;

    void fill(double x) noexcept;
    void setDiagonal(const NmVector& v) noexcept;
    void setToScaledIdentity(double x) noexcept;
    // Identity, then the plane rotation by (c, s) in coordinates a and b.
    void setRotation(int a, int b, double c, double s) noexcept;

    NmMatrix transposed() const noexcept;
    void transposeInPlace() noexcept;

    friend NmVector operator*(const NmMatrix& m, const NmVector& v) noexcept;
    friend NmVector operator*(const NmVector& v, const NmMatrix& m) noexcept;
    friend NmMatrix operator*(const NmMatrix& a, const NmMatrix& b) noexcept;
    friend NmMatrix operator*(double x, const NmMatrix& m) noexcept;
    friend NmMatrix operator+(const NmMatrix& a, const NmMatrix& b) noexcept;
    friend NmMatrix operator-(const NmMatrix& a, const NmMatrix& b) noexcept;
    NmMatrix& operator*=(double x) noexcept;
    NmMatrix& operator/=(double x) noexcept;
    NmMatrix& operator+=(const NmMatrix& b) noexcept;
    NmMatrix& operator-=(const NmMatrix& b) noexcept;
    // this = this * b
    NmMatrix& operator*=(const NmMatrix& b) noexcept;

    // --- Decompositions and solvers -------------------------------------
    // Crout LU with partial pivoting, in place: P*A = L*U, L with its diagonal
    // in the lower triangle, unit-diagonal U above it. False for a row without
    // an element above 1e-12 (matrix unchanged) and for a column whose pivot
    // is nothing but rounding noise (matrix partly factored).
    bool luDecompose(NmIntVector& pivots) noexcept;
    void luBackSubstitute(NmVector& b, const NmIntVector& pivots) const noexcept;
    // As luDecompose without the row test, failing also on a pivot below tol;
    // pivots hold -1 from the failing column on.
    bool luDecomposeTol(NmIntVector& pivots, double tol) noexcept;
    void luSolve(const NmIntVector& pivots, NmVector& b) const noexcept;
    // Square: LU (overwrites the matrix). Otherwise the normal equations:
    // minimum-norm solution when underdetermined, least squares when
    // overdetermined. b becomes the solution of cols elements.
    bool solve(NmVector& b, double tol) noexcept;
    // Like solve, but a singular system gets the minimum-norm least-squares
    // solution from a truncated eigen decomposition. b comes back empty only
    // when working storage could not be had.
    void solveLeastSquares(NmVector& b, double tol) noexcept;
    // In place. A matrix singular within tol (or not square) is left
    // unchanged and reported through `inverted`.
    NmMatrix& invert(double tol, bool* inverted = nullptr) noexcept;
    // 0 when not square or singular within tol; the matrix keeps its factors.
    double determinant(double tol) noexcept;
    // Symmetric positive definite systems (upper triangle read). 0 on
    // success, else the 1-based row whose pivot is not above tol.
    int choleskySolve(NmVector& b, double tol) noexcept;

    // --- Symmetric eigenproblem -----------------------------------------
    // Eigenvalues (unsorted) and the unit eigenvectors as the matrix's
    // columns. False when an eigenvalue needed more than kNmMaxIterations.
    bool symmetricEigen(NmVector& eigenvalues) noexcept;
    // Householder reduction; the matrix becomes the accumulated transformation.
    void tridiagonalize(NmVector& d, NmVector& e) noexcept;
    // Implicit-shift QL on the tridiagonal (d, e); the matrix becomes the eigenvectors.
    bool tridiagonalQL(NmVector& d, NmVector& e) noexcept;

    // --- Simplex pivots ---------------------------------------------------
    // Row i reads y_i = rhs_i - sum_j T(i, j) x_j with the column variables at
    // 0. Labels as in NmSimplexLabels.h.
    NmSimplexResult simplex(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& colLabels,
                            double tol) noexcept;
    NmSimplexResult simplexEqualities(NmVector& rhs, NmIntVector& rowLabels,
                                      NmIntVector& colLabels, double tol) noexcept;
    // Exchanges the variable of row r with that of column c.
    void pivot(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& colLabels, int r,
               int c) noexcept;
    // Objective form: z = value - sum_j objective_j x_j is maximised.
    bool simplexOptimize(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& rowIds,
                         NmVector& objective, NmIntVector& colLabels, NmIntVector& colIds,
                         double& value, double tol) noexcept;
    bool simplexFeasibleWithObjective(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& rowIds,
                                      NmVector& objective, NmIntVector& colLabels,
                                      NmIntVector& colIds, double& value, double tol) noexcept;
    bool simplexEqualitiesWithObjective(NmVector& rhs, NmIntVector& rowLabels,
                                        NmIntVector& rowIds, NmVector& objective,
                                        NmIntVector& colLabels, NmIntVector& colIds, double& value,
                                        double tol) noexcept;
    void pivotWithObjective(NmVector& rhs, NmIntVector& rowLabels, NmIntVector& rowIds,
                            NmVector& objective, NmIntVector& colLabels, NmIntVector& colIds,
                            double& value, int r, int c) noexcept;

private:
    std::size_t index(int i, int j) const noexcept {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(mCols) +
               static_cast<std::size_t>(j);
    }
    std::size_t count() const noexcept {
        return static_cast<std::size_t>(mRows) * static_cast<std::size_t>(mCols);
    }
    bool isSquare() const noexcept { return mRows == mCols; }
    void reallocate(int rows, int cols) noexcept;
    // The Crout column loop shared by both decompositions: the first column
    // without a usable pivot, or the order when every column had one.
    int croutColumns(NmIntVector& pivots, double tol) noexcept;
    bool pivotsUsable(const NmIntVector& pivots, const NmVector& b) const noexcept;
    // A^T A (columns) or A A^T (rows).
    NmMatrix columnGram() const noexcept;
    NmMatrix rowGram() const noexcept;
    bool tableauMatches(const NmVector& rhs, const NmIntVector& rowLabels,
                        const NmIntVector& colLabels) const noexcept;

    int mRows = 0;
    int mCols = 0;
    double* mData = nullptr;
};
