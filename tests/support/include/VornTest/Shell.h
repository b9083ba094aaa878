// Runs a program of the build the way a user would, from a shell line.
#pragma once
#include <cstdio>
#include <string>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace VornTest {

// The command's exit code (-1 when it could not run or did not exit), with
// its output and error output appended to `out`.
inline int Shell(const std::string& command, std::string& out)
{
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p))
        out += buffer;
    const int status = pclose(p);
#if defined(_WIN32)
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace VornTest
