// The ordinary build's stand-in for libFuzzer: runs the target's entry point
// once over every file of the folders given (the seeds and the crashes kept
// there), so that ctest replays each finding with the compiler and sanitizers
// of that build. A failed check aborts, as it does under the fuzzer; the last
// file named is the one it failed on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (const fs::directory_entry &e : fs::directory_iterator(argv[i], error)) {
            if (e.is_regular_file())
                files.push_back(e.path());
        }
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    // an empty or mistyped folder must not pass as a clean replay
    if (files.empty()) {
        std::fprintf(stderr, "no files to replay\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &path : files) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        // a buffer of the input's own size, so that a read past its end is
        // caught here as under the fuzzer
        const auto size = static_cast<size_t>(fs::file_size(path));
        const auto input = std::make_unique<uint8_t[]>(size);
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char *>(input.get()), static_cast<std::streamsize>(size))) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(input.get(), size);
    }
    std::printf("%zu files replayed\n", files.size());
    return 0;
}
