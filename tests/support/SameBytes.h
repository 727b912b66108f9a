#pragma once

#include <gtest/gtest.h>

#include <string>

// Equal bytes; otherwise the sizes and the first offset where they differ, not two dumps of
// binary data.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);
