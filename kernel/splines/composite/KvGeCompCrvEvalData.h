#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/foundation/KvGePointerArray.h"

// The evaluator cache a composite curve keeps in an evaluation record: one
// entry per component, made as the components are evaluated. It owns the
// entries.
class KvGeCompCrvEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGeCompCrvEvalData() noexcept = default;
    KvGeCompCrvEvalData(const KvGeCompCrvEvalData&) = delete;
    KvGeCompCrvEvalData& operator=(const KvGeCompCrvEvalData&) = delete;
    // Deletes every entry through its virtual destructor.
    ~KvGeCompCrvEvalData() override;

    // Entries are KvGeEvaluatorDataCurve pointers; null where none was made.
    KvGePointerArray entries;
};
