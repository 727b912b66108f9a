#pragma once

#include <string>
#include <vector>

// A private folder for the files of one fuzz process, emptied between inputs and removed at its
// end (a crash leaves it, with the files of the input that crashed).
class Scratch
{
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Path() const { return m_path; }
    std::string At(const std::string& name) const { return m_path + "/" + name; }
    // Everything in the folder (or in one below it), in name order.
    std::vector<std::string> Names(const std::string& below = std::string()) const;
    void Clear() const;

private:
    std::string m_path;
};

// The one scratch folder of the process.
Scratch& TheScratch();

bool ReadFile(const std::string& path, std::string& content);
void WriteFile(const std::string& path, const std::string& content);
