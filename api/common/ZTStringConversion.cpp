#include "api/common/ZTStringConversion.h"

#include <cmath>
#include <string>

#include "platform/runtime/AnsiCodePage.h"

namespace Velmora::Zentara::Managed {

Runtime::String convertFromOrvixANSI(const Foundation::ZTString& text) {
    const char* bytes = text.getString();
    if (!bytes) return Runtime::String(std::u16string());
    return Runtime::String(Runtime::AnsiCodePage::decode(bytes));
}

Runtime::String convertFromOrvixUnicode(const Foundation::ZTString& text) {
    const char16_t* units = text.getWString();
    if (!units) return Runtime::String(std::u16string());
    return Runtime::String(units);
}

// The engine string copies its text, so the temporary buffer may go at once.
// A null string gives a null buffer, from which the engine builds an empty string.
Foundation::ZTString convertFromDotNetAnsi(const Runtime::String& text) {
    if (text.isNull()) return Foundation::ZTString(static_cast<char*>(nullptr));
    std::string buffer = Runtime::AnsiCodePage::encode(text.view());
    return Foundation::ZTString(buffer.data());
}

// The runtime's own zero-terminated UTF-16 serves as the buffer; null stays null.
Foundation::ZTString convertFromDotNetUnicode(const Runtime::String& text) {
    return Foundation::ZTString(text.c_str());
}

bool areDoublesEqual(double a, double b) noexcept { return std::fabs(a - b) <= 1e-07; }

Foundation::ZTVector3T<double> vec3dFromWrapped(const ZTVector3d& v) noexcept {
    return Foundation::ZTVector3T<double>(v.x, v.y, v.z);
}

Foundation::ZTBox boxFromWrapped(const ZTBox& box) noexcept {
    Foundation::ZTBox result;
    result.setBounds(vec3dFromWrapped(box.minPoint), vec3dFromWrapped(box.maxPoint));
    return result;
}

Foundation::ZTVector4T<std::uint8_t> colorFromWrapped(const ZTColor& color) noexcept {
    return Foundation::ZTVector4T<std::uint8_t>(color.r, color.g, color.b, color.a);
}

}  // namespace Velmora::Zentara::Managed
