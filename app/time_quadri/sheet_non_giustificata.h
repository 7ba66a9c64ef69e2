#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "time_quadri/logica_assenze.h"

#include <QPointer>

namespace orv {

// The sheet of a run of unjustified days: who, why, one pill per day and,
// for HR, "Giustifica", which opens the HR absence entry over `pagina`.
class SheetNonGiustificata : public RiquadroNav {
    Q_OBJECT
public:
    SheetNonGiustificata(RigaAssenza riga, QString azienda, QWidget *pagina,
                         QWidget *parent = nullptr);

private:
    RigaAssenza m_riga;
    QString m_azienda;
    QPointer<QWidget> m_pagina;
};

} // namespace orv
