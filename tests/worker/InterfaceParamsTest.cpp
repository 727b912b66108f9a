/*
 * Pins down how a serial interface's semicolon-separated text becomes InterfaceParams, how the
 * struct is written back, and how it turns into the port's line settings. The number rule comes
 * first because the numeric fields are read by it, odd input included. The later tests go through
 * the parser, the formatter and LineSettingsOf, so a change to the field order, the optional
 * twelfth field or the clamping shows up here. Nothing opens a port, and the tests share no state.
 */
#include "config/InterfaceParams.h"
#include "config/NumberRule.h"
#include "link/InterfaceLine.h"

#include <gtest/gtest.h>

// Decimal reading skips leading white space, takes one sign and stops at the first character that
// is no digit: "1500ms" gives 1500, and "0x10" gives 0 because it stops at the x. Text without a
// leading number gives 0, and a number out of range is held at the nearest 32-bit limit.
TEST(NumberRule, ReadsLikeStrtolWithA32BitLong)
{
    // The lowest value is written with LL because 2147483648 does not fit a 32-bit int before the
    // minus is applied. The literal with the non-breaking space is in two pieces, since the hex
    // escape would otherwise take the 5 as a further digit.
    const std::pair<const char*, std::int32_t> cases[] = {
        {" 300", 300},
        {"1500ms", 1500},
        {"0x10", 0},
        {"-20", -20},
        {"", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483648LL},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", 2147483647},
        {"123456789012345678901234567890", 2147483647},
        {"    9600", 9600},
        {"\t\n\v\f\r 7", 7},
        {"+15", 15},
        {"+-15", 0},
        {"- 15", 0},
        {"--1", 0},
        {"abc", 0},
        {"  ", 0},
        {"007", 7},
        {"12 34", 12},
        {"1.5", 1},
        {"\xc2\xa0" "5", 0}, // a non-breaking space is not white space to strtol
    };
    // Decoded as UTF-8 so that the bytes c2 a0 arrive as one character, whatever the locale of the
    // machine.
    for (const auto& [text, number] : cases)
        EXPECT_EQ(number, NumberFromText(wxString::FromUTF8(text))) << '"' << text << '"';
}

TEST(InterfaceParams, WritesTheElevenFields)
{
    // rtsCts, xonXoff and lowLatency keep their defaults, which the expected text shows as 0, 0
    // and no twelfth field.
    InterfaceParams params;
    params.port = "com1";
    params.baud = 9600;
    params.dataBits = 8;
    params.parity = 0;
    params.stopBits = 1;
    params.orderTimeout = 1000;
    params.writeTimeout = 15000;
    params.readTimeout = 2000;
    EXPECT_EQ("COM;com1;9600;8;0;1;0;0;1000;15000;2000", FormatInterfaceParams(params));

    // The port name is written as it stands, backslashes included; only the C++ literal doubles
    // them.
    params.port = "\\\\.\\com12";
    params.baud = 57600;
    params.dataBits = 7;
    params.parity = 2;
    params.stopBits = 2;
    params.rtsCts = 1;
    params.xonXoff = 1;
    params.orderTimeout = -20; // a negative time-out goes out as 0
    params.writeTimeout = 2147483647;
    // The lowest 32-bit value, written as a difference because its magnitude is no int literal. It
    // goes out as 0 like the -20 above.
    params.readTimeout = -2147483647 - 1;
    EXPECT_EQ("COM;\\\\.\\com12;57600;7;2;2;1;1;0;2147483647;0", FormatInterfaceParams(params));
}

TEST(InterfaceParams, ReadsTheFieldsByTheNumberRule)
{
    // Each numeric field carries a different oddity: leading blanks, trailing letters, a hex
    // prefix and an overflow. The write time-out "0x10" therefore comes out as 0, and the read
    // time-out is held at 2147483647.
    const auto params =
        ParseInterfaceParams("COM;\\\\.\\com10;    9600;8x;1;2; 1;1;1000ms;0x10;99999999999");
    ASSERT_TRUE(params);
    EXPECT_EQ("\\\\.\\com10", params->port);
    EXPECT_EQ(9600, params->baud);
    EXPECT_EQ(8, params->dataBits);
    EXPECT_EQ(1, params->parity);
    EXPECT_EQ(2, params->stopBits);
    EXPECT_EQ(1, params->rtsCts);
    EXPECT_EQ(1, params->xonXoff);
    EXPECT_EQ(1000, params->orderTimeout);
    EXPECT_EQ(0, params->writeTimeout);
    EXPECT_EQ(2147483647, params->readTimeout);
}

TEST(InterfaceParams, ReadsBackWhatItWrites)
{
    InterfaceParams params;
    params.port = "/dev/serial/by-id/usb-x";
    params.baud = 921600;
    params.dataBits = 5;
    params.parity = 4;
    params.stopBits = 2;
    params.rtsCts = 0;
    params.xonXoff = 1;
    // Three different time-outs, so that fields mixed up on only one of the two ways would show.
    params.orderTimeout = 1;
    params.writeTimeout = 2;
    params.readTimeout = 3;
    const auto back = ParseInterfaceParams(FormatInterfaceParams(params));
    ASSERT_TRUE(back);
    EXPECT_EQ(params.port, back->port);
    // Comparing the two texts covers all the written fields at once, without listing them.
    EXPECT_EQ(FormatInterfaceParams(params), FormatInterfaceParams(*back));
}

// Low latency is on unless a twelfth field is present and reads as 0. The eleven-field text thus
// means "on", and the read time-out must stay 2000 whether or not something follows it.
TEST(InterfaceParams, LowLatencyIsOffOnlyByATwelfthFieldOfZero)
{
    const struct
    {
        const char* text;
        bool lowLatency;
        std::int32_t readTimeout;
    } cases[] = {
        {"COM;com1;9600;8;0;1;0;0;1000;15000;2000", true, 2000},
        {"COM;com1;9600;8;0;1;0;0;1000;15000;2000;0", false, 2000},
        {"COM;com1;9600;8;0;1;0;0;1000;15000;2000;1", true, 2000},
        {"COM;com1;9600;8;0;1;0;0;1000;15000;2000;", false, 2000}, // empty reads as 0
        {"COM;com1;9600;8;0;1;0;0;1000;15000;2000; 0;x", false, 2000},
    };
    for (const auto& c : cases)
    {
        const auto params = ParseInterfaceParams(c.text);
        ASSERT_TRUE(params) << c.text;
        EXPECT_EQ(c.lowLatency, params->lowLatency) << c.text;
        EXPECT_EQ(c.readTimeout, params->readTimeout) << c.text;
        // The flag has to reach the port's line settings too, not just the parsed struct.
        EXPECT_EQ(c.lowLatency, LineSettingsOf(*params).lowLatency) << c.text;
    }
    // The formatter adds the twelfth field only when low latency is off; the default is left out,
    // as the first formatting test shows.
    InterfaceParams off = *ParseInterfaceParams("COM;com1;9600;8;0;1;0;0;1000;15000;2000");
    off.lowLatency = false;
    EXPECT_EQ("COM;com1;9600;8;0;1;0;0;1000;15000;2000;0", FormatInterfaceParams(off));
}

// Whatever follows the eleventh separator belongs to the twelfth field, further semicolons
// included, so extra fields are no error.
TEST(InterfaceParams, TheLastFieldIsTheRestOfTheString)
{
    const auto params = ParseInterfaceParams("COM;com2;1200;8;0;1;0;0;1;2;3;4;5");
    ASSERT_TRUE(params);
    EXPECT_EQ("com2", params->port);
    EXPECT_EQ(3, params->readTimeout);
    EXPECT_TRUE(params->lowLatency); // "4;5", the twelfth field, reads as 4
}

TEST(InterfaceParams, OnlyACompleteComStringDescribesASerialInterface)
{
    // The leading "COM" is matched exactly: lower case or a blank on either side of it is enough
    // to be refused.
    const char* const refused[] = {
        "",
        "COM",
        "com;com1;9600;8;0;1;0;0;1000;15000;2000",
        " COM;com1;9600;8;0;1;0;0;1000;15000;2000",
        "COM ;com1;9600;8;0;1;0;0;1000;15000;2000",
        "USB;com1;9600;8;0;1;0;0;1000;15000;2000",
        "COM;com1;9600;8;0;1;0;0;1000;15000", // ten fields
        "COM;com1",
    };
    for (const char* text : refused)
    {
        // A new string for each text, so that a reason left by an earlier one cannot satisfy the
        // check.
        wxString why;
        EXPECT_FALSE(ParseInterfaceParams(text, &why)) << '"' << text << '"';
        EXPECT_FALSE(why.empty()) << '"' << text << '"';
    }
    wxString why;
    // "COM", "com1" and "9600" are the three fields counted; the message names the minimum of 11,
    // not the optional twelfth.
    ASSERT_FALSE(ParseInterfaceParams("COM;com1;9600", &why));
    EXPECT_EQ("3 fields where 11 are needed", why);
    // Empty fields are fields: they read as 0.
    const auto empty = ParseInterfaceParams("COM;;;;;;;;;;");
    ASSERT_TRUE(empty);
    EXPECT_EQ("", empty->port);
    EXPECT_EQ(0, empty->baud);
    EXPECT_EQ(0, empty->readTimeout);
}

TEST(InterfaceParams, LineSettingsTakeFlowControlOnlyForExactlyOne)
{
    // The comparison is made on the number read, not on the text: " 1", "1x", "01" and "+1" all
    // read as 1 and switch flow control on, while 2, -1 and 11 leave it off.
    const struct
    {
        const char* flags; // fields 7 and 8
        bool rtscts, xonxoff;
    } cases[] = {
        {"1;1", true, true},   {"1;0", true, false},   {"0;1", false, true},
        {"2;3", false, false}, {"-1;11", false, false}, {" 1;1x", true, true},
        {"01;+1", true, true}, {";", false, false},
    };
    for (const auto& c : cases)
    {
        const auto params =
            ParseInterfaceParams(wxString("COM;com1;9600;8;0;1;") + c.flags + ";1;2;3");
        ASSERT_TRUE(params) << c.flags;
        const ctb::SerialPort_DCS dcs = LineSettingsOf(*params);
        EXPECT_EQ(c.rtscts, dcs.rtscts) << c.flags;
        EXPECT_EQ(c.xonxoff, dcs.xonxoff) << c.flags;
    }
}

TEST(InterfaceParams, LineSettingsCarryTheNumbers)
{
    const auto params = ParseInterfaceParams("COM;com1;115200;6;1;2;0;0;1;2;3");
    ASSERT_TRUE(params);
    const ctb::SerialPort_DCS dcs = LineSettingsOf(*params);
    EXPECT_EQ(115200, dcs.baud);
    EXPECT_EQ(6, dcs.wordlen);
    EXPECT_EQ(1, dcs.parity);
    EXPECT_EQ(2, dcs.stopbits);

    // A word length that does not fit a byte is not cut down to one the port would take.
    const auto wide = ParseInterfaceParams("COM;com1;9600;264;0;258;0;0;1;2;3");
    // 264 is 256 + 8 and 258 is 256 + 2: keeping just the low byte would turn them into a
    // believable 8 and 2. The word length must become 0 instead, and the stop bits anything but 2.
    ASSERT_TRUE(wide);
    EXPECT_EQ(0, LineSettingsOf(*wide).wordlen);
    EXPECT_NE(2, LineSettingsOf(*wide).stopbits);
}
