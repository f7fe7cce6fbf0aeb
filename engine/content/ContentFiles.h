#pragma once
// Shared by the loaders of the content layer: limits, JSON text parsing with a nesting cap,
// and loading of files that other files refer to. Not for game code.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldIO.h"
#include "engine/content/Problem.h"

namespace engine::detail {

inline constexpr int kMaxJsonDepth = 64;       // arrays and objects inside each other in one file
inline constexpr int kMaxFileNesting = 16;     // templates placed inside templates (and asset chains)
inline constexpr int kMaxObjectDepth = 64;     // parent chain of one object after placing templates
inline constexpr size_t kMaxObjects = 100000;  // objects in one template or scene
inline constexpr uintmax_t kMaxFileBytes = uintmax_t{64} << 20;

// Parses JSON text with nesting capped at kMaxJsonDepth. False with the pointer of the
// place and a message when the text is not JSON or nests too deep.
bool ParseJsonText(std::string_view text, Json& out, std::string& pointer, std::string& message);
// Reads a whole file of at most kMaxFileBytes, to its end (pipes too).
bool ReadFileText(const std::filesystem::path& file, std::string& out, std::string& error);

// How a file of the content root is named in problems: root joined with the relative path.
std::string DisplayPath(std::string_view relative);

// Loads the asset at `path` for a file that is being loaded (nesting and cycles checked).
// Null with `error` when it cannot be had; problems inside it are reported for its own file.
std::shared_ptr<const Asset> LoadForFile(std::string_view path, const TypeInfo* expected, std::string& error);

// True when some registered loader reads files with extension `ext` (".wav").
bool HasAssetLoader(std::string_view ext);

// Builds a template (or a scene) from its parsed file; null when the file cannot load.
// Every problem found is appended to `problems` with `file` as its file.
std::shared_ptr<Asset> CompileTree(bool scene, const Json& root, const std::string& file,
                                   std::vector<Problem>& problems);

}  // namespace engine::detail
