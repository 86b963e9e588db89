// Collection management: the switch in the collection box `Combo` and its three buttons "New",
// "Rename" and "Delete". They work on `CollectionList` in memory, on the shown collection's lists
// through StoreCollection, LocateCollection and LoadCollection, and on the collection's two
// thumbnail cache files, which follow its name.
//
// UI thread only. The main form runs the switch, New, Rename and Delete through RunExclusive: one
// asked for while another operation lets messages run waits until it has returned. Every handler
// does nothing once the shutdown sequence has begun (`Closing`).
#pragma once

#include <string>

#include "collections/collection_parts.h"

namespace velmora {

inline constexpr char kNewCollectionCaption[] = "New Collection Name";
inline constexpr char kRenameCollectionCaption[] = "Rename Collection";
inline constexpr char kCollectionNamePrompt[] = "Enter Collection Name";
inline constexpr char kNewCollectionDefault[] = "New Collection";
inline constexpr char kDeleteCollectionText[] = "Are you sure you want to delete this collection?";
inline constexpr char kDeleteCollectionCaption[] = "Confirm Deletion";

// `wanted`, or the first of "wanted 1", "wanted 2", ... that no entry of `Combo` equals without
// regard to case.
std::string UniqueCollectionName(const CollectionCombo& combo, const std::string& wanted);

// The switch to the collection named by `Combo`'s text: stores the shown one and shows the
// selected one. Nothing when `ChangingCollection` is set or the selection is the shown entry.
void ShowSelectedCollection(const CollectionParts& parts);  // `ComboSelect`

// The user picked entry `index` of the box (mouse or keyboard). `name` is that entry's text when
// it was picked; a held switch finds its entry again by it.
void SelectCollectionEntry(const CollectionParts& parts, int index, const std::string& name);

// "New": asks for a name, appends an empty collection under a unique form of it and shows it.
// Cancel, or an empty name, makes nothing.
void NewCollection(const CollectionParts& parts);

// "Rename": asks for a new name for the shown collection; its header line, its cache files and
// its entry (at the same place in the box) take the unique form of it.
void RenameCollection(const CollectionParts& parts);

// "Delete": after a Yes to the question, removes the shown collection's lines and cache files and
// shows the first collection, making the default one when none is left.
void DeleteCollection(const CollectionParts& parts);

}  // namespace velmora
