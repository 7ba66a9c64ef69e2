/*
 * Builds a header that can be tapped and, under it, a column of children made on demand. A tap
 * goes through alterna() to imposta(), where the open flag, the arrow and the children's
 * visibility change together, so code that opens or closes the node must go that way too.
 */
#include "components/nodo_espandibile/nodo_espandibile.h"

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {
namespace {

QWidget *freccia(bool aperta, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    return iconaWidget(
        FFIcon{aperta ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
               24, tema->secondaryText()},
        parent);
}

} // namespace

NodoEspandibile::NodoEspandibile(QWidget *intestazione, CostruisciFigli costruisciFigli,
                                 int rientro, QWidget *parent)
    : QWidget(parent)
    , m_intestazione(intestazione)
    , m_costruisci(std::move(costruisciFigli))
    , m_rientro(rientro) {
    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(0, 0, 0, 0);
    m_colonna->setSpacing(0);
    // The tap action holds the node weakly, so a tap handled after the node is gone does nothing.
    QPointer<NodoEspandibile> self(this);
    auto *testa = new AreaCliccabile(
        [self]() -> QCoro::Task<void> {
            if (self)
                self->alterna();
            co_return;
        },
        this);
    testa->setObjectName(QStringLiteral("nodo_intestazione"));
    auto *riga = new QHBoxLayout(testa);
    riga->setContentsMargins(0, 0, 4, 0);
    // The header passes into the clickable area, and the Qt tree then deletes it with the node.
    intestazione->setParent(testa);
    riga->addWidget(intestazione, 1);
    m_freccia = freccia(false, testa);
    riga->addWidget(m_freccia);
    m_colonna->addWidget(testa);
}

void NodoEspandibile::imposta(bool aperto) {
    if (aperto == m_aperto)
        return;
    m_aperto = aperto;
    // The cast relies on the constructor having given the arrow's parent a QHBoxLayout; change
    // both together.
    auto *riga = static_cast<QHBoxLayout *>(m_freccia->parentWidget()->layout());
    QWidget *nuova = freccia(m_aperto, m_freccia->parentWidget());
    // replaceWidget hands back the old layout item, which the caller must delete; the old arrow
    // widget is not deleted with it and goes separately.
    delete riga->replaceWidget(m_freccia, nuova);
    m_freccia->deleteLater();
    m_freccia = nuova;
    // Runs at the first opening only; later ones show the same children again with their state.
    if (m_aperto && !m_figli) {
        m_figli = new QWidget(this);
        auto *l = new QVBoxLayout(m_figli);
        l->setContentsMargins(m_rientro, 0, 0, 0);
        l->setSpacing(0);
        if (m_costruisci)
            l->addWidget(m_costruisci(m_figli));
        m_colonna->addWidget(m_figli);
    }
    // A hidden widget takes no room in the layout, so hiding the box is enough to fold the node.
    if (m_figli)
        m_figli->setVisible(m_aperto);
}

} // namespace orv
