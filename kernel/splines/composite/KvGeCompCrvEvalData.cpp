/*
 * Frees the points cached for the components; slots still null need no check, since delete ignores
 * null.
 */
#include "kernel/splines/composite/KvGeCompCrvEvalData.h"

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"

KvGeCompCrvEvalData::~KvGeCompCrvEvalData() {
    for (int i = 0; i < entries.length(); ++i)
        delete static_cast<KvGeImpPointOnCurve3d*>(entries[i]);
}
