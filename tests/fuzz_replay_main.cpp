// Replays a fuzz corpus through a libFuzzer entry point without libFuzzer,
// so the suite re-checks every input the fuzzer kept, on any compiler.
#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_replay CORPUS_DIR\n");
        return 2;
    }
    DIR* dir = opendir(argv[1]);
    if (dir == nullptr) {
        perror(argv[1]);
        return 2;
    }
    int inputs = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = std::string(argv[1]) + "/" + entry->d_name;
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr) {
            perror(path.c_str());
            return 2;
        }
        std::vector<uint8_t> bytes;
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        fclose(f);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());  // aborts on a fault
        ++inputs;
    }
    closedir(dir);
    printf("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
