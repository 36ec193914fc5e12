#pragma once
// The editor's trading post: giving catalogue items, deleting inventory slots, special items.

#include <cstdint>
#include <string>

#include "editor/editor_state.h"

namespace dwx {

void TradingPostMenu(EditorState& ed);  // T

void GiveWeapon(EditorState& ed);
void GiveEquipment(EditorState& ed);
void DeleteItem(EditorState& ed);
void EditSpecialItems(EditorState& ed);

// The catalogue name of an item as stored (padded); a number past the catalogue gets a
// placeholder of the equipment width.
std::string ItemName(int16_t item);

// The first inventory slot (1..40) that holds 0, or 0 when all are in use.
int FirstFreeSlot(const CharacterRecord& rec);

// A line answer with its first character upper-cased.
std::string ItemAnswer(Console& con);

}  // namespace dwx
