#pragma once

#include <exception>
#include <string>

#include "platform/runtime/String.h"

namespace Runtime {

// Base of the runtime's errors; what() gives the message as UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(String message);
    const String& get_Message() const noexcept { return mMessage; }
    const char* what() const noexcept override { return mUtf8.c_str(); }

private:
    String mMessage;
    std::string mUtf8;
};

// Member access through a null reference, or a missing object a class reports itself.
class NullReferenceException : public Exception {
public:
    NullReferenceException();
    explicit NullReferenceException(String message);
    static const char16_t kDefaultMessage[];
};

// A missing argument; the parameter name, when given, is appended to the message.
class ArgumentNullException : public Exception {
public:
    ArgumentNullException();
    explicit ArgumentNullException(String paramName);
    const String& get_ParamName() const noexcept { return mParamName; }
    static const char16_t kDefaultMessage[];

private:
    String mParamName;
};

class NotImplementedException : public Exception {
public:
    NotImplementedException();
    static const char16_t kDefaultMessage[];
};

// What managed callers see of a native exception that is not one of the
// runtime's own: the runtime's fixed message, with the thrown text kept.
class NativeException : public Exception {
public:
    explicit NativeException(const char* thrownText);
    const char* thrownText() const noexcept { return mThrownText; }
    static const char16_t kDefaultMessage[];

private:
    const char* mThrownText;
};

}  // namespace Runtime
