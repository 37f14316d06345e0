/*
 * Builds the runtime's errors from fixed default texts or from text the caller supplies. Every
 * constructor ends in the Exception base, which keeps the message and a UTF-8 copy of it for
 * what().
 */
#include "platform/runtime/Exceptions.h"

#include <utility>

namespace Runtime {

namespace {

// The runtime's line break, as it appends the parameter name.
constexpr char16_t kNewLine[] = u"\r\n";
constexpr char16_t kParamNamePrefix[] = u"Parameter name: ";

String withParamName(const String& paramName) {
    String message(ArgumentNullException::kDefaultMessage);
    if (String::IsNullOrEmpty(paramName)) return message;
    return message + String(kNewLine) + String(kParamNamePrefix) + paramName;
}

}  // namespace

const char16_t NullReferenceException::kDefaultMessage[] =
    u"Object reference not set to an instance of an object.";
const char16_t ArgumentNullException::kDefaultMessage[] = u"Value cannot be null.";
const char16_t NotImplementedException::kDefaultMessage[] =
    u"The method or operation is not implemented.";
const char16_t NativeException::kDefaultMessage[] =
    u"External component has thrown an exception.";

// The UTF-8 copy is made here so that the noexcept what() has nothing to convert; it reads
// mMessage because message has already been moved from.
Exception::Exception(String message)
    : mMessage(std::move(message)), mUtf8(mMessage.toUtf8()) {}

NullReferenceException::NullReferenceException() : Exception(String(kDefaultMessage)) {}

NullReferenceException::NullReferenceException(String message)
    : Exception(message.isNull() ? String(kDefaultMessage) : std::move(message)) {}

ArgumentNullException::ArgumentNullException() : Exception(String(kDefaultMessage)) {}

// The base is initialised before mParamName, so withParamName reads the name before it is moved
// away.
ArgumentNullException::ArgumentNullException(String paramName)
    : Exception(withParamName(paramName)), mParamName(std::move(paramName)) {}

NotImplementedException::NotImplementedException() : Exception(String(kDefaultMessage)) {}

// Stores the pointer without copying the text, so the text must outlive this object.
NativeException::NativeException(const char* thrownText)
    : Exception(String(kDefaultMessage)), mThrownText(thrownText) {}

}  // namespace Runtime
