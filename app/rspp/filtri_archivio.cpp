/*
 * Builds the filter popups for employees, documents and document labels. Each popup edits its own
 * copy of the filters: a choice changes the copy and redraws the content, and the caller hears of
 * it only when "APPLICA" hands the copy over and closes the popup. The two popups with sections
 * also have "AZZERA", which hands over emptied filters instead. The section builders keep no
 * state: they draw the values they are given and report choices through callbacks. Constructors
 * must find the slot before the first draw, and category lists arrive later through a coroutine
 * that redraws.
 */
#include "rspp/filtri_archivio.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "rspp/categorie_documenti.h"
#include "rspp/componenti_archivio.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Fill of the chosen half of the mode switch: green for "detentore", red for "mancante".
const QColor kVerde(0xA8, 0xD8, 0xA8);
const QColor kRosso(0xE9, 0x4B, 0x3C);

// Names the chips of a single choice by section and label.
QWidget *nominaChip(QWidget *scelta, const QString &sezione, const QStringList &etichette) {
    // Chips are found as "chip_0", "chip_1" and so on, so the labels must be in the order of the
    // values. The section in the new name tells apart equal labels of two choices in one popup; a
    // chip that is not found is skipped.
    for (int i = 0; i < etichette.size(); ++i) {
        if (auto *chip = scelta->findChild<QWidget *>(QStringLiteral("chip_%1").arg(i)))
            chip->setObjectName(sezione + QLatin1Char(':') + etichette[i]);
    }
    return scelta;
}

// Builds one single-choice section for any value type. The labels are computed from the same list
// the chips are made from, which keeps index and label together for nominaChip.
template <typename T>
QWidget *scelta(const QString &titolo, const QString &sezione, const QList<T> &valori,
                const std::function<QString(const T &)> &etichettaDi, const T &selezionato,
                const std::function<void(const T &)> &onScegli, QWidget *parent) {
    QStringList etichette;
    for (const T &v : valori)
        etichette << etichettaDi(v);
    return nominaChip(SceltaSingolaPopup<T>(
                          titolo, valori, etichettaDi, selezionato,
                          [onScegli](const T &v) {
                              // The callback is optional, and calling an empty std::function would
                              // throw.
                              if (onScegli)
                                  onScegli(v);
                          },
                          parent),
                      sezione, etichette);
}

// What stands in for the categories while they are not there.
QWidget *attesaCategorie(const CategorieFiltro &c, QWidget *parent) {
    // The callers come here when the list is absent: `fallite` then tells a failed read from one
    // still running.
    if (c.fallite)
        return new ErroreLettura(parent);
    auto *a = new AttesaStandard(parent);
    a->setObjectName(QStringLiteral("attesa_categorie"));
    return a;
}

// The popups are built alike around the slot they draw into.
QWidget *postoDelPopup(CornicePopup *popup, const QString &nome) {
    // The slot is looked up by object name among the popup's children, so this works only once the
    // base constructor has received the widget from nuovoPosto().
    popup->setObjectName(nome);
    return popup->findChild<QWidget *>(QStringLiteral("posto_popup"));
}

using LetturaCategorie = QCoro::Task<core::Result<QList<DocCategorieRecord>>> (*)();

// Reads the categories into `categorie` and draws again; nothing once the popup is gone.
QCoro::Task<void> caricaCategorie(QPointer<QWidget> popup, CategorieFiltro *categorie,
                                  LetturaCategorie leggi, std::function<void()> ridisegna) {
    // The parameters are taken by value because the coroutine goes on after its caller has
    // returned. Only `categorie` is a bare pointer.
    QCoro::Task<core::Result<QList<DocCategorieRecord>>> lettura = leggi();
    core::Result<QList<DocCategorieRecord>> lette = co_await std::move(lettura);
    // `categorie` points into the popup, which may have been closed during the wait; this check
    // must come before any write through it.
    if (!popup)
        co_return;
    // A failed read leaves the list absent and sets the flag, so the redraw shows the error in
    // place of the wait.
    if (lette.ok())
        categorie->elenco = lette.value();
    else
        categorie->fallite = true;
    ridisegna();
}

// Makes the setters of the popup's copy: each changes one field and draws again.
template <typename Valori>
auto cambiaCopia(QPointer<QWidget> popup, Valori *copia, std::function<void()> ridisegna) {
    // Two steps: the outer lambda takes the change of one field, the inner one is the callback
    // that later receives the value. Choosing a state, for instance, sets only that field, and the
    // redraw then shows it with the other choices intact. `copia` lies in the popup, hence the
    // check before it is used.
    return [popup, copia, ridisegna](auto fn) {
        return [popup, copia, ridisegna, fn](auto v) {
            if (!popup)
                return;
            fn(*copia, v);
            ridisegna();
        };
    };
}

// "APPLICA": hands the popup's copy back and closes the popup.
template <typename Valori>
QWidget *bottoneApplica(QPointer<QWidget> popup, const Valori *copia,
                        std::function<void(const Valori &)> applica) {
    // The copy is read at the click, not when the button is made, so it holds the latest choices.
    // It belongs to the popup and is therefore handed over before the popup closes.
    auto *b = new BottoneRossoPopup(QStringLiteral("APPLICA"), false, [popup, copia, applica] {
        if (!popup)
            return;
        if (applica)
            applica(*copia);
        chiudiPopup(popup);
    });
    b->setObjectName(QStringLiteral("popup_applica"));
    if (popup)
        b->principaleDi(popup);
    return b;
}

// The filter popups' body: the sections scrolling, "AZZERA" (hands back
// `vuoti` of the copy: the filters emptied, what lives elsewhere kept) and "APPLICA".
template <typename Valori>
void mostraFiltri(QWidget *posto, QWidget *sezioni, QPointer<QWidget> popup, const Valori *copia,
                  std::function<void(const Valori &)> applica, Valori (*vuoti)(const Valori &)) {
    // `vuoti` is a plain function pointer: the callers pass lambdas without captures and must name
    // Valori explicitly, since a lambda does not let the compiler deduce it.
    auto *azzera = new BottoneAzzeraPopup([popup, copia, applica, vuoti] {
        if (!popup)
            return;
        // The emptied filters are a separate value; the popup's own copy is not changed.
        const Valori azzerati = vuoti(*copia);
        if (applica)
            applica(azzerati);
        chiudiPopup(popup);
    });
    azzera->setObjectName(QStringLiteral("popup_azzera"));
    QWidget *conferma = bottoneApplica(popup, copia, applica);
    // Only the sections go into the scrolling part, so both buttons stay in reach however long the
    // category list is.
    sostituisci(posto, {scorrimentoPopup(sezioni, 380), azzera, conferma});
}

// The company categories as a tick list.
QWidget *listaCategorie(const QList<DocCategorieRecord> &elenco, const QSet<QString> &scelte,
                        std::function<void(const QString &, bool)> onCambia,
                        QWidget *parent = nullptr) {
    // Two parallel lists: the label is what the user reads, the category code is what `scelte` and
    // the callback work with. Both must be filled in the same order.
    QStringList etichette;
    QStringList valori;
    for (const DocCategorieRecord &c : elenco) {
        etichette << c.label();
        valori << c.categoria();
    }
    return new ListaSelezionePopup(etichette, valori, scelte,
                                   QStringLiteral("Nessuna categoria aziendale configurata"),
                                   std::move(onCambia), parent);
}

// A vertical column without margins, so nested columns are not indented. `layout` receives the
// layout to fill and must not be null; `parent` may be, as when the popups build their sections.
QWidget *colonna(QWidget *parent, int spazio, QVBoxLayout **layout) {
    auto *w = new QWidget(parent);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spazio);
    *layout = l;
    return w;
}

// The "detentore" / "mancante" switch.
QWidget *interruttoreModalita(ModalitaFiltroDoc modalita,
                              const std::function<void(ModalitaFiltroDoc)> &onModalita,
                              QWidget *parent) {
    auto *box = new RiquadroPopup(Qt::white, Qt::black, 1.5, 12, parent);
    box->setFixedHeight(40);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    // Builds one half of the switch. The captures by reference are fine for the helper itself, as
    // it is only called within this function.
    const auto meta = [&](ModalitaFiltroDoc m, const QString &testo, QColor colore,
                          QColor coloreTesto) {
        // Only the half of the current mode gets its colour; the other is white with black text.
        const bool scelta = m == modalita;
        auto *h =
            new RiquadroPopup(scelta ? colore : QColor(Qt::white), Qt::transparent, 0, 11, box);
        h->setObjectName(QStringLiteral("modalita_") + testo);
        auto *hl = new QHBoxLayout(h);
        hl->setContentsMargins(4, 0, 4, 0);
        auto *t = new QLabel(testo, h);
        t->setTextFormat(Qt::PlainText);
        t->setAlignment(Qt::AlignCenter);
        // The label covers the half, so it must let the mouse through for the click to reach the
        // half's action.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        t->setStyleSheet(
            QStringLiteral("color: %1;").arg((scelta ? coloreTesto : QColor(Qt::black)).name()));
        hl->addWidget(t);
        // This action runs after the function has returned, so it copies the callback and the mode
        // instead of referring to them.
        h->setAzione([onModalita, m] {
            if (onModalita)
                onModalita(m);
        });
        return h;
    };
    // Both halves have stretch 1 and so share equally the width the 2 pixel divider leaves.
    l->addWidget(meta(ModalitaFiltroDoc::detentore, QStringLiteral("detentore"), kVerde, Qt::black),
                 1);
    auto *divisore = new QWidget(box);
    divisore->setFixedWidth(2);
    divisore->setStyleSheet(QStringLiteral("background: black;"));
    l->addWidget(divisore);
    l->addWidget(meta(ModalitaFiltroDoc::mancante, QStringLiteral("mancante"), kRosso, Qt::white),
                 1);
    return box;
}

} // namespace

// --- Employees ----------------------------------------------------------------

QWidget *SezioniFiltraDipendenti(const ParametriFiltriDipendenti &p, QWidget *parent) {
    QVBoxLayout *l = nullptr;
    QWidget *box = colonna(parent, 10, &l);
    box->setObjectName(QStringLiteral("sezioni_filtra_dipendenti"));
    const QList<OrdinamentoDip> ordini{OrdinamentoDip::cognomeAZ, OrdinamentoDip::cognomeZA,
                                       OrdinamentoDip::scadenza,  OrdinamentoDip::stato,
                                       OrdinamentoDip::numeroDoc, OrdinamentoDip::numeroId};
    l->addWidget(scelta<OrdinamentoDip>(QStringLiteral("ordina"), QStringLiteral("ordina"), ordini,
                                        etichettaOrdinamentoDip, p.valori.ordinamento,
                                        p.onOrdinamento, box));
    // The empty value comes first and stands for no filter on the state.
    const QList<std::optional<FiltroStato>> stati{
        std::nullopt,          FiltroStato::critico,      FiltroStato::inScadenza,
        FiltroStato::inRegola, FiltroStato::daCompletare, FiltroStato::senzaDocumenti};
    l->addWidget(
        scelta<std::optional<FiltroStato>>(QStringLiteral("stato"), QStringLiteral("stato"), stati,
                                           etichettaFiltroStato, p.valori.stato, p.onStato, box));
    // The role section needs both roles to offer and a callback. PopupFiltraDipendenti sets
    // neither, so it appears only for a caller that fills them in.
    if (!p.incarichi.isEmpty() && p.onIncarico) {
        QList<std::optional<QString>> incarichi{std::nullopt};
        for (const QString &i : p.incarichi)
            incarichi << i;
        QWidget *s = scelta<std::optional<QString>>(
            QStringLiteral("incarico"), QStringLiteral("incarico"), incarichi,
            [](const std::optional<QString> &i) {
                // Roles are labelled like sub-categories: one without an absence label, such as
                // "capo_cantiere", reads "CAPO CANTIERE".
                return i ? etichettaTipo(*i, {}) : QStringLiteral("Tutti");
            },
            p.valori.incarico, p.onIncarico, box);
        s->setObjectName(QStringLiteral("filtro_incarico"));
        l->addWidget(s);
    }

    QVBoxLayout *tl = nullptr;
    QWidget *tipo = colonna(box, 6, &tl);
    tl->addWidget(new TitoloSezionePopup(QStringLiteral("tipo di documento"), tipo));
    tl->addWidget(interruttoreModalita(p.valori.modalita, p.onModalita, tipo));
    // Only this part waits for the categories; the sections above can be used meanwhile.
    if (!p.categorie.elenco) {
        tl->addWidget(attesaCategorie(p.categorie, tipo), 0, Qt::AlignHCenter);
    } else {
        const auto tema = TesselFlowTheme::of(box);
        for (const DocCategorieRecord &c : *p.categorie.elenco) {
            const bool scelta = p.valori.categoria && *p.valori.categoria == c.categoria();
            auto *voce = new RiquadroPopup(scelta ? kGialloScelta : QColor(Qt::white), Qt::black,
                                           1.5, 12, tipo);
            voce->setObjectName(QStringLiteral("categoria_") + c.categoria());
            auto *vl = new QHBoxLayout(voce);
            vl->setContentsMargins(10, 8, 10, 8);
            vl->addWidget(new TestoRidotto(
                c.label(),
                tema->bodyMedium().override({.fontSize = 15, .fontWeight = 700}).toFont(),
                Qt::black, 1, Qt::AlignLeft | Qt::AlignVCenter, voce));
            // `p` is a reference that may be gone by the time of the click, so the callback is
            // copied out of it.
            const auto onCategoria = p.onCategoria;
            // Clicking the chosen category again clears it. The next value is fixed while drawing,
            // which holds because each change in the popup draws the rows anew.
            const std::optional<QString> nuova =
                scelta ? std::nullopt : std::optional<QString>(c.categoria());
            voce->setAzione([onCategoria, nuova] {
                if (onCategoria)
                    onCategoria(nuova);
            });
            tl->addWidget(voce);
        }
    }
    l->addWidget(tipo);
    return box;
}

PopupFiltraDipendenti::PopupFiltraDipendenti(const FiltriDipendenti &valori,
                                             std::function<void(const FiltriDipendenti &)> applica,
                                             QWidget *parent)
    : CornicePopup({nuovoPosto()}, 320, false, parent)
    , m_copia(valori)
    , m_applica(std::move(applica)) {
    // The slot must be known before the first draw. That draw shows the wait for the categories,
    // since their read starts only afterwards.
    m_posto = postoDelPopup(this, QStringLiteral("popup_filtra_dipendenti"));
    ridisegna();
    // Dropping the task does not stop the read: the coroutine runs on by itself and redraws when
    // it ends.
    static_cast<void>(carica());
}

// Not a coroutine itself, it passes on the task of caricaCategorie. The redraw uses `self`
// unchecked because caricaCategorie tests the same popup just before calling it, with no wait in
// between.
QCoro::Task<void> PopupFiltraDipendenti::carica() {
    QPointer<PopupFiltraDipendenti> self(this);
    return caricaCategorie(this, &m_categorie, categoriePersonali, [self] { self->ridisegna(); });
}

// Rebuilds the whole content from the copy and the categories, at the start, after each choice and
// when the read ends. State that must survive a redraw therefore belongs in the members, not in
// the widgets.
void PopupFiltraDipendenti::ridisegna() {
    QPointer<PopupFiltraDipendenti> self(this);
    const auto cambia = cambiaCopia(this, &m_copia, [self] { self->ridisegna(); });
    ParametriFiltriDipendenti p;
    p.categorie = m_categorie;
    p.valori = m_copia;
    // Each setter names the one field it changes; cambiaCopia adds the check on the popup and the
    // redraw.
    p.onCategoria = cambia([](FiltriDipendenti &f, std::optional<QString> v) { f.categoria = v; });
    p.onModalita = cambia([](FiltriDipendenti &f, ModalitaFiltroDoc v) { f.modalita = v; });
    p.onStato = cambia([](FiltriDipendenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDipendenti &f, OrdinamentoDip v) { f.ordinamento = v; });
    QWidget *sezioni = SezioniFiltraDipendenti(p);
    // The role and the search are not filters of this popup: emptying keeps them.
    const auto vuoti = [](const FiltriDipendenti &copia) {
        // Starts from default filters, so the sort order goes back to its default along with the
        // rest. A new field is emptied too unless it is copied here.
        FiltriDipendenti v;
        v.incarico = copia.incarico;
        v.ricerca = copia.ricerca;
        return v;
    };
    mostraFiltri<FiltriDipendenti>(m_posto, sezioni, this, &m_copia, m_applica, vuoti);
}

// --- Documents ----------------------------------------------------------------

namespace {

// Opens the date picker and reports the chosen day. The context is a guarded pointer because its
// window can close while the picker is open.
QCoro::Task<void> scegliData(QPointer<QWidget> context, DataFacoltativa attuale,
                             std::function<void(DataFacoltativa)> onData) {
    if (!context)
        co_return;
    // The picker opens on the date already set, or on today if there is none.
    const QDate iniziale = attuale ? giornoArchivio(*attuale) : core::clock().today();
    const std::optional<QDate> scelto =
        co_await ui::showDatePicker(context, iniziale, QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Leaving the picker without a choice keeps the old date. A missing date is never reported, so
    // a single bound can be changed here but not removed; "AZZERA" empties both.
    if (!context || !scelto || !onData)
        co_return;
    // The day is stored as midnight in Rome, whatever time zone the machine is set to.
    onData(QDateTime(*scelto, QTime(0, 0), core::romeTimeZone()));
}

// One bound of the date range: the name, its day or "—", and a calendar icon, the whole row being
// clickable.
QWidget *rigaData(const QString &etichetta, const DataFacoltativa &data,
                  std::function<void(DataFacoltativa)> onData, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *riga = new RiquadroPopup(Qt::white, Qt::black, 1.5, 12, parent);
    riga->setObjectName(QStringLiteral("filtro_") + etichetta);
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(10, 8, 10, 8);
    l->setSpacing(8);
    auto *nome = new QLabel(etichetta, riga);
    nome->setTextFormat(Qt::PlainText);
    nome->setFont(tema->bodyMedium().override({.fontSize = 13}).toFont());
    l->addWidget(nome);
    auto *valore =
        new QLabel(data ? testoGiorno(giornoArchivio(*data)) : QStringLiteral("—"), riga);
    valore->setTextFormat(Qt::PlainText);
    valore->setObjectName(QStringLiteral("valore_") + etichetta);
    valore->setFont(tema->bodyMedium().toFont());
    l->addWidget(valore, 1);
    l->addWidget(iconaWidget(FFIcon{QStringLiteral("calendar_today"), 18, Qt::black}, riga));
    // Must stay after the last child is added: a widget created later would keep the clicks that
    // fall on it instead of leaving them to the row.
    for (QWidget *w : riga->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    riga->setAzione([riga, data, onData] {
        // The window is asked for at the click, because the row is built before its section is
        // placed in the popup. Holding the window rather than the row also lets the choice survive
        // a redraw that replaces the row.
        static_cast<void>(scegliData(QPointer<QWidget>(riga->window()), data, onData));
    });
    return riga;
}

} // namespace

QWidget *SezioniFiltraDocumenti(const ParametriFiltriDocumenti &p, QWidget *parent) {
    QVBoxLayout *l = nullptr;
    QWidget *box = colonna(parent, 10, &l);
    box->setObjectName(QStringLiteral("sezioni_filtra_documenti"));
    const QList<OrdinamentoDoc> ordini{OrdinamentoDoc::dataRecente, OrdinamentoDoc::scadenza,
                                       OrdinamentoDoc::titolo, OrdinamentoDoc::dipendente};
    l->addWidget(scelta<OrdinamentoDoc>(QStringLiteral("ordina"), QStringLiteral("ordina_doc"),
                                        ordini, etichettaOrdinamentoDoc, p.valori.ordinamento,
                                        p.onOrdinamento, box));
    // A shorter list than for employees: "daCompletare" and "senzaDocumenti" are not offered for
    // documents.
    const QList<std::optional<FiltroStato>> stati{std::nullopt, FiltroStato::critico,
                                                  FiltroStato::inScadenza, FiltroStato::inRegola};
    l->addWidget(scelta<std::optional<FiltroStato>>(
        QStringLiteral("stato"), QStringLiteral("stato_doc"), stati, etichettaFiltroStato,
        p.valori.stato, p.onStato, box));
    QVBoxLayout *al = nullptr;
    QWidget *arco = colonna(box, 6, &al);
    al->addWidget(
        new TitoloSezionePopup(QStringLiteral("arco temporale (data di emissione)"), arco));
    // The two bounds are set independently, and either may be missing.
    al->addWidget(rigaData(QStringLiteral("dal"), p.valori.dal, p.onDal, arco));
    al->addWidget(rigaData(QStringLiteral("al"), p.valori.al, p.onAl, arco));
    l->addWidget(arco);
    return box;
}

// Nothing is read here: these sections need no categories, so the first draw is already complete.
PopupFiltraDocumenti::PopupFiltraDocumenti(const FiltriDocumenti &valori,
                                           std::function<void(const FiltriDocumenti &)> applica,
                                           QWidget *parent)
    : CornicePopup({nuovoPosto()}, 320, false, parent)
    , m_copia(valori)
    , m_applica(std::move(applica)) {
    m_posto = postoDelPopup(this, QStringLiteral("popup_filtra_documenti"));
    ridisegna();
}

// Same cycle as in the employee popup: a setter changes m_copia, then everything is built again
// from it.
void PopupFiltraDocumenti::ridisegna() {
    QPointer<PopupFiltraDocumenti> self(this);
    const auto cambia = cambiaCopia(this, &m_copia, [self] { self->ridisegna(); });
    ParametriFiltriDocumenti p;
    p.valori = m_copia;
    p.onDal = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.dal = v; });
    p.onAl = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.al = v; });
    p.onStato = cambia([](FiltriDocumenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDocumenti &f, OrdinamentoDoc v) { f.ordinamento = v; });
    QWidget *sezioni = SezioniFiltraDocumenti(p);
    // The labels have their own popup: emptying keeps them.
    const auto vuoti = [](const FiltriDocumenti &copia) {
        // As with the employees, the sort order also returns to its default.
        FiltriDocumenti v;
        v.etichette = copia.etichette;
        return v;
    };
    mostraFiltri<FiltriDocumenti>(m_posto, sezioni, this, &m_copia, m_applica, vuoti);
}

// --- Labels -------------------------------------------------------------------

QWidget *SezioneEtichettaDocumenti(const CategorieFiltro &categorie, const QSet<QString> &scelte,
                                   std::function<void(const QString &, bool)> onCambia,
                                   QWidget *parent) {
    QVBoxLayout *l = nullptr;
    QWidget *box = colonna(parent, 6, &l);
    box->setObjectName(QStringLiteral("sezione_etichetta"));
    l->addWidget(new TitoloSezionePopup(QStringLiteral("etichetta documento"), box));
    // Without the list the section ends with the wait or the error, and `onCambia` is not used.
    if (!categorie.elenco) {
        l->addWidget(attesaCategorie(categorie, box), 0, Qt::AlignHCenter);
        return box;
    }
    l->addWidget(listaCategorie(*categorie.elenco, scelte, std::move(onCambia), box));
    return box;
}

// The selection is copied into m_sel, so ticks stay within the popup until "APPLICA". As in the
// employee popup, the slot comes first, then a draw with the wait, then the read.
PopupFiltroEtichetta::PopupFiltroEtichetta(const QSet<QString> &scelte,
                                           std::function<void(const QSet<QString> &)> applica,
                                           QWidget *parent)
    : CornicePopup({nuovoPosto()}, 320, false, parent)
    , m_sel(scelte)
    , m_applica(std::move(applica)) {
    m_posto = postoDelPopup(this, QStringLiteral("popup_filtro_etichetta"));
    ridisegna();
    static_cast<void>(carica());
}

// Reads the company categories, where the employee popup reads the personal ones.
QCoro::Task<void> PopupFiltroEtichetta::carica() {
    QPointer<PopupFiltroEtichetta> self(this);
    return caricaCategorie(this, &m_categorie, categorieAziendali, [self] { self->ridisegna(); });
}

void PopupFiltroEtichetta::ridisegna() {
    QPointer<PopupFiltroEtichetta> self(this);
    // The parts are made without a parent and handed to the slot together at the end, in the order
    // they are added.
    QList<QWidget *> parti;
    parti << new IstruzionePopup(
        QStringLiteral("seleziona le etichette (nessuna = tutti i documenti)"));
    if (!m_categorie.elenco) {
        parti << attesaCategorie(m_categorie, nullptr);
    } else {
        parti << listaCategorie(*m_categorie.elenco, m_sel,
                                [self](const QString &codice, bool scelta) {
                                    // The callback may be called when the popup is already gone,
                                    // and m_sel would be gone with it.
                                    if (!self)
                                        return;
                                    if (scelta)
                                        self->m_sel.insert(codice);
                                    else
                                        self->m_sel.remove(codice);
                                    // The list is rebuilt from m_sel, which keeps the ticks shown
                                    // equal to the selection that will be handed over.
                                    self->ridisegna();
                                });
    }
    // There is no "AZZERA" here: removing every tick and applying hands over an empty set, which
    // passaFiltroEtichetta treats as no filter. The button holds a pointer to m_sel and so reads
    // it at the click.
    parti << bottoneApplica(this, &m_sel, m_applica);
    sostituisci(m_posto, parti);
}

} // namespace orv
