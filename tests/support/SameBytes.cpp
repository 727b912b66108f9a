/*
 * Compares two byte strings and words the failure for a gtest assertion.
 */
#include "tests/support/SameBytes.h"

#include <algorithm>

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // Stops at the shorter end, so when one string begins the other, the offset is the shorter
    // length: 3 for "abc" and "abcd".
    const auto differ =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return ::testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size() << " were expected, first "
           << "difference at offset " << (differ.first - expected.begin());
}
