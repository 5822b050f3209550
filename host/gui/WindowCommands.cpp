// windowSnapshot -file OUT.png
//   Grabs the whole window (menus, view, panels, status line) as it looks now and writes it to
//   OUT.png through the host's picture writer. Returns the file name.
#include "WindowCommands.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstring>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "render/PngWriter.h"
#include "render/ViewRender.h"

namespace host::gui {
namespace {

using mel::ArgType;
using mel::CommandResult;

// RGBA rows, bottom first, as the picture writer takes them.
render::Frame frameOf(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  render::Frame frame;
  frame.width = rgba.width();
  frame.height = rgba.height();
  frame.rgba.resize(size_t(frame.width) * frame.height * 4);
  for (int row = 0; row < frame.height; ++row)
    std::memcpy(&frame.rgba[size_t(frame.height - 1 - row) * frame.width * 4],
                rgba.constScanLine(row), size_t(frame.width) * 4);
  return frame;
}

CommandResult windowSnapshot(QWidget& window, const mel::ParsedCall& call) {
  const std::string path = call.stringValue("file");
  if (path.empty())
    return CommandResult::failure("windowSnapshot: give the picture's name with -file");
  // Pending repaints first, so the picture shows what the scripts before it did.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const QImage picture = window.grab().toImage();
  if (picture.isNull())
    return CommandResult::failure("windowSnapshot: the window cannot be grabbed");
  if (const MStatus status = render::writePng(frameOf(picture), path); !status)
    return CommandResult::failure("windowSnapshot: " + status.errorString().asStdString());
  return CommandResult::success(path);
}

}  // namespace

void installWindowCommands(Application& app, QWidget& window) {
  mel::CommandSpec spec;
  spec.name = "windowSnapshot";
  spec.flags = {{"f", "file", {ArgType::String}}};
  spec.handler = [&window](const mel::ParsedCall& call, mel::Interpreter&) {
    return windowSnapshot(window, call);
  };
  app.addCommand(std::move(spec));
}

}  // namespace host::gui
