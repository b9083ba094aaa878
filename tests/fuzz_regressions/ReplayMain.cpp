// Plays every input a fuzz harness has stopped on (fuzz/regressions/<harness>/)
// through the same harness body, so the ordinary suite keeps them fixed. A
// harness aborts on a wrong result; a hang is stopped by the alarm.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
const char* current = "";
void OnAlarm(int)
{
    const char msg[] = "input still running after 30 s (a hang): ";
    (void)!write(2, msg, sizeof msg - 1);
    (void)!write(2, current, std::char_traits<char>::length(current));
    (void)!write(2, "\n", 1);
    _exit(3);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder of inputs>\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[1]);
        return 1;
    }
    std::signal(SIGALRM, OnAlarm);
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = path.filename().string();
        current = name.c_str();
        std::printf("%s (%zu bytes)\n", name.c_str(), bytes.size());
        std::fflush(stdout);
        alarm(30);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
