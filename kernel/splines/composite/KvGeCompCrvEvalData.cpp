#include "kernel/splines/composite/KvGeCompCrvEvalData.h"

KvGeCompCrvEvalData::~KvGeCompCrvEvalData() {
    for (int i = 0; i < entries.length(); ++i)
        delete static_cast<KvGeEvaluatorDataCurve*>(entries[i]);
}
