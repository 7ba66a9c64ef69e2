/*
 * Builds the company profile card from a snapshot of the data. `cardProfiloAzienda` lays out the
 * heading, the ATECO row, the sections for assignments and certificates, and then the INAIL and
 * Sibe parts. The two middle sections get their rows from the profile rules and turn each user
 * action into a change that goes out through `azioni.aggiorna`. The card keeps no state of its
 * own: choices not yet added live in `StatoVistaProfilo`, which the callbacks reach by pointer, so
 * it must outlive the widgets.
 */
#include "amministrazione/gestione_liste/profilo_azienda/card_profilo_azienda.h"

#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "rspp/documenti_archivio.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const QColor kRosso = QColor::fromRgba(0xFFB00020);

// The label for a type key, asked for with an empty second argument.
QString etichetta(const QString &tipo) {
    return etichettaTipo(tipo, QString());
}

// A list adder: a drop-down with "Aggiungi…" and the button "Aggiungi".
QWidget *aggiungi(const QStringList &opzioni, std::optional<QString> *scelta, bool abilitato,
                  const QString &nome, std::function<void(const QString &)> aggiunta,
                  const AzioniCardProfilo &azioni, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *riga = new QHBoxLayout(box);
    riga->setContentsMargins(0, 4, 0, 0);
    QStringList etichette;
    for (const QString &o : opzioni)
        etichette << etichetta(o);
    // A remembered choice counts only while it is still on offer. If its type has since left the
    // options, for instance because it is now in the profile, the drop-down falls back to its
    // prompt and the button is disabled.
    const std::optional<QString> mostrata =
        *scelta && opzioni.contains(**scelta) ? *scelta : std::nullopt;
    // Copied, because `azioni` is a reference and the callbacks run long after this function has
    // returned.
    const auto ridisegna = azioni.ridisegna;
    riga->addWidget(sceltaTesti(
                        opzioni, etichette, mostrata, QStringLiteral("Aggiungi…"),
                        [scelta, ridisegna](const QString &v) {
                            *scelta = v;
                            // The button takes its state and its value when it is built, so a new
                            // choice needs a redraw before it can be added.
                            ridisegna();
                        },
                        !abilitato, box, nome + QStringLiteral("_scelta")),
                    1);
    auto *bottone = new QPushButton(QStringLiteral("Aggiungi"), box);
    bottone->setObjectName(nome);
    bottone->setFlat(true);
    bottone->setEnabled(abilitato && mostrata.has_value());
    // Without a valid choice the button is disabled and has nothing connected to it.
    if (mostrata) {
        const QString v = *mostrata;
        // The choice is cleared before the change is sent, so that any redraw that follows starts
        // from the prompt and does not offer the added type again. The value travels in `v`, a
        // copy that the clearing does not touch.
        QObject::connect(bottone, &QPushButton::clicked, box, [scelta, aggiunta, v, ridisegna] {
            *scelta = std::nullopt;
            aggiunta(v);
            ridisegna();
        });
    }
    riga->addWidget(bottone);
    return box;
}

// One row: bold label, second line, and the controls at the right.
QWidget *rigaSezione(const QString &titolo, const QString &sotto, bool corta, const QString &nome,
                     QWidget *parent, QHBoxLayout **destra) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    box->setObjectName(nome);
    auto *riga = new QHBoxLayout(box);
    riga->setContentsMargins(0, 2, 0, 2);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(
        testoProfilo(titolo, tema->bodyMedium(), box, nome + QStringLiteral("_titolo"), true));
    // `corta` marks a shortfall: the second line turns bold and red instead of the secondary
    // colour.
    col->addWidget(testoProfilo(
        sotto, tema->bodySmall(), box, nome + QStringLiteral("_sotto"), corta,
        corta ? std::optional<QColor>(kRosso) : std::optional<QColor>(tema->secondaryText())));
    riga->addLayout(col, 1);
    *destra = new QHBoxLayout;
    // The layout handed back is already part of the row; the caller only adds widgets to it and
    // must not place it again.
    riga->addLayout(*destra);
    return box;
}

// An empty square that stands in for the delete button on rows that cannot be removed.
QWidget *spazioBottone(QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setFixedSize(36, 36);
    return w;
}

// One row per assignment with its holders and the number required, then the adder for those not
// yet listed. Needs `d.catalogo.valore` to be set, since it is dereferenced without a check;
// `cardProfiloAzienda` calls it only in that case.
void sezioneIncarichi(QVBoxLayout *col, const DatiCardProfilo &d, StatoVistaProfilo *vista,
                      const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    const CatalogoFormazione &c = *d.catalogo.valore;
    col->addWidget(testoProfilo(QStringLiteral("Incarichi"), tema->titleSmall(), parent, {}, true,
                                tema->primaryText()));
    col->addWidget(testoProfilo(
        QStringLiteral("Un incarico lo ricopre qualcuno (antincendio, primo soccorso, preposto, "
                       "RLS…). Contano solo quelli che valgono per tutte le aziende e quelli "
                       "scritti qui; quanti addetti servono lo decide l'ufficio."),
        tema->bodySmall(), parent, {}, false, tema->secondaryText()));
    const RigheIncarichi righe = righeIncarichi(d.profilo, c, d.conti.coperti);
    if (righe.righe.isEmpty())
        col->addWidget(testoProfilo(QStringLiteral("nessuno"), tema->bodySmall(), parent,
                                    QStringLiteral("incarichi_nessuno")));
    // The callbacks outlive `d`, so they hold copies. Each change is worked out from the profile
    // as it was when the card was drawn, so the card has to be rebuilt with the new profile after
    // an update.
    const ProfiloAzienda profilo = d.profilo;
    const auto aggiorna = azioni.aggiorna;
    for (const RigaIncarico &r : righe.righe) {
        // While the number of holders is not known the text ends in dots, which keeps "not yet
        // counted" apart from a real zero.
        const QString titolari = r.titolari
                                     ? QStringLiteral("titolari ") + QString::number(*r.titolari)
                                     : QStringLiteral("titolari…");
        const QString sotto =
            (r.universale ? QStringLiteral("vale per tutte le aziende · ") : QString()) + titolari;
        QHBoxLayout *destra = nullptr;
        const QString nome = QStringLiteral("incarico_") + r.incarico;
        QWidget *w = rigaSezione(etichetta(r.incarico), sotto, r.corto(), nome, parent, &destra);
        destra->addWidget(testoProfilo(QStringLiteral("richiesti"), tema->bodySmall(), w));
        const QString k = r.incarico;
        // The value shown stops at 20: a requirement of 25 appears as 20. The stored number
        // changes only when the user picks another one.
        destra->addWidget(sceltaNumero(
            int(std::min<qint64>(r.richiesti, 20)),
            [profilo, k, aggiorna](int n) { aggiorna(modificaMinimo(profilo, k, n)); }, d.occupato,
            w, nome + QStringLiteral("_richiesti")));
        // An assignment that applies to all companies cannot be taken off one profile, so its row
        // has no delete button; its required number can still be changed.
        if (r.universale)
            destra->addWidget(spazioBottone(w));
        else
            destra->addWidget(bottoneIcona(
                QStringLiteral("delete"), QStringLiteral("Togli"), nome + QStringLiteral("_togli"),
                d.occupato
                    ? std::function<void()>()
                    : [profilo, k, aggiorna] { aggiorna(modificaTogliIncarico(profilo, k)); },
                w));
        col->addWidget(w);
    }
    // With nothing left to add, the whole adder is left out.
    if (!righe.aggiungibili.isEmpty())
        col->addWidget(aggiungi(
            righe.aggiungibili, &vista->sceltaIncarico, !d.occupato,
            QStringLiteral("aggiungi_incarico"),
            [profilo, aggiorna](const QString &k) {
                aggiorna(modificaAggiungiIncarico(profilo, k));
            },
            azioni, parent));
}

// The same pattern as the assignments, with groups of certificates as rows and no number to set.
// It also dereferences `d.catalogo.valore`, so the catalogue must have been read.
void sezioneAttestati(QVBoxLayout *col, const DatiCardProfilo &d, StatoVistaProfilo *vista,
                      const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    const CatalogoFormazione &c = *d.catalogo.valore;
    col->addWidget(testoProfilo(QStringLiteral("Attestati per tutti i lavoratori"),
                                tema->titleSmall(), parent, {}, true, tema->primaryText()));
    col->addWidget(testoProfilo(
        QStringLiteral("Un attestato lo ha una persona, non è un incarico (formazione dei "
                       "lavoratori, aggiornamento, privacy…). Questi devono averli tutti: quelli "
                       "obbligatori ovunque e quelli scritti qui."),
        tema->bodySmall(), parent, {}, false, tema->secondaryText()));
    const RigheAttestati righe =
        righeAttestati(d.profilo, c, d.conti.attestatiPerLavoratore, d.conti.lavoratori);
    if (righe.righe.isEmpty())
        col->addWidget(testoProfilo(QStringLiteral("nessuno"), tema->bodySmall(), parent,
                                    QStringLiteral("attestati_nessuno")));
    const ProfiloAzienda profilo = d.profilo;
    const auto aggiorna = azioni.aggiorna;
    // A group may hold several keys, so rows are named by position: the first is "attestato_0".
    // The names therefore shift when an earlier row is added or removed.
    int indice = 0;
    for (const RigaAttestato &r : righe.righe) {
        QStringList nomi;
        for (const QString &k : r.gruppo)
            nomi << etichetta(k);
        // Reads for example "hanno l'attestato 7 su 10". Only `hanno` is tested, so a row that has
        // it must have `lavoratori` as well.
        const QString hanno = r.hanno ? QStringLiteral("hanno l'attestato ") +
                                            QString::number(*r.hanno) + QStringLiteral(" su ") +
                                            QString::number(*r.lavoratori)
                                      : QStringLiteral("hanno l'attestato…");
        const QString sotto =
            (r.obbligatorio ? QStringLiteral("vale per tutte le aziende · ") : QString()) + hanno;
        QHBoxLayout *destra = nullptr;
        const QString nome = QStringLiteral("attestato_%1").arg(indice++);
        // The certificates of a group are alternatives, so their labels are joined with "o" into
        // one title.
        QWidget *w =
            rigaSezione(nomi.join(QStringLiteral(" o ")), sotto, r.corto(), nome, parent, &destra);
        if (r.obbligatorio) {
            destra->addWidget(spazioBottone(w));
        } else {
            // A removable row is taken out by the first key of its group; `value` gives an empty
            // string instead of failing if the group is empty.
            const QString k = r.gruppo.value(0);
            destra->addWidget(bottoneIcona(
                QStringLiteral("delete"), QStringLiteral("Togli"), nome + QStringLiteral("_togli"),
                d.occupato
                    ? std::function<void()>()
                    : [profilo, k, aggiorna] { aggiorna(modificaTogliAttestato(profilo, k)); },
                w));
        }
        col->addWidget(w);
    }
    if (!righe.aggiungibili.isEmpty())
        col->addWidget(aggiungi(
            righe.aggiungibili, &vista->sceltaAttestato, !d.occupato,
            QStringLiteral("aggiungi_attestato"),
            [profilo, aggiorna](const QString &k) {
                aggiorna(modificaAggiungiAttestato(profilo, k));
            },
            azioni, parent));
}

} // namespace

// Builds a new card under `parent` at each call and returns it; placing it, and replacing the
// previous one, is up to the caller. Nothing in it follows later data, so a change in `d` or
// `vista` shows only after another call.
QWidget *cardProfiloAzienda(const DatiCardProfilo &d, StatoVistaProfilo *vista,
                            const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    QVBoxLayout *col = nullptr;
    QWidget *card = cardProfilo(parent, &col);
    card->setObjectName(QStringLiteral("card_profilo"));

    auto *testa = new QHBoxLayout;
    testa->addWidget(testoProfilo(QStringLiteral("Profilo azienda"), tema->titleMedium(), card,
                                  QStringLiteral("titolo_profilo"), true, tema->primaryText()));
    // The date of the last update alone decides whether the profile counts as filled in; it picks
    // the tag, its colour and the explanation below.
    const bool compilato = d.profilo.profiloAggiornatoIl.has_value();
    testa->addWidget(etichettaColorata(
        compilato ? QStringLiteral("compilato il ") +
                        dateTimeFormat(QStringLiteral("dd/MM/yyyy"), d.profilo.profiloAggiornatoIl)
                  : QStringLiteral("non compilato"),
        QColor::fromRgba(compilato ? 0xFFA8D8A8 : 0xFFFFD8A8), card,
        QStringLiteral("tag_profilo")));
    testa->addStretch(1);
    col->addLayout(testa);
    // A filled-in profile names its source, or "manuale" when none is recorded. Otherwise the text
    // explains what applies without a profile and how to get one.
    const QString spiegazione =
        compilato
            ? QStringLiteral("Fonte: ") +
                  (d.profilo.profiloFonte.isEmpty() ? QStringLiteral("manuale")
                                                    : d.profilo.profiloFonte) +
                  QStringLiteral(". Ogni modifica parte subito.")
            : QStringLiteral("Senza profilo l'archivio pretende da questa azienda solo gli "
                             "incarichi che valgono per tutte. Sibe lo propone leggendo visura, "
                             "DVR e certificato INAIL caricati in «Documenti aziendali».");
    col->addWidget(testoProfilo(spiegazione, tema->bodySmall(), card,
                                QStringLiteral("spiegazione_profilo"), false,
                                tema->secondaryText()));
    // Drawn whatever the state of the training catalogue, like the INAIL and Sibe parts at the
    // end, so a failed read costs only the two sections that depend on it.
    col->addWidget(rigaAteco(d, vista, azioni, card));

    // Failure is tested first, so it wins even if a value is present. Only the last branch, with
    // no failure and a value, may call the two sections.
    if (d.catalogo.fallito) {
        col->addWidget(testoProfilo(QStringLiteral("Incarichi e attestati: lettura non riuscita"),
                                    tema->bodyMedium(), card, QStringLiteral("incarichi_stato")));
    } else if (!d.catalogo.valore) {
        col->addWidget(testoProfilo(QStringLiteral("Incarichi e attestati: carico…"),
                                    tema->bodyMedium(), card, QStringLiteral("incarichi_stato")));
    } else {
        col->addWidget(separatoreProfilo(card));
        sezioneIncarichi(col, d, vista, azioni, card);
        col->addWidget(separatoreProfilo(card));
        sezioneAttestati(col, d, vista, azioni, card);
    }
    // Outside the branches, so the line that sets off the closing parts is there also when a
    // status text replaces the sections.
    col->addWidget(separatoreProfilo(card));
    col->addWidget(sezioneInail(d, azioni, card));
    col->addWidget(sezioneSibe(d, vista, azioni, card));
    return card;
}

} // namespace orv
