#pragma once

#include "backend/schema/info_utenti_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// One person's dietary data as HR sees it: name, last canteen access and
// allergies, from the HR copy. It reads and writes nothing itself.
class PannelloAbitudiniUtenteWidget : public QWidget {
    Q_OBJECT
public:
    PannelloAbitudiniUtenteWidget(std::optional<InfoUtentiRecord> utenteInfo,
                                  bool mostraIntestazione, QWidget *parent = nullptr);
};

} // namespace orv
