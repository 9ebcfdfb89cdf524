// GameAssets: the asset group of one stage play, with the names the stage screen, the level
// reader, the rabbit and the step behaviours take from it, and the choice of a stage's family from
// the node relation table.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"
#include <optional>
#include <string>

namespace pugi {
// Declaring the name is enough here because the document is only passed by reference; code that
// builds or reads one includes pugixml.hpp itself.
class xml_document;
}

namespace rabbit {

class AssetProvider;
// Also used by reference only; GameAssets.cpp includes the full type to read its areaId and
// timeZone.
class GameNode;

// Has static members only, so no instance is needed. The names are plain character pointers:
// compare them as text, for instance through std::string, because == between two const char*
// compares addresses and may be false for equal texts.
struct GameAssets {
    // Being inline, this is one slot shared by all sources that include the header.
    // ProfileImageLoader shows how a slot of this type is used: it is turned into a shared
    // provider pointer, which can be null and is tested before use.
    static inline const AssetGroupSlot assets{AssetGroup::Game};

    // Lookups in Assets match the whole text, letter case included, so "game_common" would not
    // find "GAME_COMMON". Families and entries sit in separate tables there, so a family and an
    // asset may share a text without clashing.
    static constexpr const char* FAMILY_COMMON = "GAME_COMMON";
    static constexpr const char* NODE_RELATION = "NODE_RELATION";
    static constexpr const char* JSON_CONFIG = "JSON_CONFIG";
    static constexpr const char* JSON_METADATA = "JSON_METADATA";
    static constexpr const char* TUTORIAL = "TUTORIAL";
    // From here to COMMON_EFFECT_ANIMATION the constant's name and its text differ: a search of
    // the data for ITEM_ANIMATION misses what is stored as REEL_ITEM_SHOP.
    static constexpr const char* ITEM_ANIMATION = "REEL_ITEM_SHOP";
    static constexpr const char* STAGE_EFFECT_ANIMATION = "REEL_GAME_EFFECT";
    // The text is that of STAGE_EFFECT_ANIMATION with "_COMMON" added, so a prefix test would
    // confuse the two where an exact lookup does not.
    static constexpr const char* COMMON_EFFECT_ANIMATION = "REEL_GAME_EFFECT_COMMON";
    static constexpr const char* BGM_GAME = "BGM_GAME";
    static constexpr const char* BGM_JINGLE_STAGE_CLEAR = "BGM_JINGLE_STAGE_CLEAR";
    // The model texts drop the MODEL_ of their constants: MODEL_USAGI_0001 stands for
    // "USAGI_0001". The numbers are not consecutive (0012 is followed by 0021), so they cannot be
    // produced by counting up.
    static constexpr const char* MODEL_USAGI_0001 = "USAGI_0001";
    static constexpr const char* MODEL_USAGI_0011 = "USAGI_0011";
    static constexpr const char* MODEL_USAGI_0012 = "USAGI_0012";
    static constexpr const char* MODEL_USAGI_0021 = "USAGI_0021";
    static constexpr const char* MODEL_USAGI_0031 = "USAGI_0031";
    static constexpr const char* MODEL_USAGI_0041 = "USAGI_0041";
    static constexpr const char* MODEL_USAGI_0051 = "USAGI_0051";

    // Sound effects of a stage; each value is its own name.
    static constexpr const char* SE_PLAYER_GRAPPLE = "SE_PLAYER_GRAPPLE";
    static constexpr const char* SE_PLAYER_JUMP = "SE_PLAYER_JUMP";
    static constexpr const char* SE_FOOTSTEPS_NORMAL = "SE_FOOTSTEPS_NORMAL";
    static constexpr const char* SE_ACTION_FALL = "SE_ACTION_FALL";
    static constexpr const char* SE_ACTION_HOVER = "SE_ACTION_HOVER";
    static constexpr const char* SE_ACTION_CHANGE = "SE_ACTION_CHANGE";
    static constexpr const char* SE_ACTION_CHANGE_OVER = "SE_ACTION_CHANGE_OVER";
    // The five combo texts differ only in their last digit. Code that builds one from a number has
    // to keep it within 1 to 5, as 0 or 6 gives a text with no constant here.
    static constexpr const char* SE_ACTION_COMBO_JUMP_1 = "SE_ACTION_COMBO_JUMP_1";
    static constexpr const char* SE_ACTION_COMBO_JUMP_2 = "SE_ACTION_COMBO_JUMP_2";
    static constexpr const char* SE_ACTION_COMBO_JUMP_3 = "SE_ACTION_COMBO_JUMP_3";
    static constexpr const char* SE_ACTION_COMBO_JUMP_4 = "SE_ACTION_COMBO_JUMP_4";
    static constexpr const char* SE_ACTION_COMBO_JUMP_5 = "SE_ACTION_COMBO_JUMP_5";
    static constexpr const char* SE_ITEM_MOON_APPEAR = "SE_ITEM_MOON_APPEAR";
    static constexpr const char* SE_ITEM_MOON_DISAPPEAR = "SE_ITEM_MOON_DISAPPEAR";
    static constexpr const char* SE_ITEM_BALLOON_FLOAT = "SE_ITEM_BALLOON_FLOAT";
    static constexpr const char* SE_ITEM_BALLOON_MOVE = "SE_ITEM_BALLOON_MOVE";
    static constexpr const char* SE_ITEM_FREEZE = "SE_ITEM_FREEZE";
    static constexpr const char* SE_ITEM_DEFREEZE = "SE_ITEM_DEFREEZE";
    static constexpr const char* SE_FOOTSTEPS_COMMON_HARD = "SE_FOOTSTEPS_COMMON_HARD";
    static constexpr const char* SE_GIMMICK_BREAKING = "SE_GIMMICK_BREAKING";
    static constexpr const char* SE_GIMMICK_BREAK_DOWN = "SE_GIMMICK_BREAK_DOWN";
    static constexpr const char* SE_FOOTSTEPS_FLOWER = "SE_FOOTSTEPS_FLOWER";
    // Numbered 1 to 3, with the same limit on a text built from a number.
    static constexpr const char* SE_FOOTSTEPS_ROTATOR_1 = "SE_FOOTSTEPS_ROTATOR_1";
    static constexpr const char* SE_FOOTSTEPS_ROTATOR_2 = "SE_FOOTSTEPS_ROTATOR_2";
    static constexpr const char* SE_FOOTSTEPS_ROTATOR_3 = "SE_FOOTSTEPS_ROTATOR_3";
    static constexpr const char* SE_GIMMICK_ROTATE = "SE_GIMMICK_ROTATE";
    static constexpr const char* SE_FOOTSTEPS_COLOR = "SE_FOOTSTEPS_COLOR";
    static constexpr const char* SE_FOOTSTEPS_ICE = "SE_FOOTSTEPS_ICE";
    static constexpr const char* SE_GIMMICK_ICE_BREAKING = "SE_GIMMICK_ICE_BREAKING";
    static constexpr const char* SE_GIMMICK_ICE_BREAK_DOWN = "SE_GIMMICK_ICE_BREAK_DOWN";
    static constexpr const char* SE_FOOTSTEPS_SEAL = "SE_FOOTSTEPS_SEAL";
    static constexpr const char* SE_FOOTSTEPS_FROG = "SE_FOOTSTEPS_FROG";
    static constexpr const char* SE_FOOTSTEPS_JELLYFISH = "SE_FOOTSTEPS_JELLYFISH";
    static constexpr const char* SE_GIMMICK_SPAWN = "SE_GIMMICK_SPAWN";
    static constexpr const char* SE_FOOTSTEPS_MUDDIRT = "SE_FOOTSTEPS_MUDDIRT";
    static constexpr const char* SE_ACTION_BUMP = "SE_ACTION_BUMP";
    static constexpr const char* SE_ITEM_BREAK_ROCK = "SE_ITEM_BREAK_ROCK";
    static constexpr const char* SE_GIMMICK_PROPELLER = "SE_GIMMICK_PROPELLER";
    static constexpr const char* SE_GIMMICK_BEARTRAP = "SE_GIMMICK_BEARTRAP";
    static constexpr const char* SE_FOOTSTEPS_SWITCH = "SE_FOOTSTEPS_SWITCH";
    static constexpr const char* SE_FOOTSTEPS_BOUNCE = "SE_FOOTSTEPS_BOUNCE";
    static constexpr const char* SE_GIMMICK_SHARK_SPLASH = "SE_GIMMICK_SHARK_SPLASH";
    static constexpr const char* SE_GIMMICK_SHARK_MOVE = "SE_GIMMICK_SHARK_MOVE";
    static constexpr const char* SE_GIMMICK_SHARK_ATTACK = "SE_GIMMICK_SHARK_ATTACK";
    static constexpr const char* SE_ACTION_EAT = "SE_ACTION_EAT";
    static constexpr const char* SE_ACTION_GOAL = "SE_ACTION_GOAL";
    static constexpr const char* SE_GET_STAR = "SE_GET_STAR";
    // This text and the next lack the SE_ prefix of the others in this list, so sorting sounds by
    // that prefix would leave them out.
    static constexpr const char* JINGLE_CONTINUE = "JINGLE_CONTINUE";
    static constexpr const char* JINGLE_GAMEOVER = "JINGLE_GAMEOVER";

    // The family that the stages of the node's area and time of day need: the "name" of the
    // first "family" child, in document order, of the root's "node" elements whose "areaId" and
    // "timeZone" equal the node's exactly (letter case included); nothing when there is none.
    static std::optional<std::string> getFamilyNameByNode(const pugi::xml_document& relation, const GameNode& node);
};

}  // namespace rabbit
