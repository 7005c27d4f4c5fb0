// Loads a table from text given in a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

template <typename Table>
void LoadTableText(Table& table, const std::string& text)
{
    ASSERT_TRUE(table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
