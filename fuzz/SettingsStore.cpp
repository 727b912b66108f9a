// The settings store: values written through it into a private configuration folder read back
// exactly as written, by the same store, by a new one and by ReadUserSetting, and LoadConfig
// keeps them. Input: pairs of a key's number and a value's length, then the value (UTF-8; bytes
// that are no UTF-8 stand for themselves).
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/Scratch.h"

#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"

#include <wx/strconv.h>

#include <cstdlib>
#include <iterator>
#include <map>

namespace
{
wxString ValueOf(const std::string& bytes)
{
    static wxMBConvUTF8 utf8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    const wxString decoded(bytes.data(), utf8, bytes.size());
    // Text as a dialog could give it: no zero character, nothing that is no Unicode.
    wxString value;
    for (const wxUniChar c : decoded)
    {
        const wxUniChar::value_type code = c.GetValue();
        if (code == 0)
            continue;
        value += code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? wxUniChar(0xFFFD) : c;
    }
    return value;
}

std::string Shown(const wxString& value)
{
    return Printable(value.utf8_string(), 80);
}

const std::vector<wxString>& Keys()
{
    static const std::vector<wxString> keys = [] {
        std::vector<wxString> all;
        for (const CProgramConfig::Key& key : CProgramConfig::kKeys)
            all.push_back(key.path);
        all.push_back("/Ports/COM5");
        all.push_back("/Ports/COM16");
        return all;
    }();
    return keys;
}

void ExpectValue(const wxString& got, const wxString& written, const wxString& key, const char* how)
{
    FUZZ_CHECK(got == written, std::string(how) + " " + key.utf8_string() + " reads " + Shown(got) +
                                   ", written " + Shown(written));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    const Scratch& scratch = TheScratch();
    ::setenv("HOME", scratch.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch.At("config").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Scratch& scratch = TheScratch();
    scratch.Clear();
    FuzzInput input(data, size);
    std::map<wxString, wxString> written;
    {
        CProgramConfig config;
        while (input.RestSize() > 0)
        {
            const wxString& key = Keys()[input.Byte() % Keys().size()];
            const wxString value = ValueOf(input.Bytes(input.Byte()));
            config.SetParam(key, value);
            written[key] = value;
            ExpectValue(config.GetParam(key), value, key, "at once,");
        }
    }
    {
        CProgramConfig reread;
        for (const auto& [key, value] : written)
        {
            ExpectValue(reread.GetParam(key), value, key, "read again,");
            ExpectValue(ReadUserSetting(key), value, key, "ReadUserSetting:");
        }
        reread.LoadConfig();
    }
    // Defaults go only where nothing was written.
    CProgramConfig loaded;
    for (const CProgramConfig::Key& key : CProgramConfig::kKeys)
    {
        const auto it = written.find(key.path);
        ExpectValue(loaded.GetParam(key.path), it != written.end() ? it->second : wxString(key.defaultValue),
                    key.path, "after LoadConfig,");
    }
    for (const auto& [key, value] : written)
        ExpectValue(loaded.GetParam(key), value, key, "after LoadConfig,");

    // One file in the configuration folder, nothing else anywhere.
    FUZZ_CHECK(scratch.Names() == std::vector<std::string>{"config"}, "files beside the configuration folder");
    FUZZ_CHECK(scratch.Names("config") == std::vector<std::string>{"Mirolan Loader.conf"},
               "files beside the settings file");
    return 0;
}
