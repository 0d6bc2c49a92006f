// Placeholder until this part is built.
#include "profiles/profile.h"

namespace hauler {
void ShowStationProfile(Context&) {}
}  // namespace hauler
