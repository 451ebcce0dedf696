#pragma once
// Markpoints: places in the journal a roll-back returns to; placing one or rolling back starts a journal epoch.
#include <cstddef>

namespace vl::platform::store {

struct Markpoint {
    int id = 0;
    std::size_t journalPos = 0;
};

int placeMarkpoint();
int rollToMarkpoint(int id, bool* changed);
int forgetMarkpoint(int id);

}  // namespace vl::platform::store
