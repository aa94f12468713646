// Without libFuzzer, a fuzz target replays every file of the folders (or
// files) named on its command line, so the corpus runs as a regression test.
// A missing or empty folder fails: a lost corpus must not pass unnoticed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void replayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The number of files replayed under root.
std::size_t replay(const std::filesystem::path& root)
{
    if (!std::filesystem::is_directory(root)) {
        replayFile(root);
        return 1;
    }
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            replayFile(entry.path());
            ++replayed;
        }
    return replayed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " <corpus folder or file>...\n";
        return 2;
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (!std::filesystem::exists(root)) {
            std::cerr << "no corpus at " << root << "\n";
            return 1;
        }
        const std::size_t count = replay(root);
        if (count == 0) {
            std::cerr << "empty corpus folder " << root << "\n";
            return 1;
        }
        replayed += count;
    }
    std::cout << "replayed " << replayed << " inputs\n";
    return 0;
}
