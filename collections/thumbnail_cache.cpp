#include "collections/thumbnail_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "base/text_lines.h"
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

struct DeclaredSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The width and height a BMP (or packed DIB) declares, read before anything is decoded, so a
// hostile declaration is turned away without allocating for it.
std::optional<DeclaredSize> PeekBmpSize(const std::string& bytes) {
  std::size_t at = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? 14 : 0;
  if (bytes.size() < at + 12) return std::nullopt;
  const std::uint32_t headerSize = GetLe(bytes, at, 4);
  if (headerSize == 12) return DeclaredSize{GetLe(bytes, at + 4, 2), GetLe(bytes, at + 6, 2)};
  const auto width = static_cast<std::int32_t>(GetLe(bytes, at + 4, 4));
  const auto height = static_cast<std::int32_t>(GetLe(bytes, at + 8, 4));
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  return DeclaredSize{static_cast<std::uint32_t>(width),
                      static_cast<std::uint32_t>(height < 0 ? -height : height)};
}

// The cells of an image file as the load adds them: whole rows of cells in sheets of the image
// list, which keeps them while it shows them.
struct CellSheets {
  struct Part {
    std::shared_ptr<ImageSheet> sheet;
    const std::uint8_t* origin;  // the top row of its first cell
  };
  std::vector<Part> parts;
  std::ptrdiff_t stride = 0;  // from one row to the one below it
  int columns = 0, rows = 0, rowsPerPart = 0;

  // Room for `rows` rows of `columns` cells, `stride` apart; false without memory.
  bool Make(TImageList& images, int columnCount, int rowCount, std::ptrdiff_t rowStride) {
    columns = columnCount;
    rows = rowCount;
    stride = rowStride;
    const auto rowBytes = static_cast<std::size_t>(std::abs(stride)) * kThumbHeight;
    rowsPerPart = static_cast<int>(ImageSheet::kMostBytes / rowBytes);
    if (rowsPerPart == 0) return false;
    for (int first = 0; first < rows; first += rowsPerPart) {
      std::shared_ptr<ImageSheet> sheet = images.TakeSheet(PartRows(first) * rowBytes);
      if (!sheet) return false;
      const std::size_t height = std::size_t(PartRows(first)) * kThumbHeight;
      // Bottom-up rows start at the sheet's last row.
      const std::uint8_t* origin =
          sheet->bytes.get() + (stride < 0 ? (height - 1) * std::size_t(-stride) : 0);
      parts.push_back({std::move(sheet), origin});
    }
    return true;
  }
  int PartRows(int first) const { return std::min(rowsPerPart, rows - first); }
  // The part's bytes as they lie in memory, first byte first.
  std::uint8_t* Bytes(int part) { return parts[std::size_t(part)].sheet->bytes.get(); }
  ImageView Cell(int row, int column) const {
    const Part& part = parts[std::size_t(row / rowsPerPart)];
    return {part.origin + std::ptrdiff_t{row % rowsPerPart} * kThumbHeight * stride +
                std::ptrdiff_t{column} * static_cast<std::ptrdiff_t>(TImageList::kRowBytes),
            stride};
  }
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

// The first `rows` rows of cells of the image file as we write it, read straight into sheets.
bool ReadOwnLayout(ByteSource& source, std::uint64_t pixels, const DeclaredSize& size,
                   CellSheets& cells) {
  const std::size_t stride = std::size_t{size.width} * 3;
  for (int part = 0, first = 0; first < cells.rows; ++part, first += cells.rowsPerPart) {
    // Bottom-up: cell row r lies above the rows of cell row r + 1 in the file.
    const std::size_t rows = std::size_t(cells.PartRows(first)) * kThumbHeight;
    const std::size_t below = std::size_t{size.height} - std::size_t(first) * kThumbHeight - rows;
    if (source.ReadAt(pixels + below * stride, cells.Bytes(part), rows * stride) != rows * stride)
      return false;
  }
  return true;
}

// The first rows of cells of a decoded bitmap, copied once into 24-bit top-down sheets.
void CopyDecoded(const DecodedPicture& picture, CellSheets& cells) {
  const std::size_t inStride = std::size_t{picture.width} * 4;
  const int width = cells.columns * kThumbWidth;
  for (int y = 0; y < cells.rows * kThumbHeight; ++y) {
    const int part = y / kThumbHeight / cells.rowsPerPart;
    const int local = y - part * cells.rowsPerPart * kThumbHeight;
    const std::uint8_t* in = picture.bgra.data() + std::size_t(y) * inStride;
    std::uint8_t* out = cells.Bytes(part) + std::ptrdiff_t{local} * cells.stride;
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
}

// The image file's cells when it holds cells for `lines` lines; nothing when it is missing,
// unreadable, not a bitmap, or declares far more cells than the lines could use. The file we
// write is used as it lies; any other bitmap goes through the BMP reader.
std::optional<CellSheets> ReadImageFile(AppState& state, const std::string& path, int lines) {
  FileSystem& files = *state.platform.files;
  if (lines <= 0 || !files.IsFile(path)) return std::nullopt;
  try {
    const std::unique_ptr<ByteSource> source = files.OpenForReading(path, kMaxPictureFileBytes);
    const std::uint64_t fileSize = source->Size();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 14 + 124)), '\0');
    head.resize(source->ReadAt(0, head.data(), head.size()));
    const std::optional<DeclaredSize> size = PeekBmpSize(head);
    if (!size) return std::nullopt;
    const std::uint64_t columns = size->width / kThumbWidth;
    const std::uint64_t rows = size->height / kThumbHeight;
    if (columns == 0 || rows == 0) return std::nullopt;
    // Room for every line, a spare row and the partial cells at the edges; no writer of ours
    // makes a larger file.
    const std::uint64_t usefulRows = (static_cast<std::uint64_t>(lines) + columns - 1) / columns;
    if (rows > 2 * usefulRows + 2 || columns > 65535 / kThumbWidth) return std::nullopt;
    const int keptRows = static_cast<int>(std::min(rows, usefulRows));

    CellSheets cells;
    if (const std::optional<std::uint64_t> pixels = PixelsOfOwnLayout(head, fileSize)) {
      if (!cells.Make(state.ImageList, static_cast<int>(columns), keptRows,
                      -static_cast<std::ptrdiff_t>(std::size_t{size->width} * 3)) ||
          !ReadOwnLayout(*source, *pixels, *size, cells))
        return std::nullopt;
      return cells;
    }
    // The file's bytes are let go of before the cells are made.
    const DecodedPicture picture = BmpReader().ReadFrom(*source, {}, nullptr);
    if (picture.bgra.size() != std::size_t{picture.width} * picture.height * 4 ||
        picture.width < columns * kThumbWidth || picture.height < rows * kThumbHeight ||
        !cells.Make(state.ImageList, static_cast<int>(columns), keptRows,
                    static_cast<std::ptrdiff_t>(columns * TImageList::kRowBytes)))
      return std::nullopt;
    CopyDecoded(picture, cells);
    return cells;
  } catch (const Error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

// Adds cells to ImageList until it holds one image per line or the cells run out. Returns false
// when the load was abandoned because the program began to close meanwhile.
bool AddCells(AppState& state, const CellSheets& sheet) {
  const int lines = state.ThumbFiles.Count();
  state.ImageList.Reserve(std::min<std::int64_t>(lines, std::int64_t{sheet.rows} * sheet.columns));
  int added = 0;
  for (int row = 0; row < sheet.rows; ++row) {
    for (int column = 0; column < sheet.columns; ++column) {
      if (added % kCellsPerPump == 0) {
        state.platform.pump->ProcessPendingMessages();
        if (state.Closing) return false;
      }
      if (added == state.ThumbFiles.Count() || added == lines) return true;
      int index = -1;
      for (int tries = 0; tries < kMaxTries && index < 0; ++tries)
        index = state.ImageList.AddView(sheet.parts[std::size_t(row / sheet.rowsPerPart)].sheet,
                                        sheet.Cell(row, column));
      if (index < 0) return true;  // this cell and the ones after it count as missing
      ++added;
    }
  }
  return true;
}

}  // namespace

ThumbCacheFiles ThumbCachePaths(const std::string& appDir, const std::string& collectionName) {
  return {ThumbCacheNamePath(appDir, collectionName), ThumbCacheImagePath(appDir, collectionName)};
}

void LoadThumbNames(AppState& state) {
  const std::string path = ThumbCachePaths(state.AppDir, state.Combo.Text()).names;
  FileSystem& files = *state.platform.files;
  if (!files.IsFile(path)) return;
  std::string bytes;
  try {
    bytes = files.ReadWholeFile(path);
  } catch (const PlatformError&) {
    return;  // an unreadable cache is a missing one
  }
  state.ThumbFiles.Assign(SplitLines(bytes));
}

void LoadThumbImages(AppState& state) {
  state.ImageList.SetAttached(false);
  state.ThumbsDirty = false;
  const std::string path = ThumbCachePaths(state.AppDir, state.Combo.Text()).images;
  std::optional<CellSheets> sheet = ReadImageFile(state, path, state.ThumbFiles.Count());
  state.ImageList.DropSpareSheets();  // what the previous collection left and this one did not use
  if (sheet) {
    const bool finished = AddCells(state, *sheet);
    sheet.reset();
    if (!finished) return;  // the shutdown ran inside a pump: touch nothing it freed
  }
  state.ImageList.SetAttached(true);

  // Lines without an image would name images that do not exist: drop them, and queue their
  // pictures again.
  LineList& names = state.ThumbFiles;
  WallpaperList& list = state.ListView1;
  const int images = state.ImageList.Count();
  if (names.Count() > images) {
    const std::vector<std::string> dropped(names.Lines().begin() + images, names.Lines().end());
    names.Erase(images, names.Count() - images);
    for (const std::string& line : dropped)
      if (list.FindItemByPath(line) >= 0 && !state.PendingThumbs.Contains(line))
        state.PendingThumbs.Add(line);
  }

  // The last entry of each path, found by hash rather than by a scan per line.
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

void SaveThumbCache(AppState& state) {
  const ThumbCacheFiles files = ThumbCachePaths(state.AppDir, state.CurCollectionName);
  FileSystem& fs = *state.platform.files;
  const bool write = state.ThumbsDirty && !files.names.empty();
  if (write) {
    try {
      WriteFileReplacing(fs, files.names, JoinLines(state.ThumbFiles.Lines()));
    } catch (const PlatformError&) {
      // The old file stays; the collection's own lines are still written back.
    }
  }
  state.ThumbFiles.Clear();
  state.PendingThumbs.Clear();
  if (state.ImageList.Count() > 0) {
    if (write) {
      try {
        WriteFileReplacing(fs, files.images, EncodeThumbImageFile(state.ImageList));
      } catch (const PlatformError&) {
      } catch (const std::bad_alloc&) {
      }
    }
    state.ImageList.ClearKeepingSheets();  // for the collection loaded next
  }
}

std::string EncodeThumbImageFile(const TImageList& images) {
  const int count = images.Count();
  const int columns = std::max(kCellsPerRow, (count + kMaxRows - 1) / kMaxRows);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const std::uint32_t width = static_cast<std::uint32_t>(columns) * kThumbWidth;
  const std::uint32_t height = static_cast<std::uint32_t>(rows) * kThumbHeight;
  const std::size_t stride = std::size_t{width} * 3;  // 216 bytes a cell: rows stay 4-aligned
  const std::size_t pixelBytes = stride * height;

  std::string out;
  out.reserve(54 + pixelBytes);
  out += "BM";
  PutLe(out, static_cast<std::uint32_t>(54 + pixelBytes), 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, width, 4);
  PutLe(out, height, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, static_cast<std::uint32_t>(pixelBytes), 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  out.resize(54 + pixelBytes, '\0');  // spare cells stay black

  constexpr std::size_t kCellRow = std::size_t{kThumbWidth} * 3;
  for (int k = 0; k < count; ++k) {
    const int row = k / columns, column = k % columns;
    const ImageView image = images.Image(k);
    for (int y = 0; y < kThumbHeight; ++y) {
      const std::size_t fileRow = height - 1 - (static_cast<std::size_t>(row) * kThumbHeight + y);
      std::copy(image.Row(y), image.Row(y) + kCellRow,
                out.begin() + 54 + fileRow * stride + column * kCellRow);
    }
  }
  return out;
}

}  // namespace velmora
