// PNG output through Qt's image writer.
#include "render/PngWriter.h"

#include "core/SafeFileWrite.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <cstring>
#include <string_view>

namespace host::render {

// Checks the frame, flips it into a QImage, drops its alpha, encodes it as PNG in memory and hands
// the bytes to writeFileSafely. Since encoding finishes before the file is touched, an encoder
// error leaves the path alone.
MStatus writePng(const Frame& frame, const std::string& path) {
  const auto cannotWrite = [&](const QString& why) {
    return MStatus(MS::kFailure, "cannot write " + path + ": " + why.toStdString());
  };
  // The buffer must match the size exactly, 16 bytes for 2 x 2, or the row copies below would read
  // past its end.
  if (frame.width < 1 || frame.height < 1 ||
      frame.rgba.size() != std::size_t(frame.width) * std::size_t(frame.height) * 4)
    return MStatus(MS::kInvalidParameter, "the frame has no pixels");
  QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
  const std::size_t rowBytes = std::size_t(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(image.scanLine(frame.height - 1 - y), frame.rgba.data() + std::size_t(y) * rowBytes,
                rowBytes);
  image = image.convertToFormat(QImage::Format_RGB888);

  // Encoded in memory, then written through the one safe-write path of the host.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return cannotWrite(writer.errorString());
  // The view borrows the encoded bytes, so they must stay unchanged until the write returns.
  const std::string_view pieces[] = {
      std::string_view(bytes.constData(), std::size_t(bytes.size()))};
  if (const MStatus written = writeFileSafely(path, pieces); !written) return written;
  return MS::kSuccess;
}

}  // namespace host::render
