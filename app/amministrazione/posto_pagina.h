#pragma once

class QWidget;

namespace orv {

// Takes out everything a slot of a page holds, before it is filled again;
// the old widgets go at the next turn of the event loop.
void svuotaPostoPagina(QWidget *posto);

} // namespace orv
