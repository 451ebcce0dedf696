#pragma once
// The store's clock (UTC): the system's, or the one a test pinned.
#include "pom/pom_types.hxx"

namespace vl::platform::store {

date_s now();
void pinClock(const date_s& utc);
void unpinClock();

}  // namespace vl::platform::store
