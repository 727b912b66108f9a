// The interface parameter string and the number rule: arbitrary text parsed; records written and
// read back. Input: the text (UTF-8; bytes that are no UTF-8 stand for themselves); read again
// from its start, a port name's length and bytes and nine 32-bit numbers.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"

#include "config/InterfaceParams.h"
#include "config/NumberRule.h"
#include "link/InterfaceLine.h"

#include <wx/strconv.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
wxString TextOf(const std::string& bytes)
{
    static wxMBConvUTF8 utf8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxString text(bytes.data(), utf8, bytes.size());
    // The converter lets through what no Unicode text holds (above U+10FFFF, surrogates).
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type c = (*it).GetValue();
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            *it = wxUniChar(0xFFFD);
    }
    return text;
}

// strtol in base 10 with a 32-bit long, in the C locale, where only ASCII counts.
std::int32_t Strtol32(const wxString& text)
{
    std::string narrow;
    for (const wxUniChar c : text)
        narrow += c.GetValue() < 0x80 ? static_cast<char>(c.GetValue()) : '\x01';
    const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

std::int32_t* const* Numbers(InterfaceParams& params)
{
    static std::int32_t* numbers[9];
    std::int32_t* const all[9] = {&params.baud,   &params.dataBits, &params.parity,
                                  &params.stopBits, &params.rtsCts, &params.xonXoff,
                                  &params.orderTimeout, &params.writeTimeout, &params.readTimeout};
    std::copy(all, all + 9, numbers);
    return numbers;
}

// The record that reading params' string gives: time-outs below 0 are written as 0.
InterfaceParams AsWritten(InterfaceParams params)
{
    for (std::int32_t* timeout : {&params.orderTimeout, &params.writeTimeout, &params.readTimeout})
        *timeout = std::max<std::int32_t>(0, *timeout);
    return params;
}

std::string Describe(const InterfaceParams& params)
{
    return FormatInterfaceParams(params).utf8_string();
}

void ExpectSame(const InterfaceParams& got, const InterfaceParams& want, const std::string& what)
{
    InterfaceParams a = got, b = want;
    bool same = a.port == b.port;
    for (int i = 0; i < 9; ++i)
        same = same && *Numbers(a)[i] == *Numbers(b)[i];
    FUZZ_CHECK(same, what + ": " + Printable(Describe(got)) + " where " + Printable(Describe(want)) +
                         " belongs");
}

void ExpectLineSettings(const InterfaceParams& params)
{
    const ctb::SerialPort_DCS dcs = LineSettingsOf(params);
    FUZZ_CHECK(dcs.baud == params.baud && dcs.parity == params.parity, "baud or parity not carried");
    FUZZ_CHECK(dcs.wordlen == (params.dataBits >= 0 && params.dataBits <= 255 ? params.dataBits : 0),
               "data bits " + std::to_string(params.dataBits) + " became " + std::to_string(dcs.wordlen));
    FUZZ_CHECK(dcs.stopbits == (params.stopBits >= 0 && params.stopBits <= 255 ? params.stopBits : 1),
               "stop bits " + std::to_string(params.stopBits) + " became " + std::to_string(dcs.stopbits));
    FUZZ_CHECK(dcs.rtscts == (params.rtsCts == 1) && dcs.xonxoff == (params.xonXoff == 1),
               "flow control on for a value other than 1");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const wxString text = TextOf(bytes);

    // The number rule is strtol's, on any text.
    FUZZ_CHECK(NumberFromText(text) == Strtol32(text),
               "\"" + Printable(bytes) + "\" reads as " + std::to_string(NumberFromText(text)) +
                   ", strtol gives " + std::to_string(Strtol32(text)));

    // A serial interface: "COM", then ten fields, the last one the rest of the string.
    std::vector<wxString> fields;
    size_t at = 0;
    for (size_t end; fields.size() < 10 && (end = text.find(';', at)) != wxString::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
    fields.push_back(text.substr(at));
    const bool serial = fields.size() == 11 && fields[0] == "COM";
    wxString why;
    const auto params = ParseInterfaceParams(text, &why);
    FUZZ_CHECK(params.has_value() == serial, "\"" + Printable(bytes) + "\" is " +
                                                 (serial ? "" : "not ") + "a serial interface");
    FUZZ_CHECK(params || !why.empty(), "refused without a reason");
    if (params)
    {
        InterfaceParams want;
        want.port = fields[1];
        for (int i = 0; i < 9; ++i)
            *Numbers(want)[i] = Strtol32(fields[i + 2]);
        ExpectSame(*params, want, "read");
        ExpectLineSettings(*params);
        // Written and read again, it stays what it is.
        const auto again = ParseInterfaceParams(FormatInterfaceParams(*params));
        FUZZ_CHECK(again.has_value(), "its own string is refused: " + Printable(Describe(*params)));
        ExpectSame(*again, AsWritten(*params), "read back");
    }

    // Any record with a port without ';' reads back as written.
    FuzzInput input(data, size);
    InterfaceParams record;
    record.port = TextOf(input.Bytes(input.Byte()));
    record.port.Replace(";", "_");
    std::string expected = "COM;" + record.port.utf8_string();
    for (int i = 0; i < 9; ++i)
    {
        std::uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value = value << 8 | input.Byte();
        *Numbers(record)[i] = static_cast<std::int32_t>(value);
        expected += ";" + std::to_string(i >= 6 ? std::max<std::int32_t>(0, *Numbers(record)[i])
                                                : *Numbers(record)[i]);
    }
    const wxString written = FormatInterfaceParams(record);
    FUZZ_CHECK(written.utf8_string() == expected,
               "written as " + Printable(written.utf8_string()) + ", not " + Printable(expected));
    const auto back = ParseInterfaceParams(written);
    FUZZ_CHECK(back.has_value(), "its own string is refused: " + Printable(expected));
    ExpectSame(*back, AsWritten(record), "read back");
    ExpectLineSettings(record);
    return 0;
}
