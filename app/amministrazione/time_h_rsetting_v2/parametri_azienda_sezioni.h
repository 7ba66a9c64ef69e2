#pragma once

#include "amministrazione/time_h_rsetting_v2/parametri_azienda.h"

#include <QWidget>

#include <functional>

namespace orv {

struct IngressiSezioni {
    bool conRecord = false;
    bool inModifica = false;
    // The save button is disabled meanwhile.
    bool salvando = false;
    bool amministratore = false;
    std::function<void()> ridisegna;
    std::function<void()> salva;
    std::function<void()> aggiungiChiusura;
};

// The sections whose values the server verifies: NFC alert, e-mail switches,
// closing days, absence kinds, and the button that saves the whole page. They
// edit `stato`, which the caller keeps.
QWidget *costruisciSezioni(QWidget *parent, StatoParametriAzienda &stato,
                           const IngressiSezioni &in);

} // namespace orv
