#include "collections/thumbnail_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/name_hash.h"
#include "imaging/bmp_reader.h"
#include "imaging/picture_reader.h"

namespace velmora {

namespace {

constexpr int kCellsPerRow = 16;
constexpr int kMaxRows = 65535 / kThumbHeight;  // the readers' limit on a side
// A cell copy or an image add that keeps failing is given up after this many tries.
constexpr int kMaxTries = 3;
// Adding a cell costs far less than an empty pass over the message queue (tens of microseconds
// under Wine), so pending messages run before every this many cells.
constexpr int kCellsPerPump = 256;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLe(const std::string& in, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

// The lines a name file may bring: every entry's and, since the lines of removed pictures stay
// until a Refresh, as many again (at least kBoundSlack); more comes only from a damaged or hostile
// file, which must not make the program hold what it declares.
constexpr std::size_t kBoundSlack = 4096;
std::size_t LineBound(std::size_t entries) { return std::max(2 * entries, entries + kBoundSlack); }
// Far more than the bytes of the lines within the bound.
constexpr std::uint64_t kMostBytesPerLine = 2048;

// Calls visit(path) for each entry of the located collection, as the database holds them.
template <typename Visit>
void ForEachEntryPath(const CollectionState& state, Visit visit) {
  if (state.CurCollectionLine < 0) return;
  for (int i = state.DirEndLine + 1; i < state.ColEndLine; ++i) {
    const std::string& line = state.CollectionList[i];
    if (line != kEndDirMarker && line != kEndColMarker) visit(line);
  }
}

std::size_t EntryCount(const CollectionState& state) {
  std::size_t entries = 0;
  ForEachEntryPath(state, [&](const std::string&) { ++entries; });
  return entries;
}

// The name file's lines into ThumbFiles. Beyond the bound, the oldest lines that give no entry its
// image (naming no entry, or a path that a later line names again) are left out until the bound
// holds, and ThumbCacheCells says which cell each kept line had.
void AssignNameLines(ThumbnailState& thumbs, const CollectionState& collection,
                     std::string_view bytes) {
  std::vector<std::string_view> lines;
  ForEachLine(bytes, [&](std::string_view line) { lines.push_back(line); });
  const std::size_t bound = LineBound(EntryCount(collection));
  if (lines.size() <= bound) {
    thumbs.ThumbFiles.Assign(std::vector<std::string>(lines.begin(), lines.end()));
    return;
  }
  std::unordered_set<std::string_view> paths;
  ForEachEntryPath(collection, [&](const std::string& path) { paths.insert(path); });
  std::vector<bool> givesImage(lines.size(), false);
  std::unordered_set<std::string_view> seen;
  for (std::size_t k = lines.size(); k-- > 0;)
    givesImage[k] = paths.count(lines[k]) && seen.insert(lines[k]).second;
  std::size_t excess = lines.size() - bound;
  std::vector<std::string> kept;
  std::vector<std::uint64_t> cells;
  kept.reserve(bound);
  cells.reserve(bound);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (excess > 0 && !givesImage[k]) {
      --excess;
      continue;
    }
    kept.emplace_back(lines[k]);
    cells.push_back(k);
  }
  thumbs.ThumbFiles.Assign(std::move(kept));
  thumbs.ThumbCacheCells = std::move(cells);
}

// Where the image load finds each line's image: a view into the mapped image file or into one of
// the sheets it read cells into, or none when the image file has no cell for the line.
struct LoadedCells {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Cell {
    std::uint32_t sheet = kNone;
    ImageView image;
  };
  std::vector<std::shared_ptr<const void>> sheets;  // what the views lie in
  std::vector<Cell> lines;
};

// A line's cell in a file of `columns` cells to a row.
struct CellPlace {
  std::uint64_t line, band, column;
};

// The places of the lines' cells that lie within columns x rows cells, band by band.
std::vector<CellPlace> PlacesOf(const std::vector<std::uint64_t>& cellOfLine, std::uint64_t columns,
                                std::uint64_t rows) {
  std::vector<CellPlace> places;
  if (columns == 0 || rows == 0) return places;
  for (std::uint64_t j = 0; j < cellOfLine.size(); ++j)
    if (cellOfLine[j] / columns < rows)
      places.push_back({j, cellOfLine[j] / columns, cellOfLine[j] % columns});
  return places;
}

// Cells copied one after another into sheets of the image list, 216 bytes to a row.
class CellCopies {
 public:
  CellCopies(TImageList& images, LoadedCells& out, std::size_t cells)
      : images_(images), out_(out), left_(cells) {}
  // Room for line j's cell; null without memory.
  std::uint8_t* Next(std::uint64_t j) {
    if (used_ == capacity_) {
      capacity_ = std::min(left_, ImageSheet::kMostBytes / TImageList::kImageBytes);
      std::shared_ptr<ImageSheet> sheet = images_.TakeSheet(capacity_ * TImageList::kImageBytes);
      if (!sheet) return nullptr;
      bytes_ = sheet->bytes.get();
      out_.sheets.push_back(std::move(sheet));
      used_ = 0;
    }
    std::uint8_t* cell = bytes_ + used_++ * TImageList::kImageBytes;
    --left_;
    out_.lines[j] = {static_cast<std::uint32_t>(out_.sheets.size() - 1),
                     {cell, static_cast<std::ptrdiff_t>(TImageList::kRowBytes)}};
    return cell;
  }

 private:
  TImageList& images_;
  LoadedCells& out_;
  std::size_t left_, used_ = 0, capacity_ = 0;
  std::uint8_t* bytes_ = nullptr;  // of the last sheet
};

// The layout EncodeThumbImageFile writes, whose rows the cells can use as they lie: where its
// pixels start, or nothing for any other bitmap.
std::optional<std::uint64_t> PixelsOfOwnLayout(const std::string& head, std::uint64_t fileSize) {
  if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return std::nullopt;
  const std::uint32_t offset = GetLe(head, 10, 4);
  const auto width = static_cast<std::int32_t>(GetLe(head, 18, 4));
  const auto height = static_cast<std::int32_t>(GetLe(head, 22, 4));
  if (GetLe(head, 14, 4) != 40 || GetLe(head, 26, 2) != 1 || GetLe(head, 28, 2) != 24 ||
      GetLe(head, 30, 4) != 0 || width <= 0 || height <= 0 || width % kThumbWidth != 0 ||
      height % kThumbHeight != 0 || offset < 54)
    return std::nullopt;
  const std::uint64_t pixels =
      std::uint64_t{static_cast<std::uint32_t>(width)} * 3 * static_cast<std::uint32_t>(height);
  if (offset + pixels > fileSize) return std::nullopt;  // truncated: the reader decides
  return offset;
}

// The cells at `places` of the image file as we write it: bottom-up 24-bit rows, `width` by
// `height` pixels from `pixels` on. Runs of bands that the lines use well are read straight into
// sheets and used as they lie; from the others only the lines' cells are kept.
bool ReadOwnLayout(TImageList& images, ByteSource& source, std::uint64_t pixels,
                   std::uint64_t width, std::uint64_t height, const std::vector<CellPlace>& places,
                   LoadedCells& out) {
  const std::uint64_t columns = width / kThumbWidth;
  const std::uint64_t stride = width * 3;
  const std::uint64_t bandBytes = stride * kThumbHeight;
  // Band r's rows lie above those of band r + 1 in the file.
  const auto bandAt = [&](std::uint64_t band) {
    return pixels + (height - (band + 1) * kThumbHeight) * stride;
  };
  // The places of each band used, and whether the band is read as it lies: when its lines use at
  // least half of it.
  struct Band {
    std::size_t from, to;
    bool asItLies;
  };
  std::vector<Band> bands;
  std::size_t copied = 0;
  for (std::size_t p = 0; p < places.size();) {
    std::size_t q = p;
    while (q < places.size() && places[q].band == places[p].band) ++q;
    const bool asItLies = bandBytes <= ImageSheet::kMostBytes && 2 * (q - p) >= columns;
    if (!asItLies) copied += q - p;
    bands.push_back({p, q, asItLies});
    p = q;
  }
  CellCopies copies(images, out, copied);
  std::vector<std::uint8_t> scratch;
  for (std::size_t b = 0; b < bands.size();) {
    const std::uint64_t first = places[bands[b].from].band;
    if (bands[b].asItLies) {
      // A run of adjacent bands read as they lie, at once.
      std::size_t e = b + 1;
      while (e < bands.size() && bands[e].asItLies &&
             places[bands[e].from].band == first + (e - b) &&
             (e + 1 - b) * bandBytes <= ImageSheet::kMostBytes)
        ++e;
      const std::uint64_t last = first + (e - 1 - b);
      const std::size_t bytes = static_cast<std::size_t>((last + 1 - first) * bandBytes);
      std::shared_ptr<ImageSheet> sheet = images.TakeSheet(bytes);
      if (!sheet || source.ReadAt(bandAt(last), sheet->bytes.get(), bytes) != bytes) return false;
      const std::uint8_t* base = sheet->bytes.get();
      out.sheets.push_back(std::move(sheet));
      for (std::size_t p = bands[b].from; p < bands[e - 1].to; ++p) {
        const CellPlace& c = places[p];
        const std::uint64_t topRow = (last + 1 - c.band) * kThumbHeight - 1;  // from `base` up
        out.lines[c.line] = {static_cast<std::uint32_t>(out.sheets.size() - 1),
                             {base + topRow * stride + c.column * TImageList::kRowBytes,
                              -static_cast<std::ptrdiff_t>(stride)}};
      }
      b = e;
      continue;
    }
    // Only the lines' cells of a band used little; of a band wider than a sheet, cell by cell.
    const bool wholeBand = bandBytes <= ImageSheet::kMostBytes;
    if (wholeBand) {
      scratch.resize(static_cast<std::size_t>(bandBytes));
      if (source.ReadAt(bandAt(first), scratch.data(), scratch.size()) != scratch.size())
        return false;
    }
    for (std::size_t p = bands[b].from; p < bands[b].to; ++p) {
      const CellPlace& c = places[p];
      std::uint8_t* cell = copies.Next(c.line);
      if (!cell) return false;
      for (int y = 0; y < kThumbHeight; ++y) {
        const std::uint64_t at = (kThumbHeight - 1 - y) * stride + c.column * TImageList::kRowBytes;
        std::uint8_t* row = cell + y * TImageList::kRowBytes;
        if (wholeBand)
          std::copy_n(scratch.data() + at, TImageList::kRowBytes, row);
        else if (source.ReadAt(bandAt(first) + at, row, TImageList::kRowBytes) !=
                 TImageList::kRowBytes)
          return false;
      }
    }
    ++b;
  }
  return true;
}

// The cells at `places` as views into the mapped image file as we write it: nothing is read
// until the list draws a cell, and the file's pages are not the program's own memory.
// False, with nothing done, for a file that is not mapped or of another layout.
bool MapOwnLayout(FileSystem& files, const std::string& path,
                  const std::vector<std::uint64_t>& cellOfLine, LoadedCells& out) {
  const std::shared_ptr<const MappedFile> file = files.MapForReading(path, UINT64_MAX);
  if (!file) return false;
  const std::span<const std::uint8_t> bytes = file->Bytes();
  const std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 54));
  const std::optional<std::uint64_t> pixels = PixelsOfOwnLayout(head, bytes.size());
  if (!pixels) return false;
  const std::uint64_t width = GetLe(head, 18, 4), height = GetLe(head, 22, 4);
  const auto stride = static_cast<std::ptrdiff_t>(width * 3);
  const std::uint8_t* base = bytes.data() + *pixels;
  out.sheets.push_back(file);
  for (const CellPlace& c : PlacesOf(cellOfLine, width / kThumbWidth, height / kThumbHeight)) {
    // Rows lie bottom-up: band b's top row is the file's row height - 1 - 54 b.
    const std::uint64_t topRow = height - 1 - c.band * kThumbHeight;
    out.lines[c.line] = {0, {base + topRow * stride + c.column * TImageList::kRowBytes, -stride}};
  }
  return true;
}

// The lines' cells of any other bitmap, decoded band by band.
bool ReadOtherLayout(TImageList& images, ByteSource& source,
                     const std::vector<std::uint64_t>& cellOfLine, LoadedCells& out) {
  std::vector<CellPlace> places;
  std::vector<std::size_t> firstOfBand;  // by band: where its places start in `places`
  std::optional<CellCopies> copies;      // sized once the places are known
  std::size_t inStride = 0;
  bool roomy = true;
  ReadBmpBands(
      source, kThumbHeight,
      [&](std::uint32_t width, std::uint32_t height) {
        inStride = std::size_t{width} * 4;
        places = PlacesOf(cellOfLine, width / kThumbWidth, height / kThumbHeight);
        copies.emplace(images, out, places.size());
        std::vector<bool> wanted(height / kThumbHeight, false);
        firstOfBand.assign(wanted.size() + 1, places.size());
        for (std::size_t p = places.size(); p-- > 0;) {
          wanted[places[p].band] = true;
          firstOfBand[places[p].band] = p;
        }
        return wanted;
      },
      [&](std::uint32_t band, const std::uint8_t* bgra) {
        for (std::size_t p = firstOfBand[band]; p < places.size() && places[p].band == band; ++p) {
          std::uint8_t* cell = roomy ? copies->Next(places[p].line) : nullptr;
          if (!cell) {
            roomy = false;
            return;
          }
          const std::uint8_t* in = bgra + places[p].column * kThumbWidth * 4;
          for (int y = 0; y < kThumbHeight; ++y, in += inStride) {
            std::uint8_t* row = cell + y * TImageList::kRowBytes;
            for (int x = 0; x < kThumbWidth; ++x) {
              row[x * 3 + 0] = in[x * 4 + 0];
              row[x * 3 + 1] = in[x * 4 + 1];
              row[x * 3 + 2] = in[x * 4 + 2];
            }
          }
        }
      });
  return roomy;
}

// The image file's cells for the lines of ThumbFiles (each line's cell by `cellOfLine`) into `out`;
// false when it is missing, unreadable or not a bitmap. Only the lines' cells are read, never the
// whole bitmap a file declares.
bool ReadImageFile(FileSystem& files, TImageList& images, const std::string& path,
                   const std::vector<std::uint64_t>& cellOfLine, LoadedCells& out) {
  if (cellOfLine.empty() || !files.IsFile(path)) return false;
  out.lines.resize(cellOfLine.size());
  try {
    if (MapOwnLayout(files, path, cellOfLine, out)) return true;
    const std::unique_ptr<ByteSource> source = files.OpenForReading(path, UINT64_MAX);
    const std::uint64_t fileSize = source->Size();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 54)), '\0');
    head.resize(source->ReadAt(0, head.data(), head.size()));
    if (const std::optional<std::uint64_t> pixels = PixelsOfOwnLayout(head, fileSize)) {
      const std::uint64_t width = GetLe(head, 18, 4), height = GetLe(head, 22, 4);
      const std::vector<CellPlace> places =
          PlacesOf(cellOfLine, width / kThumbWidth, height / kThumbHeight);
      if (!ReadOwnLayout(images, *source, *pixels, width, height, places, out)) return false;
      return true;
    }
    if (!ReadOtherLayout(images, *source, cellOfLine, out)) return false;
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Adds the lines' cells to ImageList in line order, until one cannot be added; `added` says which
// lines got an image. Returns false when the load was abandoned because the program began to close
// meanwhile.
bool AddCells(ThumbnailState& thumbs, const ProcessFlags& flags, MessagePump& pump,
              const LoadedCells& cells, std::vector<bool>& added) {
  const int lines = thumbs.ThumbFiles.Count();
  added.assign(cells.lines.size(), false);
  thumbs.ImageList.Reserve(lines);
  int count = 0;
  for (std::size_t j = 0; j < cells.lines.size(); ++j) {
    const LoadedCells::Cell& cell = cells.lines[j];
    if (cell.sheet == LoadedCells::kNone) continue;
    if (count % kCellsPerPump == 0) {
      pump.ProcessPendingMessages();
      if (flags.Closing) return false;
      if (thumbs.ThumbFiles.Count() != lines) return true;
    }
    int index = -1;
    for (int tries = 0; tries < kMaxTries && index < 0; ++tries)
      index = thumbs.ImageList.AddView(cells.sheets[cell.sheet], cell.image);
    if (index < 0) return true;  // this cell and the ones after it count as missing
    added[j] = true;
    ++count;
  }
  return true;
}

// Queues, in list order, each entry whose path is neither listed nor queued (as the collection
// load does), after the image load dropped lines.
void QueueUnlistedEntries(ThumbnailState& state, const WallpaperList& list, TextCompare& text) {
  for (const WallpaperEntry& entry : list.Items()) {
    const CaseKey key(text, entry.path);
    if (!state.ThumbFiles.Contains(key) && !state.PendingThumbs.Contains(key))
      state.PendingThumbs.Add(entry.path, key);
  }
}

}  // namespace

ThumbCacheFiles ThumbCachePaths(const std::string& appDir, const std::string& collectionName) {
  return {ThumbCacheNamePath(appDir, collectionName), ThumbCacheImagePath(appDir, collectionName)};
}

void LoadThumbNames(const CollectionParts& parts) {
  parts.thumbs.ThumbCacheCells.clear();
  const ThumbCacheFiles cache = ThumbCachePaths(parts.paths.AppDir, parts.controls.Combo.Text());
  FileSystem& files = parts.files;
  if (!files.IsFile(cache.names)) return;
  std::string bytes;
  try {
    // The save replaces the image file first and the name file second, so a name file older
    // than its image file was left by a save that did not end: its lines name other cells.
    const std::optional<std::uint64_t> namesTime = files.LastWriteTime(cache.names);
    const std::optional<std::uint64_t> imagesTime = files.LastWriteTime(cache.images);
    if (namesTime && imagesTime && *namesTime < *imagesTime) return;
    bytes = files.ReadFileUpTo(cache.names,
                               LineBound(EntryCount(parts.collection)) * kMostBytesPerLine);
  } catch (const PlatformError&) {
    return;  // an unreadable cache is a missing one
  }
  AssignNameLines(parts.thumbs, parts.collection, bytes);
}

void LoadThumbImages(const CollectionParts& parts) {
  parts.thumbs.ImageList.SetAttached(false);
  parts.thumbs.ThumbsDirty = false;
  LineList& names = parts.thumbs.ThumbFiles;
  std::vector<std::uint64_t> cellOfLine = std::move(parts.thumbs.ThumbCacheCells);
  parts.thumbs.ThumbCacheCells.clear();
  const bool linesLeftOut = !cellOfLine.empty();
  if (cellOfLine.size() != static_cast<std::size_t>(names.Count())) {
    cellOfLine.resize(static_cast<std::size_t>(names.Count()));
    for (std::size_t j = 0; j < cellOfLine.size(); ++j) cellOfLine[j] = j;
  }
  const std::string path = ThumbCachePaths(parts.paths.AppDir, parts.controls.Combo.Text()).images;
  LoadedCells cells;
  const bool read = ReadImageFile(parts.files, parts.thumbs.ImageList, path, cellOfLine, cells);
  parts.thumbs.ImageList
      .DropSpareSheets();  // what the previous collection left and this one did not use
  std::vector<bool> added;
  if (read) {
    const bool finished = AddCells(parts.thumbs, parts.flags, parts.pump, cells, added);
    cells = {};
    if (!finished) return;  // the shutdown ran inside a pump: touch nothing it freed
  }
  parts.thumbs.ImageList.SetAttached(true);

  // Lines without an image would name images that do not exist: they go, so that line k names
  // image k, and the entries they kept from the queue are queued.
  if (names.Count() > parts.thumbs.ImageList.Count()) {
    if (added.size() == static_cast<std::size_t>(names.Count())) {
      std::vector<std::string> kept;
      kept.reserve(static_cast<std::size_t>(parts.thumbs.ImageList.Count()));
      for (int j = 0; j < names.Count(); ++j)
        if (added[std::size_t(j)]) kept.push_back(names[j]);
      names.Assign(std::move(kept));
    } else {
      names.Erase(parts.thumbs.ImageList.Count(), names.Count() - parts.thumbs.ImageList.Count());
    }
    QueueUnlistedEntries(parts.thumbs, parts.controls.ListView1, parts.text);
  }
  // Lines left out for the bound: the cache is written again without them.
  if (linesLeftOut) parts.thumbs.ThumbsDirty = true;

  // The last entry of each path, found by hash rather than by a scan per line.
  WallpaperList& list = parts.controls.ListView1;
  std::unordered_map<std::string_view, int> lastEntry;
  lastEntry.reserve(static_cast<std::size_t>(list.Count()));
  for (int k = 0; k < list.Count(); ++k) lastEntry[list.Item(k).path] = k;
  list.BeginUpdate();
  for (int i = 0; i < names.Count(); ++i) {
    auto found = lastEntry.find(names[i]);
    if (found != lastEntry.end()) list.SetImageIndex(found->second, i);
  }
  list.EndUpdate();
}

void SaveThumbCache(const CollectionParts& parts) {
  const ThumbCacheFiles files =
      ThumbCachePaths(parts.paths.AppDir, parts.collection.CurCollectionName);
  FileSystem& fs = parts.files;
  const bool save = parts.thumbs.ThumbsDirty && !files.names.empty();
  std::string names;
  bool saved = save;
  if (save) {
    try {
      names = JoinLines(parts.thumbs.ThumbFiles.Lines());
    } catch (const std::bad_alloc&) {
      saved = false;
    }
  }
  parts.thumbs.ThumbFiles.Clear();
  parts.thumbs.PendingThumbs.Clear();
  // The image file first: the load takes a pair whose name file is the older as missing, so a
  // save that ends between the two never shows a picture with another one's thumbnail. It is
  // written band by band from the images, which may lie in the mapped image file itself: the
  // list lets go of them before the new file replaces it.
  TImageList& images = parts.thumbs.ImageList;
  if (saved && images.Count() > 0) {
    try {
      WriteFileReplacing(
          fs, parts.clock, files.images, [&](ByteSink& sink) { WriteThumbImageFile(images, sink); },
          [&] { images.ClearKeepingSheets(); });
    } catch (const PlatformError&) {
      saved = false;
    } catch (const std::bad_alloc&) {
      saved = false;
    }
  }
  if (images.Count() > 0) images.ClearKeepingSheets();  // for the next load
  // Without its cells the new lines would name the old ones: the old pair stays.
  if (!saved) return;
  try {
    WriteFileReplacing(fs, parts.clock, files.names, names);
  } catch (const PlatformError&) {
    // The old file stays; the collection's own lines are still written back.
  }
}

void WriteThumbImageFile(const TImageList& images, ByteSink& sink) {
  const int count = images.Count();
  const int columns = std::max(kCellsPerRow, (count + kMaxRows - 1) / kMaxRows);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const std::uint32_t width = static_cast<std::uint32_t>(columns) * kThumbWidth;
  const std::uint32_t height = static_cast<std::uint32_t>(rows) * kThumbHeight;
  const std::size_t stride = std::size_t{width} * 3;  // 216 bytes a cell: rows stay 4-aligned
  const std::size_t pixelBytes = stride * height;

  std::string header;
  header += "BM";
  PutLe(header, static_cast<std::uint32_t>(54 + pixelBytes), 4);
  PutLe(header, 0, 4);
  PutLe(header, 54, 4);
  PutLe(header, 40, 4);
  PutLe(header, width, 4);
  PutLe(header, height, 4);
  PutLe(header, 1, 2);
  PutLe(header, 24, 2);
  PutLe(header, 0, 4);
  PutLe(header, static_cast<std::uint32_t>(pixelBytes), 4);
  PutLe(header, 2835, 4);
  PutLe(header, 2835, 4);
  PutLe(header, 0, 4);
  PutLe(header, 0, 4);
  sink.Write(header);

  // A band of cells at a time, bottom-up as the file holds them; spare cells stay black.
  constexpr std::size_t kCellRow = std::size_t{kThumbWidth} * 3;
  std::string band(stride * kThumbHeight, '\0');
  for (int row = rows - 1; row >= 0; --row) {
    for (int column = 0; column < columns; ++column) {
      const int k = row * columns + column;
      for (int y = 0; y < kThumbHeight; ++y) {
        char* out = band.data() + (kThumbHeight - 1 - y) * stride + column * kCellRow;
        if (k < count)
          std::copy_n(images.Image(k).Row(y), kCellRow, out);
        else
          std::fill_n(out, kCellRow, '\0');
      }
    }
    sink.Write(band);
  }
}

std::string EncodeThumbImageFile(const TImageList& images) {
  StringSink gathered;
  WriteThumbImageFile(images, gathered);
  return std::move(gathered.bytes);
}

}  // namespace velmora
