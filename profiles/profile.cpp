// Placeholder until this part is built.
#include "profiles/profile.h"

namespace hauler {
void LoadStationProfile(Context&, std::string_view) {}
}  // namespace hauler
