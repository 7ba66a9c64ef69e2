#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

TimeQuadroPermessiWidget::TimeQuadroPermessiWidget(RichiesteRecord permessoRecord,
                                                   AsyncAction onApprova, AsyncAction onRifiuta,
                                                   bool azioneAbilitata, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(permessoRecord)) {
    m_model = createModel<TimeQuadroPermessiModel>(
        this, [] { return creaModelloScheda<TimeQuadroPermessiModel>(); });
    const QString stato = m_record.statoRichiesta();
    if (!m_model->checkboxValue1)
        m_model->checkboxValue1 = stato == QLatin1String("positivo");
    if (!m_model->checkboxValue2)
        m_model->checkboxValue2 = stato == QLatin1String("negativo");
    m_bordo = coloreBordoStato(this, stato);

    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(14, 10, 10, 10);
    riga->setSpacing(8);
    auto *dettagli = new QWidget(this);
    m_griglia = new QGridLayout(dettagli);
    m_griglia->setContentsMargins(0, 0, 0, 0);
    m_griglia->setHorizontalSpacing(6);
    m_griglia->setVerticalSpacing(2);
    m_griglia->setColumnStretch(2, 1);
    riga->addWidget(dettagli, 1);

    const QString nome = m_record.nomeUtente();
    rigaScheda(m_griglia, QStringLiteral("UTENTE:"),
               nome.isEmpty() ? QStringLiteral("nome utente") : nome, false);
    rigaScheda(m_griglia, QStringLiteral("INIZIO:"),
               giornoOra(m_record.hasInizio(), m_record.inizio()), false);
    rigaScheda(m_griglia, QStringLiteral("FINE:"), giornoOra(m_record.hasFine(), m_record.fine()),
               false);
    const QString durata = m_record.durataPermesso();
    rigaScheda(m_griglia, QStringLiteral("DURATA:"),
               durata.isEmpty() ? QStringLiteral("2 ore e 0 minuti") : durata, false);
    if (m_record.referenteEmail() != currentUserEmail()) {
        const QString resp = m_record.referenteEmail();
        rigaScheda(m_griglia, QStringLiteral("RESP.:"),
                   resp.isEmpty() ? QStringLiteral("txt") : resp, true);
    }
    if (m_record.rivalutazioneRichiesta())
        rigaRivalutazione(m_griglia, m_record.rivalutazioneMotivo());

    const auto theme = TesselFlowTheme::of(this);
    const bool bloccata =
        azioneDisabilitata(stato, m_record.rivalutazioneRichiesta(), azioneAbilitata);
    const QString id = m_record.reference().id();
    auto *colonna = new QWidget(this);
    auto *l = new QVBoxLayout(colonna);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    const auto azione = [](AsyncAction a) { return [a](bool) { return a; }; };
    m_approva =
        boxDecisione(this, QStringLiteral("approva_") + id, theme->success(),
                     &m_model->checkboxValue1, azione(std::move(onApprova)), bloccata, colonna);
    m_rifiuta =
        boxDecisione(this, QStringLiteral("rifiuta_") + id, theme->accent1(),
                     &m_model->checkboxValue2, azione(std::move(onRifiuta)), bloccata, colonna);
    l->addWidget(m_approva->parentWidget());
    l->addWidget(m_rifiuta->parentWidget());
    riga->addWidget(colonna, 0, Qt::AlignVCenter);
}

QStringList TimeQuadroPermessiWidget::righe() const {
    return righeScheda(m_griglia);
}

void TimeQuadroPermessiWidget::paintEvent(QPaintEvent *) {
    disegnaScheda(this, m_bordo);
}

} // namespace orv
