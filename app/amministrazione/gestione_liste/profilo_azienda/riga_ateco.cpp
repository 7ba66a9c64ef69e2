/*
 * Builds the ATECO row of the company profile card: the label, the current value, a button that
 * opens or closes editing and, outside editing, a button that removes the code. While editing, a
 * second line holds a search field whose text filters the catalogue into a list of suggestions.
 * The edit flag and the typed text live in the view state passed by pointer, so a redraw can
 * rebuild the row as the user left it. Toggling changes that state and asks for a redraw, while
 * choosing or removing a code builds a change and hands it to the card's update action.
 */
#include "amministrazione/gestione_liste/profilo_azienda/card_profilo_azienda.h"
#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/autocomplete_options_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orv {

namespace {

// Upper limit in pixels, shared by the search field and its suggestions so that both line up.
constexpr int kLarghezzaRicerca = 600;
constexpr int kAltezzaOpzioni = 260;
// The field's frame and inner margins around its text.
constexpr int kMargineTesto = 24;

// The search line under the row: the field and the matches of the catalogue.
QWidget *ricercaAteco(const QList<AtecoVoce> &catalogo, StatoVistaProfilo *vista,
                      const AzioniCardProfilo &azioni, QWidget *parent) {
    // The theme is looked up from the parent, so the parent must already be valid when this runs.
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *campo = new QLineEdit(box);
    campo->setObjectName(QStringLiteral("ateco_cerca"));
    campo->setPlaceholderText(QStringLiteral("Cerca per codice (62.01) o per parola (software)"));
    campo->setFont(tema->bodyMedium().toFont());
    // As wide as the room allows up to the limit: the hint and the
    // suggestions are read whole, each suggestion on one line.
    campo->setMaximumWidth(kLarghezzaRicerca);
    // The minimum is the width of the hint plus the margin, capped at the maximum so that the two
    // limits never conflict: a hint of 380 px gives 404, one of 590 px gives 600 rather than 614.
    campo->setMinimumWidth(
        std::min(kLarghezzaRicerca,
                 campo->fontMetrics().horizontalAdvance(campo->placeholderText()) + kMargineTesto));
    campo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(campo);

    // The latest matches, written by the text handler and read by the selection handler. Both
    // closures outlive this function, so they share ownership of the list.
    auto risultati = std::make_shared<QList<AtecoVoce>>();
    AutocompleteOptionsList::Settings s;
    s.textStyle = tema->bodyMedium();
    s.textHighlightStyle = tema->bodyMedium().override({.fontWeight = 700});
    s.maxHeight = kAltezzaOpzioni;
    const auto aggiorna = azioni.aggiorna;
    const auto ridisegna = azioni.ridisegna;
    // The options list reports only the chosen text, so the entry is found by building each
    // match's option text again and comparing. If two matches had the same text, the first would
    // be taken.
    s.onSelected = [risultati, vista, aggiorna, ridisegna](const QString &testo) {
        for (const AtecoVoce &v : *risultati) {
            if (testoOpzioneAteco(v) != testo)
                continue;
            // Editing is closed and the search emptied before the redraw, because the redraw reads
            // this state to decide whether to show the search line.
            vista->atecoInModifica = false;
            vista->atecoRicerca.clear();
            ridisegna();
            aggiorna(modificaAteco(v));
            return;
        }
    };
    auto *opzioni = new AutocompleteOptionsList(campo, s, box);
    opzioni->setObjectName(QStringLiteral("ateco_opzioni"));
    opzioni->hide();
    opzioni->setMaximumWidth(kLarghezzaRicerca);
    opzioni->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    col->addWidget(opzioni);
    QPointer<AutocompleteOptionsList> guardia(opzioni);
    // The box is the context object, so the connection ends with it. The handler keeps its own
    // copy of the catalogue.
    QObject::connect(campo, &QLineEdit::textChanged, box,
                     [catalogo, risultati, guardia, vista](const QString &testo) {
                         // The text is saved at each change, which lets a redraw in the middle of
                         // a search restore it.
                         vista->atecoRicerca = testo;
                         *risultati = cercaAteco(catalogo, testo);
                         QStringList righe;
                         for (const AtecoVoce &v : *risultati)
                             righe << testoOpzioneAteco(v);
                         if (!guardia)
                             return;
                         guardia->setOptions(righe);
                         // With no match the list is hidden, so no empty frame stays under the
                         // field.
                         guardia->setVisible(!righe.isEmpty());
                     });
    // Set after the connection, so that a restored search runs through the handler and brings its
    // suggestions back. An empty text changes nothing in the new field, no signal is sent and the
    // list stays hidden.
    campo->setText(vista->atecoRicerca);
    QPointer<QLineEdit> fuoco(campo);
    // Focus is requested from the event loop, after the caller has finished putting the row in
    // place; the guarded pointer covers a field deleted in the meantime.
    QTimer::singleShot(0, campo, [fuoco] {
        if (fuoco)
            fuoco->setFocus();
    });
    return box;
}

} // namespace

// The buttons keep the raw view-state pointer, so that state must outlive the returned widget.
QWidget *rigaAteco(const DatiCardProfilo &d, StatoVistaProfilo *vista,
                   const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    const bool abilitato = !d.occupato;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("riga_ateco"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 4);
    auto *riga = new QHBoxLayout;
    QLabel *nome = testoProfilo(QStringLiteral("Codice ATECO"), tema->bodyMedium(), box, {}, true);
    nome->setFixedWidth(130);
    riga->addWidget(nome);
    QLabel *valore = testoProfilo(d.profilo.etichettaAteco(), tema->bodyMedium(), box,
                                  QStringLiteral("ateco_testo"));
    riga->addWidget(valore, 1);
    const auto ridisegna = azioni.ridisegna;
    const bool inModifica = vista->atecoInModifica;
    // One button serves both ways: its icon and hint follow the state at build time. While the
    // card is busy it gets an empty action, so a click cannot toggle anything.
    riga->addWidget(bottoneIcona(inModifica ? QStringLiteral("close") : QStringLiteral("edit"),
                                 inModifica ? QStringLiteral("Chiudi")
                                            : QStringLiteral("Scegli dall'elenco ATECO"),
                                 QStringLiteral("ateco_modifica"),
                                 abilitato ? std::function<void()>([vista, ridisegna] {
                                     vista->atecoInModifica = !vista->atecoInModifica;
                                     // Cleared when opening and when closing, so each opening
                                     // starts from an empty search.
                                     vista->atecoRicerca.clear();
                                     ridisegna();
                                 })
                                           : std::function<void()>(),
                                 box));
    // Removal is offered only when a code is set and the search is closed.
    if (!d.profilo.ateco.isEmpty() && !inModifica) {
        const auto aggiorna = azioni.aggiorna;
        riga->addWidget(bottoneIcona(
            QStringLiteral("delete"), QStringLiteral("Togli"), QStringLiteral("ateco_togli"),
            abilitato ? std::function<void()>([aggiorna] { aggiorna(modificaTogliAteco()); })
                      : std::function<void()>(),
            box));
    }
    col->addLayout(riga);
    if (inModifica) {
        // The catalogue has three states: loaded gives the search, failed gives the error text,
        // and neither of them means it is still loading.
        if (d.ateco.valore)
            col->addWidget(ricercaAteco(*d.ateco.valore, vista, azioni, box));
        else
            col->addWidget(testoProfilo(d.ateco.fallito
                                            ? QStringLiteral("Elenco ATECO non disponibile")
                                            : QStringLiteral("Carico l'elenco ATECO…"),
                                        tema->bodySmall(), box, QStringLiteral("ateco_stato"),
                                        false, tema->secondaryText()));
    }
    return box;
}

} // namespace orv
