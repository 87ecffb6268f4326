// Texts of the image library (code page 1250), exported as data of the
// namespace dv_pict_: the ones the dialogs, the progress bar and the
// readers use.
#pragma once

namespace dv_pict_ {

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
extern const char* const _FormatGIF;
extern const char* const _FormatTIFF;
extern const char* const _FormatBMP;
extern const char* const _FormatJPEG;
extern const char* const _FormatPNG;
extern const char* const _FormatTarga;
extern const char* const _FormatIMG;
extern const char* const _FormatIcon;
extern const char* const _FormatXBM;
extern const char* const _FormatFLI;

}  // namespace dv_pict_
