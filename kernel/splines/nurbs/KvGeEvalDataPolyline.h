#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"

class KvGeTol;

// A sampled polyline of any dimension, vertex after vertex, that the NURBS
// searches scan before they refine on the curve itself. It owns its
// coordinates only when told so.
class KvGeEvalDataPolyline : public KvGeEvaluatorDataCurve {
public:
    KvGeEvalDataPolyline() noexcept = default;
    KvGeEvalDataPolyline(int dimension, int count, const double* data, bool ownsData) noexcept
        : mDimension(dimension), mCount(count), mData(data), mOwnsData(ownsData) {}
    KvGeEvalDataPolyline(const KvGeEvalDataPolyline&) = delete;
    KvGeEvalDataPolyline& operator=(const KvGeEvalDataPolyline&) = delete;
    ~KvGeEvalDataPolyline() override;

    int dimension() const noexcept { return mDimension; }
    int count() const noexcept { return mCount; }
    const double* vertex(int i) const noexcept { return mData + i * mDimension; }

    // Distance from q to the nearest point of the polyline, with its segment
    // and the fraction along it; -1 for a polyline without vertices.
    double nearestSegment(const double* q, int& segment, double& fraction,
                          const KvGeTol& tol) const noexcept;
    // The next segment after `state` within the tolerance of q (state
    // updated); false when there is none.
    bool nextCandidateSegment(const double* q, int& state, double& fraction,
                              const KvGeTol& tol) const noexcept;
    // Distance to the nearest vertex and its index; -1 without vertices.
    double nearestVertex(const double* q, int& index) const noexcept;
    // The vertex whose signed distance (v - origin)·normal is smallest in
    // magnitude; that signed distance.
    double vertexNearestPlane(const double* origin, const double* normal,
                              int& index) const noexcept;
    // The first segment the plane crosses; false when none.
    bool planeCrossing(const double* origin, const double* normal, int& segment, double& fraction,
                       const KvGeTol& tol) const noexcept;
    bool isEqualTo(const KvGeEvalDataPolyline& other, const KvGeTol& tol) const noexcept;
    // Squared distance from q to the segment a b, with the fraction along it.
    static double segmentDistance(int dimension, const double* a, const double* b, const double* q,
                                  double& fraction, const KvGeTol& tol) noexcept;

private:
    int mDimension = 0;
    int mCount = 0;
    const double* mData = nullptr;
    bool mOwnsData = false;
};
