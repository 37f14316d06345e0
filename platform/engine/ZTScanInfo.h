#pragma once

#include <cstdint>

#include "platform/engine/ZTDataEnums.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTUUID.h"

namespace Velmora::Zentara::Data {

// What a scan file says about its scan besides the points.
struct ZTScanInfo {
    Foundation::ZTString name;
    bool hasName = false;
    Foundation::ZTUUID id;
    bool hasId = false;
    std::int32_t groupId = 0;
    Foundation::ZTString groupName;
    Foundation::ZTString provider;
    ZTScanType type = ZTScanType::Stationary;
    // Counts the rewrites of the file that renumbered or dropped points; the
    // edits a project keeps name the generation they were made on.
    std::uint64_t generation = 0;

    // The points of a structured scan are its pixels, row after row:
    // point y·width + x is pixel (x, y); pixels without a measurement carry
    // the bad-point flag.
    bool structured = false;
    std::uint64_t gridWidth = 0;
    std::uint64_t gridHeight = 0;
    Foundation::ZTSphericalModel::AngularParameters azimuth;
    Foundation::ZTSphericalModel::AngularParameters elevation;

    // The reader's note of the vertex properties whose values did not fit
    // and that it left to the tool that wrote them; a rewrite carries them.
    std::uint32_t unmappedRoles = 0;
};

}  // namespace Velmora::Zentara::Data
