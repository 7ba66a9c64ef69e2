#pragma once

namespace orv::ui {

// Loads Qt's own Italian texts (file choosers, the menus of text fields,
// standard buttons) from Qt's translations folder into the application.
// Returns false, with a console line, when they are not installed; the
// texts then stay English. Needs the application object; loads once.
bool loadQtItalian();

} // namespace orv::ui
