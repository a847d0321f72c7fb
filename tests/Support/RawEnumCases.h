#pragma once

// Checks an enumeration's cases against a table in the order they are listed: allCases order,
// raw values both ways and, for enumerations that have them, titles.

#include "QuilloryCore/RawEnum.h"

#include <gtest/gtest.h>
#include <initializer_list>

template <RawEnum E> struct CaseRow
{
    E value;
    const char* raw;
    const char* title = nullptr;
};

template <RawEnum E> void expectCasesInOrder(std::initializer_list<CaseRow<E>> rows)
{
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), rows.size());
    std::size_t i = 0;
    for (const CaseRow<E>& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(cases[i++], row.value);
        EXPECT_EQ(rawValue(row.value).toStdString(), row.raw);
        EXPECT_EQ(fromRawValue<E>(QString::fromLatin1(row.raw)), row.value);
        if constexpr (requires { title(row.value); }) {
            EXPECT_EQ(title(row.value).toStdString(), row.title);
        }
    }
}
