#pragma once
// JSON Schema (draft-07) of every content file kind and every registered type, for
// designers' editors and for CI's check of the bundled content.
#include "engine/content/FieldIO.h"

namespace engine {

// The schema of content files over the types registered so far.
Json ExportSchema();

}  // namespace engine
