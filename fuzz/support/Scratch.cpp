/*
 * Keeps one temporary folder per process and reads, writes and lists files in it. TheScratch
 * creates the folder at its first call and the destructor removes it at a normal exit; Clear
 * empties it in between but leaves the folder itself. Failing to create or list the folder or to
 * write a file aborts, while ReadFile reports failure by its return value.
 */
#include "fuzz/support/Scratch.h"

#include "fuzz/support/Check.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "mirolan-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder's name only after this
    // call.
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "no private folder in " + pattern);
    m_path = pattern;
}

Scratch::~Scratch()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> Scratch::Names(const std::string& below) const
{
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(below.empty() ? m_path : At(below), code), end; !code && it != end;
         it.increment(code))
        names.push_back(it->path().filename().string());
    FUZZ_CHECK(!code, "cannot list " + m_path + ": " + code.message());
    std::sort(names.begin(), names.end());
    return names;
}

void Scratch::Clear() const
{
    std::error_code code;
    for (fs::directory_iterator it(m_path, code), end; !code && it != end; it.increment(code))
    {
        // A folder the code under test left without write permission must not stay.
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(it->path(), ignored);
    }
    FUZZ_CHECK(!code, "cannot empty " + m_path + ": " + code.message());
}

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

bool ReadFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // only then, as on a full disk.
    out.close();
    FUZZ_CHECK(out.good(), "cannot write " + path);
}
