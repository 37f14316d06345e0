#pragma once

class KvGeImpCurve3d;
class KvGeTol;

// Where a construction touches a curve it has found a parameter on the
// curve's carrier, which may lie whole turns away from the curve (an arc's
// ellipse repeats itself every 2pi) or off a bounded piece altogether. This
// moves t by whole periods, or for an arc by whole turns, onto the curve's
// interval and tells whether the point at t then belongs to the curve.
bool kvGeContactOnCurve(const KvGeImpCurve3d& curve, double& t, const KvGeTol& tol);
