// Writes the TIFF files of the tests that another writer must make, with
// the Debian TIFF library (run once; the files are kept beside this source):
//   g++ -std=c++20 make_tiff_files.cpp -ltiff -o /tmp/make_tiff_files && /tmp/make_tiff_files .
// CCITT files: white is zero, RowsPerStrip 7, modified Huffman or Group 4,
// FillOrder 1 or 2. LZW files with the horizontal predictor: 8-bit grey and
// 24-bit colour. Their pictures are those of tiff_samples.h.
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tiff_samples.h"

using namespace tiff_samples;

constexpr std::uint32_t kRowsPerStrip = 7;

void WriteLzw(const std::string& name, std::uint32_t samples) {
  TIFF* t = TIFFOpen(name.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kLzwWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kLzwHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 5);
  std::vector<std::uint8_t> row(kLzwWidth * samples);
  for (std::uint32_t y = 0; y < kLzwHeight; ++y) {
    for (std::uint32_t x = 0; x < kLzwWidth; ++x)
      for (std::uint32_t c = 0; c < samples; ++c) row[x * samples + c] = LzwSample(x, y, c);
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
}

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  WriteLzw(dir + "/lzw_predictor_8.tif", 1);
  WriteLzw(dir + "/lzw_predictor_24.tif", 3);
  for (const int compression : {COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX4})
    for (const int fill : {FILLORDER_MSB2LSB, FILLORDER_LSB2MSB}) {
      const std::string name = dir + "/" + (compression == COMPRESSION_CCITTRLE ? "mh" : "g4") + "_fill" +
                               std::to_string(fill) + ".tif";
      TIFF* t = TIFFOpen(name.c_str(), "w");
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kFaxWidth);
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, kFaxHeight);
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
      TIFFSetField(t, TIFFTAG_FILLORDER, fill);
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
      std::vector<std::uint8_t> row((kFaxWidth + 7) / 8);
      for (std::uint32_t y = 0; y < kFaxHeight; ++y) {
        std::fill(row.begin(), row.end(), 0);
        std::uint32_t x = 0;
        bool black = false;
        for (const std::uint32_t n : FaxRuns(y)) {
          for (std::uint32_t i = 0; i < n; ++i, ++x)
            if (black) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
          black = !black;
        }
        TIFFWriteScanline(t, row.data(), y, 0);
      }
      TIFFClose(t);
    }
  return 0;
}
