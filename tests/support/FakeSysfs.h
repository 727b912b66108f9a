#pragma once

#include "tests/support/TempHome.h"

#include <string>

// A small machine in a folder, for port discovery: an FTDI adapter (ttyUSB0, with a by-id link),
// an Arduino (ttyACM0), a real on-board UART (ttyS0), a ttyS1 without a UART behind it and a
// ttyUSB9 without a device. Point MIROLAN_SYSFS_ROOT and MIROLAN_DEV_ROOT at Sys() and Dev().
class FakeSysfs
{
public:
    FakeSysfs();
    std::string Sys() const { return m_root.Path() + "/sys"; }
    std::string Dev() const { return m_root.Path() + "/dev"; }
    static constexpr const char* kFtdiLink = "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";

private:
    TempDir m_root;
};
