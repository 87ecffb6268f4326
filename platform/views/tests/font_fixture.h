// A fixed set of installed fonts for the tests of font lists: a private
// fontconfig configuration in a temporary folder with Liberation Sans (one
// face with several scripts), DejaVu Sans Mono made to cover only the box
// drawing characters (a face without a script) and a bitmap face written
// here ("QK Bitmap", which covers Western letters and must never be listed
// as an outline font). The enumeration lists these while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "views/vfontenum.h"

namespace fontfixture {

inline constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline constexpr const char* kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class CTestFonts {
 public:
  CTestFonts() {
    dir_ = std::filesystem::temp_directory_path() / ("qk_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "fonts");
    std::filesystem::create_directories(dir_ / "cache");
    std::error_code ec;
    std::filesystem::create_symlink(kLiberationSans, dir_ / "fonts" / "LiberationSans-Regular.ttf", ec);
    std::filesystem::create_symlink(kDejaVuMono, dir_ / "fonts" / "DejaVuSansMono.ttf", ec);
    WriteBitmapFont(dir_ / "fonts" / "qkbitmap.bdf");
    const std::filesystem::path conf = dir_ / "fonts.conf";
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "<dir>" << (dir_ / "fonts").string() << "</dir>\n"
        << "<cachedir>" << (dir_ / "cache").string() << "</cachedir>\n"
        << "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans Mono</string></test>"
        << "<edit name=\"charset\" mode=\"assign\"><charset><range><int>0x2500</int><int>0x257f</int></range>"
        << "</charset></edit></match>\n</fontconfig>\n";
    out.close();
    ok_ = vgr::SetEnumFontConfig(conf.c_str());
  }
  ~CTestFonts() {
    vgr::SetEnumFontConfig(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  CTestFonts(const CTestFonts&) = delete;
  CTestFonts& operator=(const CTestFonts&) = delete;
  bool Loaded() const { return ok_; }

  // The bitmap face: three glyphs (e, é, ü) of 6 x 8 pixels.
  static void WriteBitmapFont(const std::filesystem::path& file) {
    std::ofstream f(file);
    f << "STARTFONT 2.1\nFONT -qk-QK Bitmap-medium-r-normal--8-80-75-75-c-60-iso10646-1\nSIZE 8 75 75\n"
         "FONTBOUNDINGBOX 6 8 0 -1\nSTARTPROPERTIES 5\nFAMILY_NAME \"QK Bitmap\"\nFONT_ASCENT 7\n"
         "FONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 3\n";
    for (int code : {101, 233, 252}) {
      f << "STARTCHAR u" << code << "\nENCODING " << code << "\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 6 8 0 -1\nBITMAP\n";
      for (const char* row : {"00", "70", "88", "F8", "80", "78", "00", "00"}) f << row << "\n";
      f << "ENDCHAR\n";
    }
    f << "ENDFONT\n";
  }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace fontfixture
