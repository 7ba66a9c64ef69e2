/*
 * Fills three hooks of the shared archive table: the group button, the pills of the action line
 * and the data row. Installing only stores functions; widgets are made when a hook is called, from
 * the parent and data passed to it. The data row goes through a ReferentiAmbito, which gets a
 * builder that turns two lists of referents into the row, with taps that open popups through
 * `apre`.
 */
#include "rspp/azioni_cartelle.h"

#include "components/navigazione/colonna_nav_desktop.h"
#include "rspp/azioni_archivio.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/menu_cartelle.h"
#include "rspp/pillole_avviso.h"
#include "rspp/popup_scadenze.h"
#include "rspp/popup_sollecito.h"
#include "rspp/referenti_ambito.h"
#include "rspp/requisiti_dipendenti.h"
#include "rspp/scadenze_documenti.h"

#include <QBoxLayout>

namespace orv {

namespace {

QStringList nomiDi(const QList<ReferenteAmbito> &referenti) {
    QStringList nomi;
    for (const ReferenteAmbito &r : referenti)
        nomi << r.nome;
    return nomi;
}

// Opens the popup over the archive page holding `contesto`.
AsyncAction apre(QPointer<QWidget> contesto, std::function<QWidget *()> popup) {
    // Captures the guarded pointer and the factory by value, as the action runs later. The guard
    // is tested before `popup()` is called, so no popup is made once the widget is gone.
    return [contesto, popup]() -> QCoro::Task<void> {
        if (!contesto)
            co_return;
        QCoro::Task<QVariant> attesa = mostraPopupRspp(paginaArchivioDi(contesto), popup());
        co_await attesa;
    };
}

// The data row with the scope's referents, the deadlines behind its counts.
QWidget *rigaDatiConReferenti(QWidget *parent, const DatiPaginaArchivio &dati,
                              const DatiRigaDati &base) {
    QList<ReferenteAmbito> noti;
    for (const UsersRecord &u : dati.referentiHr)
        noti << ReferenteAmbito{NomeDipendenteRspp(u).nomeRspp(), u.azienda(), {}};
    PaginaArchivio *pagina = PaginaArchivio::di(parent);
    // The page is not a QObject: the row keeps a guard on its widget instead.
    const QPointer<QWidget> widgetPagina = pagina ? PaginaArchivio::widgetDi(parent) : nullptr;
    // Copied while the row is set up, unlike the documents, so the popup has its label even if the
    // page has gone by the tap.
    const QString etichetta = pagina ? pagina->datiArchivio()->ambito().etichetta() : QString();
    return new ReferentiAmbito(
        dati.aziendeAmbito, noti,
        [base, widgetPagina, etichetta](QWidget *p, const QList<ReferenteAmbito> &hr,
                                        const QList<ReferenteAmbito> &rspp) -> QWidget * {
            // Each call starts from a fresh copy of the page's values; what is not set below stays
            // as the page gave it.
            DatiRigaDati riga = base;
            riga.hr = hrRiferimento(nomiDi(hr));
            riga.rspp = hrRiferimento(nomiDi(rspp));
            const QPointer<QWidget> contesto(p);
            // Both taps open the same popup with both lists, copied because the references may not
            // outlive this call.
            riga.azioneHr = riga.azioneRspp =
                apre(contesto, [hr, rspp] { return new PopupReferentiAmbito(hr, rspp); });
            // Read at the tap: the row lives across changes of the documents.
            riga.azioneConteggi = apre(contesto, [widgetPagina, etichetta] {
                PaginaArchivio *pagina = widgetPagina ? PaginaArchivio::di(widgetPagina) : nullptr;
                // Without a page the popup still opens, with empty lists.
                if (!pagina)
                    return new PopupScadenze({}, {}, etichetta);
                const DatiPaginaArchivio &d = pagina->datiArchivio()->dati();
                return new PopupScadenze(d.documentiScadenzario, d.nomiDipendenti, etichetta);
            });
            return new RsppDataRowWidget(riga, p);
        },
        parent);
}

} // namespace

// Pages built before this call find these hooks empty. Calling it again just sets the same three;
// the other hooks are untouched.
void installaAzioniCartelle() {
    AzioniArchivio &azioni = azioniArchivio();
    azioni.creaGruppo = bottoneCreaGruppo;
    azioni.lineaAzioni = [](QBoxLayout *linea, QWidget *parent, const DatiPaginaArchivio &dati) {
        // Recomputed at every build of the page.
        if (PaginaArchivio *pagina = PaginaArchivio::di(parent)) {
            const bool largo =
                LarghezzaMassima::larghezzaVista(parent) >= PaginaArchivio::kFinestraLarga;
            const ConfigArchivio &config = pagina->datiArchivio()->config();
            // A null pill adds nothing to the line.
            if (QWidget *p = pillProfiloMancante(parent, dati.aziendeAmbito,
                                                 config.requisiti.profili, largo))
                linea->addWidget(p);
            if (QWidget *p = pillIncarichiScoperti(parent, incarichiAvviso(dati, config), largo))
                linea->addWidget(p);
        }
        // Needs no page, so it stays outside the check above.
        if (QWidget *sollecito = bottoneSollecito(parent, dati))
            linea->addWidget(sollecito);
    };
    azioni.rigaDati = rigaDatiConReferenti;
}

} // namespace orv
