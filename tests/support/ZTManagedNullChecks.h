#pragma once

// Checks that a managed call raises the null-reference error with a given text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/String.h"

namespace zttest {

struct NamedCall {
    const char* name;
    std::function<void()> call;
};

inline void expectNullObject(const std::vector<NamedCall>& calls, const char16_t* text,
                             const char* state) {
    for (const NamedCall& c : calls) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " raised nothing (" << state << ")";
        } catch (const Runtime::NullReferenceException& e) {
            EXPECT_EQ(e.get_Message(), Runtime::String(text)) << c.name << " (" << state << ")";
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << " raised " << e.what() << " (" << state << ")";
        }
    }
}

// The runtime's own null-reference text, as a missing managed argument raises.
inline void expectNullReference(const std::function<void()>& call, const char* what) {
    try {
        call();
        ADD_FAILURE() << what << " raised nothing";
    } catch (const Runtime::NullReferenceException& e) {
        EXPECT_EQ(e.get_Message(), Runtime::String(Runtime::NullReferenceException::kDefaultMessage))
            << what;
    }
}

}  // namespace zttest
