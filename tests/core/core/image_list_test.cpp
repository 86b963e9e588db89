/*
 * Checks who owns the pixels in the thumbnail list and how they are read. Views point into a sheet
 * that the list shares with others, while Add copies pixels into the list's own memory. Weak
 * pointers and raw byte addresses show when a sheet is freed and when it is used again. Each image
 * is filled with one value, so a mixed-up or overwritten image is noticed.
 */
#include "core/image_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Four bytes per pixel without padding, which is why the calls to Add pass a stride of kThumbWidth
// * 4.
std::vector<std::uint8_t> Bgra(std::uint8_t value) {
  return std::vector<std::uint8_t>(std::size_t{kThumbWidth} * kThumbHeight * 4, value);
}

// The first and last pixel's blue byte, or -1 when the image's bytes are not all that value.
int Value(const TImageList& list, int index) {
  const ImageView image = list.Image(index);
  const int value = image.Pixel(0, 0)[0];
  for (int y = 0; y < kThumbHeight; ++y)
    for (std::size_t x = 0; x < TImageList::kRowBytes; ++x)
      if (image.Row(y)[x] != value) return -1;
  // A byte lies between 0 and 255, so -1 can't be mistaken for a real fill value.
  return value;
}

TEST(ImageListTest, ViewsKeepTheirSheetUntilTheLastOfThemGoes) {
  TImageList list;
  auto sheet = std::make_shared<std::vector<std::uint8_t>>(TImageList::kImageBytes * 2);
  std::fill(sheet->begin(), sheet->begin() + TImageList::kImageBytes, 0x11);
  std::fill(sheet->begin() + TImageList::kImageBytes, sheet->end(), 0x12);
  // Sees the sheet's lifetime without prolonging it.
  const std::weak_ptr<const void> watch = sheet;
  const auto stride = static_cast<std::ptrdiff_t>(TImageList::kRowBytes);
  ASSERT_EQ(list.AddView(sheet, {sheet->data(), stride}), 0);
  ASSERT_EQ(list.AddView(sheet, {sheet->data() + TImageList::kImageBytes, stride}), 1);
  // Copies across more than one block, then the same sheet again.
  for (int i = 0; i < 70; ++i) ASSERT_EQ(list.Add(Bgra(0x20 + i).data(), kThumbWidth * 4), 2 + i);
  ASSERT_EQ(list.AddView(sheet, {sheet->data(), stride}), 72);
  // From here on only the list's views keep the sheet alive.
  sheet.reset();
  EXPECT_EQ(Value(list, 72), 0x11);
  EXPECT_EQ(Value(list, 2), 0x20);
  EXPECT_EQ(Value(list, 71), 0x20 + 69);

  // 73 images become 65: view 72 and copies 71 down to 65 go, which leaves index 64, the copy
  // filled with 0x20 + 62, as the last.
  for (int i = 0; i < 8; ++i) list.DeleteLast();  // the last view and seven copies
  EXPECT_FALSE(watch.expired()) << "the first two views still lie in it";
  EXPECT_EQ(Value(list, 1), 0x12);
  // Copies made after deletions land in memory of their own.
  ASSERT_EQ(list.Add(Bgra(0x70).data(), kThumbWidth * 4), 65);
  // The copy next to the deleted ones must not be overwritten by the new one.
  EXPECT_EQ(Value(list, 64), 0x20 + 62);
  EXPECT_EQ(Value(list, 65), 0x70);

  while (list.Count() > 2) list.DeleteLast();
  EXPECT_EQ(Value(list, 0), 0x11);
  // Removes the view at index 1; the one at index 0 still needs the sheet.
  list.DeleteLast();
  EXPECT_FALSE(watch.expired());
  list.DeleteLast();
  EXPECT_TRUE(watch.expired());

  const auto again = std::make_shared<std::vector<std::uint8_t>>(TImageList::kImageBytes, 0x33);
  const std::weak_ptr<const void> second = again;
  list.AddView(again, {again->data(), stride});
  list.Add(Bgra(0x44).data(), kThumbWidth * 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(second.expired()) << "still held here";
}

TEST(ImageListTest, SheetsLetGoOfByAClearAreTakenAgainWhenTheyFit) {
  TImageList list;
  std::shared_ptr<ImageSheet> big = list.TakeSheet(1000), small = list.TakeSheet(100);
  ASSERT_TRUE(big && small);
  const std::uint8_t* bigBytes = big->bytes.get();
  list.AddView(big, {bigBytes, 216});
  list.AddView(small, {small->bytes.get(), 216});
  // A second owner outside the list, so the small sheet can't be handed out again while this is
  // alive.
  std::shared_ptr<ImageSheet> held = small;
  // With the local pointers gone, the list is the big sheet's sole owner, which lets the clear
  // keep it for later.
  big.reset();
  small.reset();
  list.ClearKeepingSheets();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_NE(list.TakeSheet(10)->bytes.get(), bigBytes) << "far too large for a small need";
  // 900 fits the spare sheet of 1000 closely enough, and the equal address proves that no new
  // memory was taken.
  const std::shared_ptr<ImageSheet> again = list.TakeSheet(900);
  EXPECT_EQ(again->bytes.get(), bigBytes);
  EXPECT_NE(held->bytes, nullptr) << "one still held elsewhere is not taken back";
  // A request above the limit gives null, so callers have to check the result.
  EXPECT_EQ(list.TakeSheet(ImageSheet::kMostBytes + 1), nullptr);
}

TEST(ImageListTest, BottomUpViewsReadTopDown) {
  TImageList list;
  auto sheet = std::make_shared<std::vector<std::uint8_t>>(TImageList::kImageBytes);
  for (int row = 0; row < kThumbHeight; ++row)  // stored last row first
    std::fill_n(sheet->begin() + row * TImageList::kRowBytes, TImageList::kRowBytes,
                static_cast<std::uint8_t>(kThumbHeight - 1 - row));
  const auto stride = static_cast<std::ptrdiff_t>(TImageList::kRowBytes);
  // The view starts at the last stored row and steps backwards. That row was filled with 0 and the
  // one before it with 1, so image row y reads as y.
  list.AddView(sheet, {sheet->data() + (kThumbHeight - 1) * stride, -stride});
  for (int y = 0; y < kThumbHeight; ++y) EXPECT_EQ(list.Image(0).Pixel(71, y)[2], y);
}

}  // namespace
}  // namespace velmora
