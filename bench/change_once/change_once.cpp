// One wallpaper change as a whole process, for scripts/bench-change.sh, which times it beside
// ImageMagick and libvips doing the same work:
//   velmora_change_once change PICTURE FOLDER [--repeat N]
//       ChangeWallpaper on a 1920 x 1080 screen in "Scaled resize", writing FOLDER/Velmora.bmp;
//       with --repeat, N changes in this process, each one's milliseconds printed. The Windows
//       build also prints the process's peak private bytes and working set to stderr.
//   velmora_change_once floor JPEG OUT.bmp [--repeat N]           (native build only)
//       the least a change can do: libjpeg's decode at the scale the change would choose, the
//       resampling and the file write.
//   velmora_change_once make-inputs FOLDER                          (native build only)
//       the photograph-like test pictures: 24 and 12 Mpx JPEG (quality 90), 12 Mpx PNG, 24 Mpx
//       TIFF.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/change_rig.h"
#include "bench/disk_files.h"
#include "imaging/bitmap32.h"
#include "imaging/picture.h"

#ifdef _WIN32
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>
#endif

#ifdef VELMORA_BENCH_CODECS
#include <png.h>
#include <tiffio.h>

#include "bench/bench_support.h"
#endif

namespace velmora {
namespace {

constexpr ScreenSize kScreen{1920, 1080};

template <class Work>
void Timed(int repeat, const Work& work) {
  for (int i = 0; i < repeat; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    if (repeat > 1) std::printf("%.2f\n", ms.count());
  }
}

void Change(const std::string& picture, std::string folder, int repeat) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  ChangeRig rig(picture, folder);
  Timed(repeat, [&] { rig.ChangeWallpaper(); });
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
    std::fprintf(stderr, "peak private MiB %.1f, peak working set MiB %.1f\n",
                 counters.PeakPagefileUsage / 1048576.0, counters.PeakWorkingSetSize / 1048576.0);
#endif
}

#ifdef VELMORA_BENCH_CODECS

// The picture fitted to the screen as "Scaled resize" fits it.
ScreenSize Fit(std::int64_t width, std::int64_t height) {
  if (static_cast<double>(width) / height > static_cast<double>(kScreen.width) / kScreen.height)
    return {kScreen.width, static_cast<int>(kScreen.width * height / width)};
  return {static_cast<int>(kScreen.height * width / height), kScreen.height};
}

// The largest of 1/1, 1/2, 1/4, 1/8 that keeps the picture at least as large as the rectangle
// the change draws it into (one pixel over the fitted size).
int ChosenDenominator(int width, int height) {
  const ScreenSize fit = Fit(width, height);
  int denominator = 1;
  while (denominator < 8 && (width + 2 * denominator - 1) / (2 * denominator) >= fit.width + 1 &&
         (height + 2 * denominator - 1) / (2 * denominator) >= fit.height + 1)
    denominator *= 2;
  return denominator;
}

void Floor(const std::string& jpeg, const std::string& out, int repeat) {
  DiskFiles disk;
  DiskClock clock;
  Timed(repeat, [&] {
    const std::string bytes = disk.ReadWholeFile(jpeg);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = ChosenDenominator(cinfo.image_width, cinfo.image_height);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    TBitmap32 decoded;
    decoded.SetSize(cinfo.output_width, cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = decoded.ScanLine(cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    const ScreenSize fit = Fit(cinfo.image_width, cinfo.image_height);
    const int w = fit.width, h = fit.height;
    TBitmap32 screen;
    screen.SetSize(w, h);
    decoded.SetStretchFilter(TStretchFilter::Spline);
    decoded.DrawTo(screen, {0, 0, w + 1, h + 1});
    SaveBitmapFile(screen, disk, clock, out);
  });
}

void WritePng(const TBitmap32& picture, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, picture.Width(), picture.Height(), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(picture.ScanLine(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void WriteTiff(const TBitmap32& picture, const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.Width());
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.Height());
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.Width()) * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* bgra = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      for (int c = 0; c < 3; ++c) rgb[x * 3 + c] = bgra[x * 4 + 2 - c];
    TIFFWriteScanline(tiff, rgb.data(), y, 0);
  }
  TIFFClose(tiff);
}

void MakeInputs(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const TBitmap32 large = PhotoLike(6000, 4000);
  WriteJpeg(large, folder + "photo_6000x4000.jpg");
  WriteTiff(large, folder + "photo_6000x4000.tif");
  const TBitmap32 medium = PhotoLike(4000, 3000);
  WriteJpeg(medium, folder + "photo_4000x3000.jpg");
  WritePng(medium, folder + "photo_4000x3000.png");
}

#endif

int Run(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  int repeat = 1;
  if (argc >= 6 && std::strcmp(argv[4], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[5]));
  if (mode == "change" && argc >= 4) {
    Change(argv[2], argv[3], repeat);
    return 0;
  }
#ifdef VELMORA_BENCH_CODECS
  if (mode == "floor" && argc >= 4) {
    Floor(argv[2], argv[3], repeat);
    return 0;
  }
  if (mode == "make-inputs") {
    MakeInputs(argv[2]);
    return 0;
  }
#endif
  return 2;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  try {
    const int status = velmora::Run(argc, argv);
    if (status == 2)
      std::fprintf(stderr, "usage: see the top of bench/change_once/change_once.cpp\n");
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
