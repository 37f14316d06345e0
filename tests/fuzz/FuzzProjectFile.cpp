// The project-file parser on any text: it answers a code, and a project it
// takes, formatted again, parses to the same text.
#include <string_view>

#include "platform/engine/ZTProjectFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Velmora::Zentara;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Data::ZTProjectRecord record;
    if (Data::ZTProjectFile::parse(text, record) != Foundation::ZTCode::ztOK) return 0;
    const std::string formatted = Data::ZTProjectFile::format(record);
    Data::ZTProjectRecord again;
    ztfuzz::require(Data::ZTProjectFile::parse(formatted, again) == Foundation::ZTCode::ztOK,
                    "a formatted project parses");
    ztfuzz::require(Data::ZTProjectFile::format(again) == formatted,
                    "a formatted project parses to the same text");
    return 0;
}
