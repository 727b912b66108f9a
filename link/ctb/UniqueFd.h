#pragma once

#include "files/UniqueFd.h"

namespace ctb
{
// The serial kit's descriptors are owned as every other file's.
using files::UniqueFd;
} // namespace ctb
