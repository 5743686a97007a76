// The host's edit, arrange and compose calls: cut, copy, paste, delete and undo of the selected
// item or the clipboard; arranging the current room's items and bringing back those that left it;
// and composing groups from the item at the clicked location.
//
// Calls need a running world and a current room unless noted: without them actions answer 2 and
// questions 0. Actions answer 1 for success and 2 for failure; questions 1 for yes and 0 for no.
#pragma once

// ---- editing. Types: 1 cut, 2 copy, 3 paste, 4 delete, 5 undo.
// Cut, copy and delete go to the selected item as its edit input (nothing happens without a
// selection); paste and undo are the world's edits of the clipboard.
int RAPRunTimeEdit(int type);
// Cut, copy and delete need a selected item that is neither architecture nor fixed; paste and
// undo depend on the clipboard.
int RAPIsRunTimeEditAvailable(int type);

// ---- arranging the current room
int RAPArrangeStepped();           // every launchable loose item onto the arrangement slots
int RAPArrangeRecover(int kind);   // 0 fixed items home; 1 and 2 escaped items with and without a target
int RAPAreThereEscapees(int kind);  // whether an item needs that recovery


// ---- composing groups, with the item at the clicked location (worldhost/pointer.h stores it).
// They need only a world; without one, or without an item there, questions answer 0 and actions 2.
int RAPIsItemConvertibleToChild();   // it can join the current group (in its room)
int RAPIsItemConvertibleToParent();  // it can become a group item: no group is current
int RAPIsItemChild();
int RAPIsItemParent();
int RAPConvertToChild();
int RAPConvertToParent();   // what RAPIsItemConvertibleToParent allows becomes the current group
int RAPDropAsChild();       // it leaves its group
int RAPDropAsParent();      // the current group without members is a group item no more; none is current
int RAPIsParentDroppable();  // it is the current group and has no members
int RAPIsChildDroppable();   // it is a member of the current group
int RAPIsGroupSelectable();  // its group (it, or its group item) is not current
int RAPSelectThisGroup();
int RAPDeselectCurrentGroup();  // needs no item
int RAPIsAnyGroupCurrent();     // needs no item
int RAPStoreThisPosition();     // commits its pose (a group's with its members)
int RAPHasShapeFile();
int RAPHasOXEL();  // it or its group has statements

// ---- splitting walls. The selected wall becomes columns x rows wall panels and the selection is
// cleared; needs only a world. 2 without a selected wall or when the split fails.
int RAPSplitCurrentWall(int columns, int rows);
