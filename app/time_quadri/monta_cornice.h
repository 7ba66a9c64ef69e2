#pragma once

#include "time_quadri/cornice_quadri.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orv {

// Fills `pagina` with the common frame of the approval pages. The frame asks
// the page for its view key and its view through `chiave` and `costruisci`,
// and asks nothing once the page is gone.
template <typename W>
CorniceQuadri *montaCornice(W *pagina, PaginaQuadri dati, ModelloPaginaQuadri *modello,
                            QString (W::*chiave)() const,
                            QWidget *(W::*costruisci)(const QString &, QWidget *)) {
    auto *l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    QPointer<W> self(pagina);
    dati.chiaveVista = [self, chiave] { return self ? (self.data()->*chiave)() : QString(); };
    dati.costruisciVista = [self, costruisci](const QString &k, QWidget *parent) -> QWidget * {
        return self ? (self.data()->*costruisci)(k, parent) : nullptr;
    };
    auto *cornice = new CorniceQuadri(std::move(dati), modello, pagina);
    l->addWidget(cornice);
    return cornice;
}

} // namespace orv
