#pragma once

#include <string>
#include <vector>

// A name as it may be typed, and what it stands for: two spellings of one thing are one
// suggestion.
struct Candidate
{
    std::string spelling;
    std::string meaning;
};

// " (did you mean 'E1'?)" for a name close to one of the candidates, or nothing. Names that begin
// with what was typed come first; else the closest within a few edits. Letter case is ignored.
std::string DidYouMean(const std::string& given, const std::vector<Candidate>& candidates);
