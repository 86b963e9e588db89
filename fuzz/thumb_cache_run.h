// The thumbnail cache of one collection through a whole run: its two files put beside a fixed
// database, the collection shown, a thumbnail taken as made (so Exit writes the cache), Exit, and
// a second run over what the first wrote. After each load: line k is image k, each entry's image
// index names a line of its own path (the last entry of a listed path gets the last such line),
// every entry that no line names is queued, and only the collection's paths are queued. The
// database comes out as it went in, and the cache written back reads back (lines, cells, image
// indexes) and writes back the same.
#pragma once

#include <optional>
#include <unordered_map>

#include "fuzz/program_run.h"

namespace velmora::fuzz {

// The pictures of the collection: case variants, a duplicate, an 8-bit name.
inline std::vector<std::string> CachePictures() {
  return {"C:\\p\\a.jpg", "C:\\p\\b.jpg", "C:\\p\\B.JPG",        "C:\\p\\c.jpg",
          "C:\\p\\a.jpg", "C:\\p\\d.jpg", "C:\\p\\\xE9t\xE9.jpg"};
}

inline std::string CacheDatabase() {
  std::vector<std::string> lines{std::string("*") + kDefaultCollectionName, kEndDirMarker};
  for (const std::string& path : CachePictures()) lines.push_back(path);
  lines.push_back(kEndColMarker);
  return JoinLines(lines);
}

// What a load left, for comparing two loads.
struct ShownCache {
  std::vector<std::string> lines;
  std::vector<std::string> cells;  // each image's pixels
  std::vector<int> imageIndexes;
  bool operator==(const ShownCache&) const = default;
};

inline ShownCache CheckShown(AppState& state) {
  const LineList& lines = state.ThumbFiles;
  const TImageList& images = state.ImageList;
  const WallpaperList& list = state.ListView1;
  Require(images.Count() == lines.Count(), "one image per line");
  Require(images.Attached(), "the image list is attached again");
  Require(list.Count() == static_cast<int>(CachePictures().size()), "every picture is listed");

  ShownCache shown;
  shown.lines = lines.Lines();
  for (int k = 0; k < images.Count(); ++k) {
    const ImageView image = images.Image(k);
    std::string cell;
    for (int y = 0; y < kThumbHeight; ++y)
      cell.append(reinterpret_cast<const char*>(image.Row(y)), std::size_t{kThumbWidth} * 3);
    shown.cells.push_back(std::move(cell));
  }
  std::unordered_map<std::string, int> lastLine, lastEntry;
  for (int i = 0; i < lines.Count(); ++i) lastLine[lines[i]] = i;
  for (int k = 0; k < list.Count(); ++k) lastEntry[list.Item(k).path] = k;
  for (int k = 0; k < list.Count(); ++k) {
    const WallpaperEntry& entry = list.Item(k);
    const auto line = lastLine.find(entry.path);
    const int want = line != lastLine.end() && lastEntry[entry.path] == k ? line->second : -1;
    Require(entry.imageIndex == want, "an entry's image index names the last line of its path");
    if (entry.imageIndex < 0)
      Require(state.PendingThumbs.Contains(entry.path) || lines.IndexOfNoCase(entry.path) >= 0,
              "an entry without a cell is queued");
    shown.imageIndexes.push_back(entry.imageIndex);
  }
  for (const std::string& path : state.PendingThumbs.Lines())
    Require(lastEntry.count(path) > 0, "only the collection's pictures are queued");
  return shown;
}

struct CacheFiles {
  std::optional<std::string> names, images;
};

// One run over `files`; returns what its Exit wrote.
inline CacheFiles RunCache(CacheFiles files, std::optional<ShownCache>& shown) {
  const std::string database = CacheDatabase();
  const ThumbCacheFiles paths = ThumbCachePaths(ProgramRun::kAppDir, kDefaultCollectionName);
  ProgramRun run;
  run.fake.files.Put(ProgramRun::kDatabase, database);
  // The image file first: the name file is the newer one, as after a save.
  if (files.images) run.fake.files.Put(paths.images, std::move(*files.images));
  if (files.names) run.fake.files.Put(paths.names, std::move(*files.names));
  run.Start();
  Require(run.Database() == database, "the load leaves the database alone");
  const ShownCache now = CheckShown(run.state);
  Require(!shown || *shown == now, "the cache written back reads back the same");
  shown = now;

  run.state.ThumbsDirty = true;  // as when a thumbnail was made
  run.Exit();
  Require(run.Database() == database, "the database is written back as it was");
  CacheFiles written;
  if (run.fake.files.Has(paths.names)) written.names = run.fake.files.Get(paths.names);
  if (run.fake.files.Has(paths.images)) written.images = run.fake.files.Get(paths.images);
  Require(written.names && SplitLines(*written.names) == now.lines,
          "the name file holds the lines");
  return written;
}

inline int FuzzThumbCache(CacheFiles files) {
  std::optional<ShownCache> shown;
  const CacheFiles written = RunCache(std::move(files), shown);
  const CacheFiles again = RunCache(written, shown);
  Require(again.names == written.names, "the name file writes back the same");
  Require(again.images == written.images, "the image file writes back the same");
  return 0;
}

// An image file in the layout the program writes (24-bit rows, bottom-up, no palette) but
// `columns` cells wide: `cells` thumbnails of distinct colours, the spare cells black. Smaller
// than the program's own sixteen-column files, so that a run copies little.
inline std::string SmallImageFile(int cells, int columns) {
  const int rows = (cells + columns - 1) / columns;
  const std::uint32_t width = static_cast<std::uint32_t>(columns) * kThumbWidth;
  const std::uint32_t height = static_cast<std::uint32_t>(rows) * kThumbHeight;
  const std::uint32_t pixels = width * 3 * height;
  std::string out;
  const auto le = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  out += "BM";
  for (const auto& [value, bytes] : {std::pair{54 + pixels, 4},
                                     {0u, 4},
                                     {54u, 4},
                                     {40u, 4},
                                     {width, 4},
                                     {height, 4},
                                     {1u, 2},
                                     {24u, 2},
                                     {0u, 4},
                                     {pixels, 4},
                                     {2835u, 4},
                                     {2835u, 4},
                                     {0u, 4},
                                     {0u, 4}})
    le(value, bytes);
  for (std::uint32_t y = height; y-- > 0;)  // bottom-up
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t k = y / kThumbHeight * columns + x / kThumbWidth;
      const int shade = k < static_cast<std::uint32_t>(cells) ? static_cast<int>(40 * (k + 1)) : 0;
      for (int c = 0; c < 3; ++c) out.push_back(static_cast<char>(shade ? shade + c : 0));
    }
  return out;
}

}  // namespace velmora::fuzz
