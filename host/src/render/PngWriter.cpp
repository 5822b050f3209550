// PNG output through Qt's image writer.
#include "render/PngWriter.h"

#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <cstring>

namespace host::render {

MStatus writePng(const Frame& frame, const std::string& path) {
  const auto cannotWrite = [&](const QString& why) {
    return MStatus(MS::kFailure, "cannot write " + path + ": " + why.toStdString());
  };
  if (frame.width < 1 || frame.height < 1 ||
      frame.rgba.size() != std::size_t(frame.width) * std::size_t(frame.height) * 4)
    return MStatus(MS::kInvalidParameter, "the frame has no pixels");
  QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
  const std::size_t rowBytes = std::size_t(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(image.scanLine(frame.height - 1 - y), frame.rgba.data() + std::size_t(y) * rowBytes,
                rowBytes);
  image = image.convertToFormat(QImage::Format_RGB888);

  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return cannotWrite(file.errorString());
  QImageWriter writer(&file, "png");
  if (!writer.write(image)) {
    file.cancelWriting();
    return cannotWrite(writer.errorString());
  }
  if (!file.commit()) return cannotWrite(file.errorString());
  return MS::kSuccess;
}

}  // namespace host::render
