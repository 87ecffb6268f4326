// Texts of the image library (code page 1250), exported as data of the
// namespace dv_pict_: the ones the dialogs, the progress bar and the
// readers use.
#pragma once

namespace dv_pict_ {

// A const pointer at namespace scope has internal linkage by default, so extern must be seen by
// the defining source file too, or users of these names fail to link. Code page 1250 spends one
// byte on each character: "Neplatný formát obrázku." takes 24 bytes plus the terminator, so a
// message buffer needs msgHigh of at least 24 to hold it whole.
extern const char* const _NotValidImage;
extern const char* const _StatusFile;
extern const char* const _File;
extern const char* const _Colors;
extern const char* const _TwoColor;
extern const char* const _PictureType;
extern const char* const _VistamereMode;
extern const char* const _bytes;
extern const char* const _DataSize;
extern const char* const _FileSize;
// A compression code alone does not settle which of these names applies: 2 is both kCompressImgRLE
// and kCompressTiffLZW, so the file type has to be considered with it.
extern const char* const _CompressType2;
extern const char* const _Unknown;
extern const char* const _CCITT4;
extern const char* const _Huffman;
extern const char* const _RLE4;
extern const char* const _RLE8;
extern const char* const _RLE;
extern const char* const _LZW;
extern const char* const _NoCompress;
extern const char* const _TrueColor;
// The leading underscore is needed here because an identifier cannot begin with a digit.
extern const char* const _256Color;
extern const char* const _16Color;
extern const char* const _BlackWhite;
extern const char* const _TypePicture;
extern const char* const _OriginalSize;
extern const char* const _AspectRatio;
extern const char* const _Compress;
extern const char* const _PictureSize;
extern const char* const _IconDimension;
extern const char* const _Dither;
extern const char* const _MatrixDispersion3;
extern const char* const _MatrixDispersion2;
extern const char* const _MatrixDispersion1;
extern const char* const _RandomDispersion;
extern const char* const _Stevenson;
extern const char* const _Jarvis;
extern const char* const _Siera;
extern const char* const _Stucki;
extern const char* const _Burges;
extern const char* const _FloydSteinberg;
extern const char* const _SavePicture;
extern const char* const _Depth;
extern const char* const _Width;
extern const char* const _YPos;
extern const char* const _XPos;
extern const char* const _Cut;
extern const char* const _Info;
// The format descriptions of the open and save lists.
extern const char* const _FormatPCX;
// With descHigh at kDescHigh (79) a description keeps at most 79 characters before its terminator;
// an 80-character text would lose its last one.
extern const char* const _FormatGIF;
extern const char* const _FormatTIFF;
extern const char* const _FormatBMP;
// One description serves both ".JPG" and ".JPEG", which step through the open list as the same
// entry.
extern const char* const _FormatJPEG;
extern const char* const _FormatPNG;
extern const char* const _FormatTarga;
extern const char* const _FormatIMG;
extern const char* const _FormatIcon;
extern const char* const _FormatXBM;
extern const char* const _FormatFLI;

// The image view's texts: its messages, title, commands and format names.
extern const char* const _FileCreateError;
extern const char* const _FileNotFound;
// WrPNG reports a depth it cannot hold with this text, but a null bitmap also gives false and
// leaves the message empty, so callers must test the result and not the text.
extern const char* const _UnsupportedFormat;
extern const char* const _FileOpenError;
extern const char* const _Picture;
extern const char* const _ZoomPicture;
extern const char* const _FillWindow;
extern const char* const _AnimStop;
extern const char* const _AnimStart;
extern const char* const _PrevViewer;
extern const char* const _NextViewer;
extern const char* const _EndViewer;
extern const char* const _StartViewer;
extern const char* const _DescriptionFile;
extern const char* const _Noname;
extern const char* const _About;
extern const char* const _About_Version;
extern const char* const _About_Product;
extern const char* const _About_Title;
// These names are separate pointers from the _Format ones above, even where both cover a format
// such as PNG or Targa; rewording one leaves the other unchanged.
extern const char* const _ImportFLIC;
extern const char* const _ExportICO;
extern const char* const _ImportJPG;
extern const char* const _ImportPNG;
extern const char* const _ImportWBmp;
extern const char* const _ImportGIF;
extern const char* const _ImportMAC;
extern const char* const _ImportTGA;
extern const char* const _ExportXBM;
extern const char* const _ImportWPG;
extern const char* const _ImportTIFF;
extern const char* const _ImportCUT;
extern const char* const _ExportIMG;
extern const char* const _ImportACAD_SLD;
extern const char* const _ImportSCR;
extern const char* const _ImportPCX;
}  // namespace dv_pict_
