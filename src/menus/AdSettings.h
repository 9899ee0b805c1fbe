#pragma once
#include <string>

namespace fistfall {

// The advert unit identifier: one setting with its default in one place.
// An empty identifier never loads.
class AdSettings {
  public:
    static const std::string& unitId();
    static void setUnitId(std::string id);
};

} // namespace fistfall
