#pragma once
// Ids and keys never leave the SDK stand-ins in the clear: the log, the trace and the tracking
// tables get a fingerprint instead, which still tells two of them apart.
#include <string>

namespace sdk {

// "#" and 16 hex digits of a hash of `id`; an empty id stays empty.
std::string MaskId(const std::string& id);

}  // namespace sdk
