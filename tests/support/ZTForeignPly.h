#pragma once

// A scan file as another point-cloud tool writes it, composed here: a
// camera before the points and faces after them, each with lists; per
// point, fields of that tool's own between the ones this engine reads, one
// of them a scalar field whose values do not fit the region column.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zttest {

template <class T>
void putLittle(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

struct ForeignPly {
    static constexpr int kPoints = 6;
    std::string bytes;
    std::string camera;  // the camera element's data
    std::string faces;   // the face element's data

    static float curvature(int i) { return 0.125f * float(i); }
    static double timestamp(int i) { return 1.7e9 + 0.001 * i; }
    static float scalarRegion(int i) { return 0.5f + float(i); }
};

// listPerPoint: a list property in every point as well.
inline ForeignPly foreignPly(bool listPerPoint = false) {
    ForeignPly f;
    f.bytes =
        "ply\n"
        "format binary_little_endian 1.0\n"
        "comment made by another tool\n"
        "obj_info num_cols 3\n"
        "element camera 1\n"
        "property float view_px\n"
        "property list uchar int marks\n"
        "element vertex 6\n"
        "property float x\n"
        "property float y\n"
        "property float z\n"
        "property float curvature\n"
        "property uchar red\n"
        "property uchar green\n"
        "property uchar blue\n"
        "property float64 timestamp\n"
        "property float scalar_region\n";
    if (listPerPoint) f.bytes += "property list uchar float history\n";
    f.bytes +=
        "element face 2\n"
        "property list uchar int vertex_indices\n"
        "end_header\n";
    putLittle(f.camera, 1.5f);
    putLittle(f.camera, std::uint8_t(2));
    putLittle(f.camera, std::int32_t(7));
    putLittle(f.camera, std::int32_t(8));
    f.bytes += f.camera;
    for (int i = 0; i < ForeignPly::kPoints; ++i) {
        putLittle(f.bytes, float(i));
        putLittle(f.bytes, float(2 * i));
        putLittle(f.bytes, 1.0f);
        putLittle(f.bytes, ForeignPly::curvature(i));
        putLittle(f.bytes, std::uint8_t(10 * i));
        putLittle(f.bytes, std::uint8_t(20 * i));
        putLittle(f.bytes, std::uint8_t(30 * i));
        putLittle(f.bytes, ForeignPly::timestamp(i));
        putLittle(f.bytes, ForeignPly::scalarRegion(i));
        if (listPerPoint) putLittle(f.bytes, std::uint8_t(0));
    }
    for (int face = 0; face < 2; ++face) {
        putLittle(f.faces, std::uint8_t(3));
        for (int k = 0; k < 3; ++k) putLittle(f.faces, std::int32_t(face + k));
    }
    f.bytes += f.faces;
    return f;
}

// A file of one vertex element whose properties are all floats, as some
// tools write colours and scalar fields.
inline std::string floatPly(const std::vector<std::string>& names,
                            const std::vector<std::vector<float>>& rows) {
    std::string file = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       std::to_string(rows.size()) + "\n";
    for (const std::string& name : names) file += "property float " + name + "\n";
    file += "end_header\n";
    for (const auto& row : rows) {
        for (float v : row) putLittle(file, v);
    }
    return file;
}

}  // namespace zttest
