#pragma once

#include <cstddef>

// The keys of the settings store and their defaults. Every value is text; flags are "1" / "0".
namespace keys
{
inline constexpr char kMemory[] = "/Settings/Memory";
inline constexpr char kOrderTimeout[] = "/Settings/OrderTimeout";
inline constexpr char kWriteTimeout[] = "/Settings/WriteTimeout";
inline constexpr char kReadTimeout[] = "/Settings/ReadTimeout";
inline constexpr char kPort[] = "/Settings/Port";
inline constexpr char kBaudrate[] = "/Settings/Baudrate";
inline constexpr char kDatabits[] = "/Settings/Databits";
inline constexpr char kParity[] = "/Settings/Parity";
inline constexpr char kStopbit[] = "/Settings/Stopbit";
inline constexpr char kRtsCts[] = "/Settings/RTS_CTS";
inline constexpr char kXonXoff[] = "/Settings/Xon_Xoff";
inline constexpr char kFileFolder[] = "/Settings/FileFolder";
inline constexpr char kListFolder[] = "/Settings/ListFolder";
// "0" leaves the driver's latency as it is; no control sets it, a hand-edited file does.
inline constexpr char kLowLatency[] = "/Settings/LowLatency";
} // namespace keys

struct SettingKey
{
    const char* path;
    const char* defaultValue;
};

inline constexpr std::size_t kSettingKeyCount = 14;

// In the order the store fills in missing ones. The baud rate default carries the blanks of the
// dialog's entry, so that a fresh store selects it.
inline constexpr SettingKey kSettingKeys[kSettingKeyCount] = {
    {keys::kMemory, "Bootloader K, M, R series"},
    {keys::kOrderTimeout, "1000"},
    {keys::kWriteTimeout, "15000"},
    {keys::kReadTimeout, "2000"},
    {keys::kPort, "COM1"},
    {keys::kBaudrate, "    9600"},
    {keys::kDatabits, "8"},
    {keys::kParity, "None"},
    {keys::kStopbit, "1"},
    {keys::kRtsCts, "0"},
    {keys::kXonXoff, "0"},
    {keys::kFileFolder, "."},
    {keys::kListFolder, "."},
    {keys::kLowLatency, "1"},
};

// The default of a key of the table; empty text for any other key.
const char* DefaultOfSetting(const char* path);
