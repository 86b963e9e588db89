// The collection database: every collection of the user in one text file beside the program,
// read once at start-up into `CollectionList` and written once by the shutdown sequence. While a
// collection is shown its folders and pictures live in `ListView2` and `ListView1`; its record is
// rewritten from them only when it is left or the program closes.
//
// A record: "*" + name, the folder lines, ":enddir", the picture lines, ":endcol".
#pragma once

#include "collections/collection_parts.h"

namespace velmora {

inline constexpr char kEndDirMarker[] = ":enddir";
inline constexpr char kEndColMarker[] = ":endcol";
// Beside the database: the file as it was before a save that drops what its reading left out.
inline constexpr char kDatabaseBackupSuffix[] = ".bak";

// Fills `CollectionList` from the file, or with the default collection when there is no file,
// and `Combo` with the names. A file that exists but cannot be read throws, and marks the state
// so that this run never writes over it.
void LoadCollectionDatabase(const CollectionParts& parts);

// Finds the record named by `Combo`'s text (the first header equal to it without regard to
// case). A record ends at its first ":endcol", or at the next header line when it has none: a
// damaged record (a marker missing) never takes another record's lines nor the lines between
// its ":endcol" and the next header.
void LocateCollection(const CollectionParts& parts);
void LocateCollection(CollectionState& state, const CollectionCombo& combo, TextCompare& text);

// Empties both lists and fills them from the located record; queues the pictures that have no
// thumbnail yet; starts the thumbnail queue's timer.
void LoadCollection(const CollectionParts& parts);

// Writes both lists back into the located record, in place. Does nothing when no collection is
// located. Leaves the located indices stale: locate again before using them.
void StoreCollection(const CollectionParts& parts);

// Writes `CollectionList` to the database file. Writes a new file and replaces the old one only
// once the new one is complete, so a failed save leaves the previous database intact. Does
// nothing in a run that did not load the database (an unreadable file, a failed start-up).
// When the load left out bytes after a NUL, the file as it was is first kept as
// "VelmoraSettings.dat.bak", unless that backup is newer than the file.
void SaveCollectionDatabase(const CollectionParts& parts);

// The same save with the shown collection as the lists hold it now, changing nothing in memory:
// for the end of the session while an operation that uses the lists is under way.
void SaveCollectionDatabaseAsShown(const CollectionParts& parts);

// Empty when there is no program folder to keep it in.
std::string DatabasePath(const ProcessPaths& paths);

}  // namespace velmora
