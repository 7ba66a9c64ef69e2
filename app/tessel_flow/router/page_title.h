#pragma once

#include <QString>

class QWidget;

namespace orv {

// Gives a page that is not built yet a body: its title, centred.
void showPageTitle(QWidget *page, const QString &title);

} // namespace orv
