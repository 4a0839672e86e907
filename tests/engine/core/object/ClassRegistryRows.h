// A row of the class registry's expected table, and the join that makes one table of the rows each
// area of the program keeps in its own header (ClassRegistry*Rows.h beside this one).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace classregistrytest
{

struct ExpectedClass {
    const char16_t* name; // null for a class registered under a fixed id
    uint32_t classId;
    const char16_t* parent; // null for a root
    bool bFactory;
};

// The areas' tables as one, in the order given.
template <size_t... N> constexpr std::array<ExpectedClass, (N + ...)> joinRows(const ExpectedClass (&... tables)[N])
{
    std::array<ExpectedClass, (N + ...)> all{};
    size_t at = 0;
    ((std::copy(std::begin(tables), std::end(tables), all.begin() + at), at += N), ...);
    return all;
}

} // namespace classregistrytest
