#pragma once

#include <string>

namespace ctb
{
// The device names of the sixteen serial ports.
inline constexpr const char* COM1 = "com1";
inline constexpr const char* COM2 = "com2";
inline constexpr const char* COM3 = "com3";
inline constexpr const char* COM4 = "com4";
inline constexpr const char* COM5 = "com5";
inline constexpr const char* COM6 = "com6";
inline constexpr const char* COM7 = "com7";
inline constexpr const char* COM8 = "com8";
inline constexpr const char* COM9 = "com9";
inline constexpr const char* COM10 = "\\\\.\\com10";
inline constexpr const char* COM11 = "\\\\.\\com11";
inline constexpr const char* COM12 = "\\\\.\\com12";
inline constexpr const char* COM13 = "\\\\.\\com13";
inline constexpr const char* COM14 = "\\\\.\\com14";
inline constexpr const char* COM15 = "\\\\.\\com15";
inline constexpr const char* COM16 = "\\\\.\\com16";

constexpr int kPortCount = 16;

// The device name of port 1 to 16, or null for any other number.
const char* PortDeviceName(int port);

// The port number (1 to 16) a device name stands for, or 0. Letter case is ignored and the
// "\\.\" prefix is optional, so "COM3", "com3" and "\\.\com3" all give 3.
int PortNumberOf(const std::string& devname);
} // namespace ctb
