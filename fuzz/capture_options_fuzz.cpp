// libFuzzer target for intro-capture's command line: the input is split at
// 00h bytes into arguments and parsed as a whole command line, and parsed
// again as one --keys list. It aborts if a refusal has no message or a
// message that carries a control byte (a line break, an escape) raw, or an
// accepted list is not in time order.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "hosts/capture/capture_options.h"

namespace {

void CheckMessage(bool accepted, const std::string& error) {
    if (accepted) return;
    if (error.empty()) abort();
    for (const char c : error) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) abort();
    }
}

void CheckOrder(const std::vector<capture::KeyEvent>& keys) {
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i - 1].atMs > keys[i].atMs) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments{"intro-capture"};
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());

    capture::Options options;
    std::string error;
    const bool accepted = capture::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    CheckMessage(accepted, error);
    if (accepted) CheckOrder(options.keys);

    std::vector<capture::KeyEvent> keys;
    error.clear();
    const bool listed = capture::ParseKeyList(text, keys, error);
    CheckMessage(listed, error);
    if (listed) CheckOrder(keys);
    return 0;
}
