/*
 * Asks the kernel through termios2, whose c_ospeed holds the rate as a number.
 */
#include "tests/link/LineProbe.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

unsigned int LineOutputBaud(int fd)
{
    struct termios2 t;
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}
