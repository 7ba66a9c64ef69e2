#pragma once

class QAbstractButton;

namespace orv::ui {

// Shows `button` busy while the action it started runs: its label gives way
// to a turning ring and it takes no presses (it is disabled). Off again, the
// label comes back. For the program's plain push buttons; its own filled
// buttons have their own busy state.
void setButtonBusy(QAbstractButton *button, bool busy);
bool isButtonBusy(const QAbstractButton *button);

} // namespace orv::ui
