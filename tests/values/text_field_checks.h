#pragma once
// Checks shared by every value with text fields: a getter/setter pair per
// field, run against fresh objects made by `make`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvx::testing {

template <class Interface>
struct TextField {
    const char* name;
    const wchar_t* (Interface::*get)();
    void (Interface::*set)(const wchar_t*);
};

template <class Interface>
using TextFields = std::vector<TextField<Interface>>;

template <class Interface>
std::wstring Read(Interface& object, const TextField<Interface>& field) {
    const wchar_t* text = (object.*field.get)();
    EXPECT_NE(text, nullptr) << field.name;
    return text ? std::wstring(text) : std::wstring(L"<null>");
}

inline std::wstring SampleFor(const char* name) {
    return L"value of " + std::wstring(name, name + std::char_traits<char>::length(name)) + L" \u00e9";
}

// New object: every field empty, never null.
template <class Interface>
void ExpectAllEmpty(Interface& object, const TextFields<Interface>& fields) {
    for (const auto& field : fields) EXPECT_EQ(Read(object, field), L"") << field.name;
}

// Each field keeps its own text (no two setters share storage), reads back
// equal, and gives the same pointer on every read until the next set.
template <class Interface>
void ExpectFieldsReadBack(Interface& object, const TextFields<Interface>& fields) {
    for (const auto& field : fields) {
        std::wstring sample = SampleFor(field.name);
        (object.*field.set)(sample.c_str());
    }
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(Read(object, field), SampleFor(field.name));
        EXPECT_EQ((object.*field.get)(), (object.*field.get)());
    }
}

// The setter copies: the caller's buffer may change or go afterwards.
template <class Interface>
void ExpectSetterCopies(Interface& object, const TextFields<Interface>& fields) {
    for (const auto& field : fields) {
        std::wstring buffer = L"copied";
        (object.*field.set)(buffer.c_str());
        buffer.assign(L"changed");
        EXPECT_EQ(Read(object, field), L"copied") << field.name;
    }
}

// A null text counts as empty.
template <class Interface>
void ExpectNullSetsEmpty(Interface& object, const TextFields<Interface>& fields) {
    for (const auto& field : fields) {
        (object.*field.set)(L"something");
        (object.*field.set)(nullptr);
        EXPECT_EQ(Read(object, field), L"") << field.name;
    }
}

// Runs every check on fresh objects of `Concrete`, made by `make`.
template <class Concrete, class Interface, class Make>
void CheckTextFields(const TextFields<Interface>& fields, Make make) {
    {
        SCOPED_TRACE("new object");
        Concrete object = make();
        ExpectAllEmpty<Interface>(object, fields);
    }
    {
        SCOPED_TRACE("read back");
        Concrete object = make();
        ExpectFieldsReadBack<Interface>(object, fields);
    }
    {
        SCOPED_TRACE("setter copies");
        Concrete object = make();
        ExpectSetterCopies<Interface>(object, fields);
    }
    {
        SCOPED_TRACE("null text");
        Concrete object = make();
        ExpectNullSetsEmpty<Interface>(object, fields);
    }
}

template <class Concrete, class Interface>
void CheckTextFields(const TextFields<Interface>& fields) {
    CheckTextFields<Concrete>(fields, [] { return Concrete(); });
}

}  // namespace rvx::testing
