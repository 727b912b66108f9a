#include "fuzz/support/Check.h"

#include "files/FileNames.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Straight to the descriptor: a target may have pointed stdio's stderr elsewhere.
void Say(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    // write may take only part of the text, so the loop goes on from where it stopped; an error or
    // a zero count ends it and gives up the rest.
    while (left > 0)
    {
        const ssize_t done = ::write(2, data, left);
        if (done <= 0)
            break;
        data += done;
        left -= static_cast<size_t>(done);
    }
}
} // namespace

void FailCheck(const char* file, int line, const char* condition, const std::string& note)
{
    Say(std::string("\n==fuzz check failed== ") + file + ":" + std::to_string(line) + ": " +
        condition + "\n  " + note + "\n");
    std::abort();
}

std::string Printable(const std::string& bytes, std::size_t limit)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped as well, so text in the data that looks like \x41 comes out as
        // \x5Cx41 and cannot pass for an escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            text += static_cast<char>(c);
        else
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    if (bytes.size() > limit)
        text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

void SetUpToolkit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Never torn down: the process ends inside the fuzzer.
    static wxInitializer* toolkit = new wxInitializer;
    if (!toolkit->IsOk())
    {
        Say("the toolkit cannot be set up\n");
        std::abort();
    }
    UseByteExactFileNames();
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        FailCheck(file.utf8_str(), line, cond.utf8_str(),
                  "toolkit assertion in " + func.utf8_string() + ": " + msg.utf8_string());
    });
}
