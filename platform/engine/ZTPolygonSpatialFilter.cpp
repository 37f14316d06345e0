#include "platform/engine/ZTPolygonSpatialFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/engine/ZTFilterGeometry.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTTransform;
using Foundation::ZTVector2T;
using Foundation::ZTVector3T;

namespace {

struct Point2 {
    double x;
    double y;
};

// Twice the signed area of (o, a, b): positive when b lies left of o→a.
double turn(const Point2& o, const Point2& a, const Point2& b) noexcept {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool withinBounds(const Point2& p, const Point2& q, const Point2& r) noexcept {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
}

// Whether the closed segments [a, b] and [c, d] have a point in common.
bool segmentsMeet(const Point2& a, const Point2& b, const Point2& c, const Point2& d) noexcept {
    const double d1 = turn(c, d, a), d2 = turn(c, d, b);
    const double d3 = turn(a, b, c), d4 = turn(a, b, d);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
        ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0))) {
        return true;
    }
    return (d1 == 0.0 && withinBounds(c, d, a)) || (d2 == 0.0 && withinBounds(c, d, b)) ||
           (d3 == 0.0 && withinBounds(a, b, c)) || (d4 == 0.0 && withinBounds(a, b, d));
}

// The convex hull of n points, counter-clockwise without collinear points:
// one or two points when they all coincide or lie on a line.
int convexHull(Point2* points, int n, Point2* hull) noexcept {
    std::sort(points, points + n, [](const Point2& p, const Point2& q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    n = int(std::unique(points, points + n,
                        [](const Point2& p, const Point2& q) { return p.x == q.x && p.y == q.y; }) -
            points);
    if (n <= 2) {
        std::copy(points, points + n, hull);
        return n;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    return k - 1;
}

bool insideConvex(const Point2* hull, int m, const Point2& p) noexcept {
    for (int i = 0; i < m; ++i) {
        if (turn(hull[i], hull[(i + 1) % m], p) < 0.0) return false;
    }
    return true;
}

// Whether the closed segment meets the closed convex hull.
bool segmentMeetsHull(const Point2& a, const Point2& b, const Point2* hull, int m) noexcept {
    if (m == 1) return segmentsMeet(a, b, hull[0], hull[0]);
    if (m == 2) return segmentsMeet(a, b, hull[0], hull[1]);
    if (insideConvex(hull, m, a) || insideConvex(hull, m, b)) return true;
    for (int i = 0; i < m; ++i) {
        if (segmentsMeet(a, b, hull[i], hull[(i + 1) % m])) return true;
    }
    return false;
}

bool finite(const ZTVector3T<double>& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the projection's divisor has the same sign at two view points: the
// image of their midpoint then lies between their images, and beyond them
// when the segment passes through the plane the projection sends to infinity.
bool sameSide(const Foundation::ZTProjection& projection, const KvGePoint3d& a,
              const KvGePoint3d& b, const ZTVector3T<double>& fa, const ZTVector3T<double>& fb) {
    const double da[3] = {fb.x - fa.x, fb.y - fa.y, fb.z - fa.z};
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(da[i]) > std::fabs(da[axis])) axis = i;
    }
    if (da[axis] == 0.0) return a.x == b.x && a.y == b.y && a.z == b.z;
    const ZTVector3T<double> fm =
        projection.transformPoint(ZTFilterGeometry::vector3T(a + (b - a) / 2.0));
    const double m[3] = {fm.x, fm.y, fm.z};
    const double s[3] = {fa.x, fa.y, fa.z};
    const double lambda = (m[axis] - s[axis]) / da[axis];
    return lambda > 0.0 && lambda < 1.0;
}

}  // namespace

ZTPolygonSpatialFilter::ZTPolygonSpatialFilter(
    const Foundation::ZTBuffer<ZTVector2T<double>>& vertices, const ZTTransform& viewMatrix,
    const Foundation::ZTProjection& projectionMatrix)
    : mVertices(vertices), mView(viewMatrix), mProjection(projectionMatrix) {
    if (mVertices.getSize() != vertices.getSize()) throw std::bad_alloc();
}

ZTPolygonSpatialFilter::ZTPolygonSpatialFilter(const ZTPolygonSpatialFilter& other)
    : ZTSpatialFilter(other),
      mVertices(other.mVertices),
      mView(other.mView),
      mProjection(other.mProjection),
      mCollapsed(other.mCollapsed) {
    if (mVertices.getSize() != other.mVertices.getSize()) throw std::bad_alloc();
}

ZTPolygonSpatialFilter::~ZTPolygonSpatialFilter() = default;

// Even-odd crossing count of a ray towards +x.
bool ZTPolygonSpatialFilter::insidePolygon(double x, double y) const noexcept {
    const ZTVector2T<double>* v = mVertices.getData();
    const std::uint32_t n = mVertices.getSize();
    if (n < 3) return false;
    bool inside = false;
    for (std::uint32_t i = 0, j = n - 1; i < n; j = i++) {
        if ((v[i].y > y) != (v[j].y > y) &&
            x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

ZTSpatialFilter::FilterResult ZTPolygonSpatialFilter::pointResult(
    const ZTVector3T<double>& point) const noexcept {
    if (mCollapsed) return FilterResult::Outside;
    const ZTVector3T<double> image = mProjection.transformPoint(mView * point);
    if (!(image.z >= -1.0 && image.z <= 1.0)) return FilterResult::Outside;
    return insidePolygon(image.x, image.y) ? FilterResult::Inside : FilterResult::Outside;
}

ZTSpatialFilter::FilterResult ZTPolygonSpatialFilter::checkPoint(
    const ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTPolygonSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                         const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results, [this](const ZTVector3T<double>& p) { return pointResult(p); });
}

ZTSpatialFilter::FilterResult ZTPolygonSpatialFilter::checkBox(const Foundation::ZTBox& box) const {
    const std::uint32_t n = mVertices.getSize();
    if (mCollapsed || n < 3) return FilterResult::Outside;
    KvGePoint3d lo, hi, corners[8];
    ZTFilterGeometry::bounds(box, lo, hi);
    ZTFilterGeometry::corners(lo, hi, corners);

    // The view is affine, so the box stays a parallelepiped with these
    // corners; the projection keeps it convex only if no part of it crosses
    // the plane that goes to infinity. Otherwise nothing is certain.
    KvGePoint3d view[8];
    ZTVector3T<double> image[8];
    for (int k = 0; k < 8; ++k) {
        view[k] = ZTFilterGeometry::apply(mView, corners[k]);
        image[k] = mProjection.transformPoint(ZTFilterGeometry::vector3T(view[k]));
        if (!finite(image[k])) return FilterResult::Intersection;
    }
    for (int k = 1; k < 8; ++k) {
        if (!sameSide(mProjection, view[0], view[k], image[0], image[k])) {
            return FilterResult::Intersection;
        }
    }

    // The image is the convex hull of the corner images; the region is the
    // polygon times the depth range.
    double zLow = image[0].z, zHigh = image[0].z;
    Point2 flat[8];
    for (int k = 0; k < 8; ++k) {
        zLow = std::min(zLow, image[k].z);
        zHigh = std::max(zHigh, image[k].z);
        flat[k] = {image[k].x, image[k].y};
    }
    if (zHigh < -1.0 || zLow > 1.0) return FilterResult::Outside;

    Point2 hull[16];
    const int m = convexHull(flat, 8, hull);
    const ZTVector2T<double>* v = mVertices.getData();
    for (std::uint32_t i = 0, j = n - 1; i < n; j = i++) {
        // The polygon's edges bound it; a hull that meets none lies wholly
        // inside or wholly outside.
        if (segmentMeetsHull({v[j].x, v[j].y}, {v[i].x, v[i].y}, hull, m)) {
            return FilterResult::Intersection;
        }
    }
    if (!insidePolygon(hull[0].x, hull[0].y)) return FilterResult::Outside;
    return zLow >= -1.0 && zHigh <= 1.0 ? FilterResult::Inside : FilterResult::Intersection;
}

ZTSpatialFilter& ZTPolygonSpatialFilter::transformBy(const ZTTransform& transform) {
    if (mCollapsed) return *this;
    ZTTransform inverse;
    if (!ZTFilterGeometry::invert(transform, inverse)) {
        mCollapsed = true;
        return *this;
    }
    mView = mView * inverse;
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTPolygonSpatialFilter::clone() const {
    try {
        return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTPolygonSpatialFilter(*this));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace Velmora::Zentara::Data
