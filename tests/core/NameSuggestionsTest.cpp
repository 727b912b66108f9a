#include "config/Memories.h"
#include "config/NameSuggestions.h"

#include <gtest/gtest.h>

TEST(NameSuggestions, PrefixFirstElseTheClosestWithinAFewEdits)
{
    const std::vector<Candidate> words = {{"--verbose", "verbose"}, {"--version", "version"},
                                          {"--no-clobber", "no-clobber"}, {"--dir", "dir"}};
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = {
        {"--verbos", " (did you mean '--verbose'?)"},
        {"--VERS", " (did you mean '--version'?)"},             // a prefix, letter case aside
        {"--ver", " (did you mean '--verbose' or '--version'?)"},
        {"--dri", " (did you mean '--dir'?)"},                  // two neighbours swapped
        {"--quiet", ""},                                        // too far from all
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DidYouMean(c.given, words), c.expected) << c.given;
}

TEST(NameSuggestions, AMemoryByItsLabelOrShortNameOnceEach)
{
    EXPECT_EQ(MemorySuggestion("E22"), " (did you mean 'E2'?)");
    EXPECT_EQ(MemorySuggestion("qlboot"), " (did you mean 'ql-boot'?)");
    // "da" begins both "Data QL series" and "data": one memory, said once.
    EXPECT_EQ(MemorySuggestion("da"), " (did you mean 'Data QL series'?)");
    EXPECT_EQ(MemorySuggestion("flash"), "");
}
