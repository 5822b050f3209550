// MEL commands of the window program: windowSnapshot -file OUT.png grabs the whole window.
#pragma once

class QWidget;

namespace host {
class Application;
}

namespace host::gui {

// Adds the commands to `app`; `window` must outlive the application's use of them.
void installWindowCommands(Application& app, QWidget& window);

}  // namespace host::gui
