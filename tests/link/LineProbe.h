#pragma once

// The output rate of the line fd (any rate, not only the B-constants), 0 on failure. Read
// here on the test's side, apart from the code under test.
unsigned int LineOutputBaud(int fd);
