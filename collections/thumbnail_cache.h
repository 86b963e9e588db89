// The thumbnail cache of a collection: two files beside the program named after NameHash of the
// collection's name. The name file holds the lines of ThumbFiles (the database's line format);
// the image file is a BMP of 72 by 54 cells, cell k holding image k, left to right and top to
// bottom. LoadCollection and StoreCollection call these at their places; a cache file that is
// missing, unreadable or damaged counts as missing, and one that cannot be written is left as
// it was: the pictures matter more than their thumbnails.
#pragma once

#include <string>

#include "collections/collection_parts.h"

namespace velmora {

struct ThumbCacheFiles {
  std::string names;   // AppDir + hash + ".thumb"
  std::string images;  // AppDir + hash + ".thumbmp"
};

// Both cache files of a collection (collections/name_hash.h names them).
ThumbCacheFiles ThumbCachePaths(const std::string& appDir, const std::string& collectionName);

// Replaces ThumbFiles by the name file of the collection named by Combo's text, if it exists and
// is not older than its image file (a save that did not end). A name file of more lines than the
// collection bounds (twice its entries, or its entries and 4,096) keeps, of the lines that give
// no entry its image, only the newest, each with its cell.
void LoadThumbNames(const CollectionParts& parts);

// Detaches ImageList, clears ThumbsDirty, adds one image per line of ThumbFiles from the image
// file's cells (reading only those cells, and letting pending messages run before the first and
// every 256th), attaches ImageList again and gives the listed entries their image indexes. Lines
// left without a cell leave ThumbFiles and their entries are queued, so line k always names image
// k; a name-file load that left lines out marks the cache to be written again.
void LoadThumbImages(const CollectionParts& parts);

// Writes the cache of CurCollectionName if thumbnails were made since it was loaded, the image
// file before the name file, and empties ThumbFiles, PendingThumbs and ImageList (ImageList
// before the new image file replaces the old one, in which its images may lie).
void SaveThumbCache(const CollectionParts& parts);

// The image file for `images`, a band of cells at a time: a bottom-up 24-bit BMP, 16 cells to a
// row (more when needed to keep the height within bounds).
void WriteThumbImageFile(const TImageList& images, ByteSink& sink);
// Its bytes.
std::string EncodeThumbImageFile(const TImageList& images);

}  // namespace velmora
