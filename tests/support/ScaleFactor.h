// Tests run at the scale factors desktops use: Qt fixes its scale factor
// when the application starts, so a test at another factor than its test
// program's is run again, alone, in a child process at that factor.
#pragma once

#include <string>

namespace scaling {

// The usual desktop scale factors (QT_SCALE_FACTOR).
inline constexpr double kDesktopFactors[] = {1.0, 1.25, 1.5, 2.0};

// For a test case's name: "x1", "x1_25".
std::string caseName(double factor);

// True when this process runs at `factor`, where the test goes on.
// Otherwise the running test is run again alone in a child process at that
// factor, whose failures fail it (its output in the message), and false:
// the test returns at once.
bool runsAt(double factor);

} // namespace scaling
