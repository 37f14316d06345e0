#include "api/common/ZTBox.h"

namespace Velmora::Zentara::Managed {

Runtime::Ref<Kestrion::Model::KestrionBoundingBox> ZTBox::ToKestrionObject() const {
    auto box = Runtime::makeRef<Kestrion::Model::KestrionBoundingBox>();
    box->set_Min(minPoint.ToKestrionObject());
    box->set_Max(maxPoint.ToKestrionObject());
    return box;
}

Runtime::String ZTBox::ToString() const {
    using Runtime::String;
    return String(u"Min point:  ") + minPoint.ToString() + String(u".\n") +
           String(u"Max point:  ") + maxPoint.ToString();
}

}  // namespace Velmora::Zentara::Managed
