#pragma once

// A failed toolkit assertion or a logged error must not wait for anyone: the first fails the
// running test, the second goes to standard error.
void InstallToolkitTestHooks();
