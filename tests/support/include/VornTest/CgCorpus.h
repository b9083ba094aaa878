// The programs of the Cg corpus (tests/cg/corpus), by file name, sorted:
// vp_* are vertex programs, fp_* fragment programs.
#pragma once
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VornTest {

inline std::vector<std::string> CgCorpusFiles(const char* folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, ".cg") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace VornTest
