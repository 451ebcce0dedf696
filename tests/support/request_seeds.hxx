#pragma once
// The fuzzer's seed requests (fuzz/requests/): one file per request, its
// first line "SERVICE OPERATION", the rest the request document.
#include "service_test.hxx"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vl::test {

struct RequestSeed {
    std::string name, service, operation, request;
};

// In file-name order: a login first, a logout among them.
inline std::vector<RequestSeed> requestSeeds() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VL_REQUEST_SEEDS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<RequestSeed> out;
    for (const auto& file : files) {
        const std::string text = readFile(file.string());
        const std::size_t eol = text.find('\n'), space = text.find(' ');
        if (eol == std::string::npos || space > eol) continue;
        out.push_back({file.filename().string(), text.substr(0, space), text.substr(space + 1, eol - space - 1),
                       text.substr(eol + 1)});
    }
    return out;
}

}  // namespace vl::test
