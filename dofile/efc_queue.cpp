// Placeholder until this part is built.
#include "dofile/efc_queue.h"

namespace hauler {
void AppendQueueRecord(const DosFs&, std::string_view, std::string_view) {}
}  // namespace hauler
