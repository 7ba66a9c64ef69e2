/*
 * Builds the INAIL section of the profile card: the choice of the tariff group, the tariff item
 * when the profile has one, and the first-aid line worked out from the group's injury index and
 * the number of workers. What is shown comes from the card's data, and nothing is stored here. A
 * new choice becomes a profile change that goes out through the card's update action.
 */
#include "amministrazione/gestione_liste/profilo_azienda/card_profilo_azienda.h"
#include "amministrazione/gestione_liste/profilo_azienda/inail.h"
#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

QWidget *sezioneInail(const DatiCardProfilo &d, const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sezione_inail"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(testoProfilo(QStringLiteral("Indice infortunistico INAIL"), tema->titleSmall(),
                                box, {}, true, tema->primaryText()));
    col->addWidget(testoProfilo(
        QStringLiteral("Il gruppo di tariffa dal certificato INAIL (prime due cifre della voce): "
                       "l'indice è quello della tabella ministeriale (G.U. n. 192 del 17/08/2004) "
                       "e decide, con il numero di persone, il gruppo di primo soccorso (DM "
                       "388/2003)."),
        tema->bodySmall(), box, {}, false, tema->secondaryText()));
    // Two parallel lists: the value at a position belongs to the label at the same position, so
    // both must grow together. The empty value at the front stands for "not indicated".
    QStringList valori{QString()};
    QStringList etichette{QStringLiteral("non indicato")};
    for (const RigaInail &r : tabellaInail()) {
        valori << r.codice;
        etichette << r.codice + QStringLiteral(" · ") + r.descrizione + QStringLiteral(" (") +
                         indiceIt(r.indice) + QLatin1Char(')');
    }
    // Empty when the stored group is not in the table. The choice is then given the empty value.
    const std::optional<RigaInail> riga = rigaInail(d.profilo.gruppoTariffaInail);
    const auto aggiorna = azioni.aggiorna;
    // The callback receives the group's code and not its label; choosing the first entry sends an
    // empty code through the same change.
    col->addWidget(sceltaTesti(
        valori, etichette, riga ? riga->codice : QString(), QString(),
        [aggiorna](const QString &codice) { aggiorna(modificaGruppoInail(codice)); }, d.occupato,
        box, QStringLiteral("inail_scelta")));
    // The tariff item is shown for reading only, and the line is left out when the profile has
    // none.
    if (!d.profilo.voceTariffaInail.isEmpty())
        col->addWidget(testoProfilo(QStringLiteral("voce di tariffa ") + d.profilo.voceTariffaInail,
                                    tema->bodyMedium(), box, QStringLiteral("inail_voce")));
    // A missing group is passed on as no index, so that it cannot be mistaken for an index of
    // zero.
    col->addWidget(
        testoProfilo(rigaPrimoSoccorso(riga ? std::optional<double>(riga->indice) : std::nullopt,
                                       d.conti.lavoratori),
                     tema->bodyMedium(), box, QStringLiteral("primo_soccorso"), true));
    col->addWidget(testoProfilo(
        QStringLiteral(
            "Il gruppo A vale anche, a prescindere dall'indice, per le aziende a rischio "
            "di incidente rilevante, le centrali, le miniere e l'agricoltura oltre i "
            "cinque lavoratori."),
        tema->bodySmall(), box, {}, false, tema->secondaryText()));
    return box;
}

} // namespace orv
