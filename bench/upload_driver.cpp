// Uploads one image with the block bootloader variant to a device path and prints how long it took.
//   mirolan-upload-bench FILE DEVICE [WRITE_TIMEOUT_MS]
#include "link/SerialPort.h"
#include "protocol/FileNames.h"
#include "protocol/LongProtocol.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s FILE DEVICE [WRITE_TIMEOUT_MS]\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 2;
    UseByteExactFileNames();
    const long writeTimeout = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 5000;
    CSerialPort port(wxString(argv[2], wxConvFile), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);

    const auto start = std::chrono::steady_clock::now();
    const int result =
        protocol.upload("Bootloader QL series", wxString(argv[1], wxConvFile), 1000, writeTimeout);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    if (result != 0)
        std::fprintf(stderr, "upload failed: result %d\n", result);
    return result == 0 ? 0 : 1;
}
