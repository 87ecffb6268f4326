// Writes a PNG drawing as a JPEG file: qk_png_to_jpeg IN.png OUT.jpg. The
// build stores pictures drawn as PNG in the tree as JPEG resources with it
// (cmake/QuorvikResources.cmake, qk_embed_jpeg_resources).
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  constexpr int kQuality = 90;
  if (argc != 3) {
    std::fprintf(stderr, "usage: qk_png_to_jpeg IN.png OUT.jpg\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QImage in(QString::fromLocal8Bit(argv[1]));
  if (in.isNull() || !in.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[2]), "JPG", kQuality)) {
    std::fprintf(stderr, "qk_png_to_jpeg: cannot convert %s\n", argv[1]);
    return 1;
  }
  return 0;
}
