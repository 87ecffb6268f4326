// The texts of the image library.
#include "dv_pict/texts.h"

#include "qk/cp1250.h"

using namespace qk::literals;

namespace dv_pict_ {

// Literals with accented letters carry _cz and plain ASCII ones do without it; a text that gains
// an accent needs the suffix too.
const char* const _NotValidImage = "Neplatný formát obrázku."_cz;
// The blank at the end is part of the text, leaving room for a value after it; _File has none.
const char* const _StatusFile = "Soubor : ";
const char* const _File = "Soubor:";
// Begins with a blank so that a number can stand before it. Czech uses "barev" from five up and
// "barvy" for two to four: "16 barev", but "2 barvy".
const char* const _Colors = " barev";
const char* const _TwoColor = " barvy";
const char* const _PictureType = "Typ obrázku : "_cz;
const char* const _VistamereMode = "Mód Windows : "_cz;
const char* const _bytes = " B";
const char* const _DataSize = "Velikost obrázku: "_cz;
const char* const _FileSize = "Velikost souboru: ";
const char* const _CompressType2 = "Typ komprese: ";
const char* const _Unknown = "Neznámý"_cz;
const char* const _CCITT4 = "CCITT Group 4";
const char* const _Huffman = "Huffmanova komprese";
const char* const _RLE4 = "4 bitová RLE komprese"_cz;
const char* const _RLE8 = "8 bitová RLE komprese"_cz;
// The registry's compression table uses this one text for both .IMG and .TIF, so a change shows in
// both formats.
const char* const _RLE = "RLE komprese";
const char* const _LZW = "LZW komprese";
const char* const _NoCompress = "Bez komprese";
// 24 bits give 16,777,216 colours, hence 16 million; the next two texts match 8 and 4 bits.
const char* const _TrueColor = "16 mil. barev";
const char* const _256Color = "256 barev";
const char* const _16Color = "16 barev";
const char* const _BlackWhite = "Černobílý"_cz;
const char* const _TypePicture = "Typ obrázku"_cz;
const char* const _OriginalSize = "Původní velikost"_cz;
const char* const _AspectRatio = "Zachovávat poměr stran"_cz;
// Differs from _CompressType2 only in lacking the colon.
const char* const _Compress = "Typ komprese ";
const char* const _PictureSize = "Velikost obrázku"_cz;
const char* const _IconDimension = "Rozměry ikony"_cz;
const char* const _Dither = "Dither";
const char* const _MatrixDispersion3 = "Maticové rozptýlení 3"_cz;
const char* const _MatrixDispersion2 = "Maticové rozptýlení 2"_cz;
const char* const _MatrixDispersion1 = "Maticové rozptýlení 1"_cz;
const char* const _RandomDispersion = "Náhodné rozptýlení"_cz;
const char* const _Stevenson = "Stevenson-Arce";
const char* const _Jarvis = "Jarvis-Judice-Ninke";
const char* const _Siera = "Sierra";
const char* const _Stucki = "Stucki";
const char* const _Burges = "Burges";
const char* const _FloydSteinberg = "Floyd-Steinberg";
const char* const _SavePicture = "Uložení obrázku"_cz;
// The Czech word means height. Depth is used here as in img_dlg::GetDepth, from which the PNG
// writer takes the number of rows, and not as bits per pixel.
const char* const _Depth = "Výška"_cz;
const char* const _Width = "Šířka"_cz;
const char* const _YPos = "Y ";
const char* const _XPos = "X ";
const char* const _Cut = "Výřez"_cz;
const char* const _Info = "Info";
// The _Format texts from here to _FormatFLI are the descriptions in the registry's open and save
// lists. Those lists keep the address of each pointer, so renaming one means changing the registry
// too, while a new wording needs no change there.
const char* const _FormatPCX = "PCX formát"_cz;
const char* const _FormatGIF = "GIF formát"_cz;
const char* const _FormatTIFF = "TIFF formát"_cz;
const char* const _FormatBMP = "Windows BMP formát"_cz;
const char* const _FormatJPEG = "JPEG formát"_cz;
const char* const _FormatPNG = "PNG formát"_cz;
const char* const _FormatTarga = "Targa formát"_cz;
const char* const _FormatIMG = "Quorvik Lab IMG formát"_cz;
const char* const _FormatIcon = "Quorvik Lab icon formát"_cz;
const char* const _FormatXBM = "XBM formát"_cz;
const char* const _FormatFLI = "FLI, FLC, CEL formát"_cz;

// Whole sentences with their full stop, unlike the labels around them, so nothing needs to be
// added after them.
const char* const _FileCreateError = "Soubor nelze založit."_cz;
const char* const _FileNotFound = "Soubor nenalezen.";
const char* const _UnsupportedFormat = "Nepodporovaný formát."_cz;
const char* const _FileOpenError = "Soubor nelze otevřít."_cz;
const char* const _Picture = "Obrázek"_cz;
const char* const _ZoomPicture = "Změna velikosti"_cz;
const char* const _FillWindow = "Vyplnit okno";
const char* const _AnimStop = "Zastavení animace"_cz;
const char* const _AnimStart = "Spuštění animace"_cz;
const char* const _PrevViewer = "Předcházející obrázek"_cz;
const char* const _NextViewer = "Dalří obrázek"_cz;
const char* const _EndViewer = "Konec prohlížení"_cz;
const char* const _StartViewer = "Start prohlížení"_cz;
const char* const _DescriptionFile = "Popisový soubor"_cz;
const char* const _Noname = "Beze jména"_cz;
const char* const _About = "O produktu";
const char* const _About_Version = "verze 3.00";
const char* const _About_Product = "Prohlížeč obrázků pro Quorvik Lab"_cz;
const char* const _About_Title = "O aplikaci";
// The _Import and _Export texts are pointers separate from the _Format ones even where the wording
// is the same: _ImportGIF and _FormatGIF both read "GIF formát", and changing one leaves the other
// as it was. The registry's lists take their descriptions from the _Format set alone.
const char* const _ImportFLIC = "FLI, FLC, CEL formát"_cz;
const char* const _ExportICO = "Quorvik Lab icon formát"_cz;
const char* const _ImportJPG = "JPEG formát"_cz;
const char* const _ImportPNG = "PNG formát"_cz;
const char* const _ImportWBmp = "Windows BMP formát"_cz;
const char* const _ImportGIF = "GIF formát"_cz;
// A text here does not make a format available: MacPaint, like WPG, CUT, SCR and AutoCAD slides
// below, has no entry in the registry's open list or among its readers.
const char* const _ImportMAC = "MacPaint formát"_cz;
const char* const _ImportTGA = "Targa formát"_cz;
const char* const _ExportXBM = "XBM formát"_cz;
const char* const _ImportWPG = "WPG formát"_cz;
const char* const _ImportTIFF = "TIFF formát"_cz;
const char* const _ImportCUT = "Dr.Hallo CUT formát"_cz;
const char* const _ExportIMG = "Quorvik Lab IMG formát"_cz;
const char* const _ImportACAD_SLD = "AutoCAD slide formát"_cz;
const char* const _ImportSCR = "MS Word SCR formát"_cz;
const char* const _ImportPCX = "PCX formát"_cz;

}  // namespace dv_pict_
