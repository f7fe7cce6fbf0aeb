#pragma once
// The names by which the game addresses music and sound effects. In each id enumeration
// `None` is the last value and means no sound; it also marks a free slot.
#include <cstdint>
#include <utility>

#include "engine/content/EnumNames.h"

namespace AudioCore {

enum class MusicID : int32_t {
    TRACK_HOME_MENU = 0,
    TRACK_GAMEPLAY_INTRO = 1,
    TRACK_GAMEPLAY_PUZZLE = 2,
    TRACK_GAMEPLAY_CORRECT = 3,
    TRACK_GAMEPLAY_WRONG = 4,
    TRACK_GAMEPLAY_CONTINUE = 5,
    TRACK_VICTORY = 6,
    None = 7,
};

// One-shot effects.
enum class P_SfxID : int32_t {
    UI_BUTTON_GENERIC = 0,
    UI_JINGLE_CORRECT = 1,
    UI_BUTTON_WRONG = 2,
    None = 3,
};

// Looping effects.
enum class P_LoopID : int32_t {
    GP_STEPS = 0,
    None = 1,
};

// Declared for symmetry with the effect pools; nothing plays them.
enum class S_SfxID : int32_t { None = 0 };
enum class S_LoopID : int32_t { None = 0 };
enum class S_VoiceID : int32_t { None = 0 };

enum class MusicSwitchType : int32_t {
    None = 0,
    Crossfade_Standard = 1,
    Crossfade_Offset_Type1 = 2,
    Crossfade_Offset_Type2 = 3,
};

// The index of an id in its authored array.
template <class E>
constexpr int32_t Index(E id) {
    return static_cast<int32_t>(id);
}

}  // namespace AudioCore

template <>
struct engine::EnumNames<AudioCore::MusicID> {
    static constexpr std::pair<AudioCore::MusicID, const char*> entries[] = {
        {AudioCore::MusicID::TRACK_HOME_MENU, "TRACK_HOME_MENU"},
        {AudioCore::MusicID::TRACK_GAMEPLAY_INTRO, "TRACK_GAMEPLAY_INTRO"},
        {AudioCore::MusicID::TRACK_GAMEPLAY_PUZZLE, "TRACK_GAMEPLAY_PUZZLE"},
        {AudioCore::MusicID::TRACK_GAMEPLAY_CORRECT, "TRACK_GAMEPLAY_CORRECT"},
        {AudioCore::MusicID::TRACK_GAMEPLAY_WRONG, "TRACK_GAMEPLAY_WRONG"},
        {AudioCore::MusicID::TRACK_GAMEPLAY_CONTINUE, "TRACK_GAMEPLAY_CONTINUE"},
        {AudioCore::MusicID::TRACK_VICTORY, "TRACK_VICTORY"},
        {AudioCore::MusicID::None, "None"},
    };
};

template <>
struct engine::EnumNames<AudioCore::P_SfxID> {
    static constexpr std::pair<AudioCore::P_SfxID, const char*> entries[] = {
        {AudioCore::P_SfxID::UI_BUTTON_GENERIC, "UI_BUTTON_GENERIC"},
        {AudioCore::P_SfxID::UI_JINGLE_CORRECT, "UI_JINGLE_CORRECT"},
        {AudioCore::P_SfxID::UI_BUTTON_WRONG, "UI_BUTTON_WRONG"},
        {AudioCore::P_SfxID::None, "None"},
    };
};

template <>
struct engine::EnumNames<AudioCore::P_LoopID> {
    static constexpr std::pair<AudioCore::P_LoopID, const char*> entries[] = {
        {AudioCore::P_LoopID::GP_STEPS, "GP_STEPS"},
        {AudioCore::P_LoopID::None, "None"},
    };
};

template <>
struct engine::EnumNames<AudioCore::MusicSwitchType> {
    static constexpr std::pair<AudioCore::MusicSwitchType, const char*> entries[] = {
        {AudioCore::MusicSwitchType::None, "None"},
        {AudioCore::MusicSwitchType::Crossfade_Standard, "Crossfade_Standard"},
        {AudioCore::MusicSwitchType::Crossfade_Offset_Type1, "Crossfade_Offset_Type1"},
        {AudioCore::MusicSwitchType::Crossfade_Offset_Type2, "Crossfade_Offset_Type2"},
    };
};
