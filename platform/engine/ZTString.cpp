/*
 * Builds the string from 8-bit or UTF-16 text, copying the given form and deriving the other
 * through AnsiCodePage; a null pointer leaves both forms empty.
 */
#include "platform/engine/ZTString.h"

#include "platform/runtime/AnsiCodePage.h"

namespace Velmora::Zentara::Foundation {

ZTString::ZTString(char* text) : ZTString(static_cast<const char*>(text)) {}

ZTString::ZTString(const char* text) {
    if (!text) return;
    mNarrow = text;
    mWide = Runtime::AnsiCodePage::decode(mNarrow);
}

ZTString::ZTString(const char16_t* text) {
    if (!text) return;
    mWide = text;
    mNarrow = Runtime::AnsiCodePage::encode(mWide);
}

}  // namespace Velmora::Zentara::Foundation
