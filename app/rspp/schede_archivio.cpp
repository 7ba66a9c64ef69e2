// The two tabs of the archive page: employees and company documents.

#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/stato_query.h"
#include "rspp/azioni_archivio.h"
#include "rspp/categorie_documenti.h"
#include "rspp/dip_doc_personali_popup.h"
#include "rspp/rspp_home2_widget.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>

namespace orv {

namespace {

const QColor kRossoAvviso(0xE9, 0x4B, 0x3C);
// The employees' states worked out in one turn beyond those on screen: the
// first listing of thousands of people is spread over several turns.
constexpr int kStatiPerTurno = 300;

// Builds the labels for the list messages and for the notice on the 30-company limit. The plain
// text format makes angle brackets in the text show as typed instead of being read as markup.
QLabel *testoCentrato(const QString &testo, const QString &nome, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A long list of the page: rows only near the view, kept by key.
ui::LongListView *listaLungaArchivio(const QString &nome, ModelloRigheArchivio *modello,
                                     QWidget *parent) {
    // The view starts hidden because it is created before any page layout exists: listaDipendenti
    // and listaDocumenti later move it into their box and show it.
    auto *v = new ui::LongListView(parent);
    v->setObjectName(nome);
    v->setSpacing(6);
    v->setListMargins(QMargins(0, 0, 4, 0));
    v->setEstimatedRowHeight(56);
    v->setAutoFillBackground(false);
    v->viewport()->setAutoFillBackground(false);
    v->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    v->setModel(modello);
    v->hide();
    return v;
}

// Opens a popup over the page and waits until it closes.
QCoro::Task<void> apriPopup(QPointer<QWidget> pagina, QWidget *popup) {
    // The popup has no parent to free it when the page is already gone, so it is deleted here
    // before giving up.
    if (!pagina) {
        delete popup;
        co_return;
    }
    QCoro::Task<QVariant> attesa = mostraPopupRspp(pagina, popup);
    co_await attesa;
}

} // namespace

// Both lists put this notice above their rows when the loaded data carries the oltre30 flag.
QWidget *RsppHome2Widget::testoOltre30(QWidget *parent) {
    auto *l = testoCentrato(QStringLiteral("Ambito oltre 30 aziende: mostro solo le prime 30"),
                            QStringLiteral("oltre_30"), parent);
    QFont f = l->font();
    f.setPointSizeF(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(kRossoAvviso.name()));
    return l;
}

// Turns the reading state into what the filter column needs. A delivered reading gives the list, a
// failed one sets fallite, and one still pending leaves the list empty with fallite false, so the
// three cases stay distinct.
CategorieFiltro RsppHome2Widget::categoriePersonali() const {
    CategorieFiltro c;
    const DatiPaginaArchivio &d = m_dati->dati();
    if (d.statoCategorie == StatoLettura::consegnata)
        c.elenco = m_dati->config().categoriePersonali;
    c.fallite = d.statoCategorie == StatoLettura::fallita;
    return c;
}

// --- Employees --------------------------------------------------------------------

void RsppHome2Widget::creaListe() {
    // The row factories below are kept by the views, so they hold a guarded pointer and return no
    // widget once the page has been destroyed.
    QPointer<RsppHome2Widget> self(this);
    // Makes one factory per model. The factory reads the row from its model at the moment a widget
    // is asked for, so a row scrolled into view later is built from the model's content at that
    // time, not from a copy taken here.
    const auto fabbrica = [self](ModelloRigheArchivio *modello) {
        return [self, modello](const QModelIndex &i, QWidget *parent) -> QWidget * {
            if (!self)
                return nullptr;
            return self->rigaArchivio(modello->value(i.row()), parent);
        };
    };
    m_righeDipendenti = new ModelloRigheArchivio(this);
    m_vistaDipendenti = listaLungaArchivio(QStringLiteral("scorri_lista"), m_righeDipendenti, this);
    m_vistaDipendenti->setRowFactory(fabbrica(m_righeDipendenti));
    m_righeDocumenti = new ModelloRigheArchivio(this);
    m_vistaDocumenti =
        listaLungaArchivio(QStringLiteral("scorri_documenti"), m_righeDocumenti, this);
    m_vistaDocumenti->setRowFactory(fabbrica(m_righeDocumenti));
}

// Builds the widget for one row of either list, since both factories from creaListe end here. The
// row type selects the branch, and an employee row without its record or its user gives a null
// pointer instead of a widget.
QWidget *RsppHome2Widget::rigaArchivio(const RigaListaArchivio &r, QWidget *parent) {
    QPointer<RsppHome2Widget> self(this);
    switch (r.tipo) {
    case RigaListaArchivio::Tipo::dipendente: {
        if (!r.dipendente || !r.dipendente->utente)
            return nullptr;
        // Works on a copy: a provisional state is completed for this widget, while the row stored
        // in the model stays as the listing left it.
        RigaDipendenteVista v = *r.dipendente;
        // On screen before its state was worked out: now.
        if (v.provvisoria)
            completaRigaDipendente(v, m_memoriaDipendenti.statoIn(*v.utente, m_dati->dati(),
                                                                  m_dati->config().requisiti));
        DatiRigaDipendente dr;
        dr.nome = v.nome;
        dr.pill1 = v.pill1;
        dr.pill2 = v.pill2;
        dr.sfondo = v.sfondo;
        dr.colorePill2 = v.colorePill2;
        dr.vista = vistaDipendente(*v.utente, v.documentoScelto);
        // Without this the add action stays empty. The flag was decided in riempiDipendenti, and
        // aggiungiA checks the same conditions again because the widget may be built well after
        // the listing.
        if (r.conAggiungi)
            dr.aggiungi = aggiungiA(*v.utente);
        auto *w = new RsppDipendenteRowWidget(dr, parent);
        w->setChiave(r.chiave);
        return w;
    }
    case RigaListaArchivio::Tipo::documento: {
        // Stays an empty action when the row has no record behind it or no detail action is
        // registered.
        AsyncAction vedi;
        if (r.documento.documento && azioniArchivio().dettaglioDocumento) {
            // The record is copied into the action, which can run long after the row value it came
            // from has gone.
            const DocumentiRecord documento = *r.documento.documento;
            vedi = [self, documento]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                // The action is looked up at the tap and copied into a local of the coroutine, so
                // the callable exists for the whole wait. No holder name is passed for a company
                // document, unlike in vistaDipendente.
                auto dettaglio = azioniArchivio().dettaglioDocumento;
                QCoro::Task<void> attesa = dettaglio(self, documento, std::nullopt);
                co_await attesa;
            };
        }
        auto *w = new RsppDocRowWidget(r.documento.titolo, r.documento.pill1, r.documento.pill2,
                                       vedi, r.documento.sfondo, std::nullopt, parent);
        w->setChiave(r.chiave);
        // An expected row names a document that is not there: its eye does nothing.
        return w;
    }
    case RigaListaArchivio::Tipo::cartella: {
        // The key tells which folder this is: cartella_non_operativi belongs to the employees, and
        // any other key is treated as the company archive. A new folder with its own key would
        // therefore toggle the company archive unless this test is extended.
        const bool dipendenti = r.chiave == QLatin1String("cartella_non_operativi");
        auto *c = new RigaCartellaArchivio(
            r.numero, r.aperta,
            [self, dipendenti] {
                if (!self)
                    return;
                // Opening or closing a folder flips its flag directly in the model and refills
                // just the list it belongs to, without going through cambiaModello as the filters
                // do.
                if (dipendenti) {
                    self->m_modello->nonOperativiAperti = !self->m_modello->nonOperativiAperti;
                    self->riempiDipendenti();
                } else {
                    self->m_modello->archivioAziendaleAperto =
                        !self->m_modello->archivioAziendaleAperto;
                    self->riempiDocumenti();
                }
            },
            r.etichetta, parent);
        c->setObjectName(r.chiave);
        return c;
    }
    // The row key becomes the object name of the label, so the messages of both lists are named
    // lista_vuota.
    case RigaListaArchivio::Tipo::testo:
        return testoCentrato(r.testo, r.chiave, parent);
    case RigaListaArchivio::Tipo::errore:
        return new ErroreLettura(parent);
    }
    return nullptr;
}

// Builds a new box around widgets that outlast a single layout: the search field and the long view
// are members moved into it, so the text being typed and the rows already built are not created
// afresh.
QWidget *RsppHome2Widget::listaDipendenti(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lista_dipendenti"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_campoRicerca->setParent(box);
    l->addWidget(m_campoRicerca);
    // Changing a widget's parent hides it in Qt, so both the field and the view need an explicit
    // show after setParent.
    m_campoRicerca->show();
    if (m_dati->dati().oltre30)
        l->addWidget(testoOltre30(box));
    m_vistaDipendenti->setParent(box);
    l->addWidget(m_vistaDipendenti, 1);
    m_vistaDipendenti->show();
    // Filling comes last because riempiDipendenti measures the viewport, and mostraDipendenti
    // behaves differently according to whether the view is visible.
    riempiDipendenti();
    return box;
}

// Recomputes all the rows of the employees' tab and hands them to mostraDipendenti. The cases are
// tried in order: failed reading, data still awaited, then the real listing with its folder or an
// empty message.
void RsppHome2Widget::riempiDipendenti() {
    QList<RigaListaArchivio> righe;
    // Moves the rows out, so each path calls it once and as its last step; righe must not be used
    // after it.
    const auto aggiorna = [&] { mostraDipendenti(std::move(righe)); };
    const DatiPaginaArchivio &d = m_dati->dati();
    // Employees' states depend on both readings, so a failure of either one replaces the whole
    // list with a single error row.
    if (d.statoUtenti == StatoLettura::fallita || d.statoDocumenti == StatoLettura::fallita) {
        RigaListaArchivio e;
        e.tipo = RigaListaArchivio::Tipo::errore;
        e.chiave = QStringLiteral("errore_lettura");
        righe << e;
        aggiorna();
        return;
    }
    // No verdict drawn from no data: the people wait for their documents.
    if (contiInAttesa(d)) {
        // The row type is not set for messages, here or below, so they rely on the default type of
        // RigaListaArchivio being the text one.
        RigaListaArchivio t;
        t.chiave = QStringLiteral("lista_vuota");
        t.testo = QStringLiteral("Carico…");
        righe << t;
        aggiorna();
        return;
    }
    const FiltriDipendenti filtri = m_modello->filtriConRicerca();
    RinvioStati rinvio;
    // The number of leading rows to work out at once follows the view height, with a floor of 40.
    // A viewport 900 high gives 30 and is raised to 40, while one 1500 high gives 50.
    rinvio.primi = std::max(40, m_vistaDipendenti->viewport()->height() / 30);
    // Rows that already have a widget are listed by object name, so that they can be told apart
    // from the ones that may wait, even when the user has scrolled far from the top.
    for (QWidget *w : m_vistaDipendenti->rowWidgets())
        rinvio.inVista.insert(w->objectName());
    rinvio.calcolabili = kStatiPerTurno;
    ListaDipendentiVista vista = vistaDipendenti(filtri, &rinvio);
    // The listing goes on screen now with some states still provisional; completaStati queues the
    // rest for later turns and fills the list again at the end.
    if (vista.incompleta)
        completaStati();
    const bool conAggiungi = !d.soloDatore && azioniArchivio().aggiungiDocumentoA;
    // Room for all the people plus the folder row and the message row, which avoids moving the
    // rows again while the list grows.
    righe.reserve(vista.righe.size() + vista.nonOperativi.size() + 2);
    // The rows are moved in: each carries a whole record, thousands of them.
    const auto riga = [&](RigaDipendenteVista &v) {
        RigaListaArchivio r;
        r.tipo = RigaListaArchivio::Tipo::dipendente;
        r.chiave = v.chiave;
        r.dipendente = std::move(v);
        r.conAggiungi = conAggiungi;
        righe << std::move(r);
    };
    for (RigaDipendenteVista &v : vista.righe)
        riga(v);
    // The folder row appears when the listing asks for it and there is somebody to put in it, so
    // it never shows a count of zero.
    const bool cartella = vista.cartellaNonOperativi && !vista.nonOperativi.isEmpty();
    if (cartella) {
        RigaListaArchivio c;
        c.tipo = RigaListaArchivio::Tipo::cartella;
        c.chiave = QStringLiteral("cartella_non_operativi");
        c.numero = int(vista.nonOperativi.size());
        c.aperta = m_modello->nonOperativiAperti;
        c.etichetta = etichettaCartellaNonOperativi(c.numero);
        righe << c;
        // A closed folder contributes just its own row with the count; its people enter the model
        // when it is opened and the list is filled again.
        if (m_modello->nonOperativiAperti) {
            for (RigaDipendenteVista &v : vista.nonOperativi)
                riga(v);
        }
    }
    // A folder alone is enough to suppress the message, even when it is closed and no person is
    // visible.
    if (vista.righe.isEmpty() && !cartella) {
        RigaListaArchivio t;
        t.chiave = QStringLiteral("lista_vuota");
        // The message separates data still on its way, a scope with nobody in it and a filter
        // without matches. A search made of spaces counts as no search, because it is trimmed
        // first.
        if (d.statoUtenti == StatoLettura::inAttesa)
            t.testo = QStringLiteral("Carico…");
        else if (!filtri.categoria && !filtri.stato && filtri.ricerca.trimmed().isEmpty())
            t.testo = QStringLiteral("Nessun dipendente nell'ambito");
        else
            t.testo = QStringLiteral("Nessun dipendente corrisponde al filtro");
        righe << t;
    }
    aggiorna();
}

// Puts a listing into the model, at once or after a pause. The pause applies when people are about
// to replace an empty list or a lone message in a visible view; passing subito skips it.
void RsppHome2Widget::mostraDipendenti(QList<RigaListaArchivio> righe, bool subito) {
    const auto diPersona = [](const RigaListaArchivio &r) {
        return r.tipo == RigaListaArchivio::Tipo::dipendente;
    };
    const ModelloRigheArchivio &modello = *m_righeDipendenti;
    // True when the model holds no rows or a single text or error row. With “Carico…” alone on
    // screen and 500 people arriving, the new rows are set aside; with two people already listed,
    // the update goes straight in.
    const bool soloTesto =
        modello.rowCount() == 0 ||
        (modello.rowCount() == 1 && (modello.value(0).tipo == RigaListaArchivio::Tipo::testo ||
                                     modello.value(0).tipo == RigaListaArchivio::Tipo::errore));
    if (!subito && soloTesto && m_vistaDipendenti->isVisible() &&
        std::any_of(righe.cbegin(), righe.cend(), diPersona)) {
        // The rows wait in m_righeInArrivo instead of being applied here, so the current message
        // stays on screen for the moment.
        m_righeInArrivo = std::move(righe);
        dopoUnaPausa();
        return;
    }
    // A later listing supersedes the one waiting.
    m_righeInArrivo.reset();
    aggiornaRigheArchivio(*m_righeDipendenti, righe);
    // The layout is forced only for a visible view.
    if (m_vistaDipendenti->isVisible())
        m_vistaDipendenti->layoutNow();
}

// Passes the page's data, configuration and memory of states to the free listing function. The
// orv:: qualifier is required, because the member listaDipendenti, which builds a widget, would
// otherwise hide that function.
ListaDipendentiVista RsppHome2Widget::vistaDipendenti(const FiltriDipendenti &filtri,
                                                      const RinvioStati *rinvio) {
    const ConfigArchivio &config = m_dati->config();
    return orv::listaDipendenti(m_dati->dati(), config.requisiti, filtri, &m_memoriaDipendenti,
                                rinvio);
}

void RsppHome2Widget::completaStati() {
    // One turn at most is queued. Several refills in a row can each ask for completion, and the
    // flag keeps them from starting parallel chains of timers.
    if (m_statiInCoda)
        return;
    m_statiInCoda = true;
    // A zero timer returns to the event loop between turns, so the page can still paint and take
    // input. Giving this as context cancels the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the work, otherwise the completaStati call below would return
        // at once and the chain would stop.
        m_statiInCoda = false;
        // A result above zero queues another turn of at most kStatiPerTurno states; otherwise the
        // list is filled again, so that order and filters use the completed states.
        if (m_memoriaDipendenti.completa(m_dati->dati(), m_dati->config().requisiti,
                                         kStatiPerTurno) > 0)
            completaStati();
        else
            riempiDipendenti();
    });
}

// Chooses what the eye of an employee row opens: the detail of the chosen document when the
// listing picked one, otherwise the popup with the person's documents.
AsyncAction RsppHome2Widget::vistaDipendente(const UsersRecord &utente,
                                             const std::optional<DocumentiRecord> &scelto) {
    QPointer<RsppHome2Widget> self(this);
    if (scelto) {
        // A holder's chosen document opens its own detail, when that exists.
        if (!azioniArchivio().dettaglioDocumento)
            return {};
        // Record and name are captured by value, since the action lives in the row widget and may
        // be used after the arguments are gone. The name is worked out once here, not at each tap.
        const DocumentiRecord documento = *scelto;
        const std::optional<QString> nome = NomeDipendenteRspp(utente).nomeRspp();
        return [self, documento, nome]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto dettaglio = azioniArchivio().dettaglioDocumento;
            QCoro::Task<void> attesa = dettaglio(self, documento, nome);
            co_await attesa;
        };
    }
    return [self, utente]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Read at the tap: a row lives across changes of the configuration.
        const MappaFamiglie famiglie = self->m_dati->config().famiglie;
        auto *popup =
            new DipDocPersonaliPopup(utente, famiglie, LarghezzaMassima::larghezzaVista(self));
        QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
        co_await attesa;
    };
}

// Returns an empty action when the data is marked soloDatore or no add action is registered.
AsyncAction RsppHome2Widget::aggiungiA(const UsersRecord &utente) {
    if (m_dati->dati().soloDatore || !azioniArchivio().aggiungiDocumentoA)
        return {};
    QPointer<RsppHome2Widget> self(this);
    return [self, utente]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto aggiungi = azioniArchivio().aggiungiDocumentoA;
        QCoro::Task<void> attesa = aggiungi(self, utente);
        co_await attesa;
    };
}

QWidget *RsppHome2Widget::colonnaDipendenti(QWidget *parent) {
    QPointer<RsppHome2Widget> self(this);
    // Wraps a small setter into a column callback. The callback checks that the page still exists,
    // then applies the setter to the employees' filters inside cambiaModello, so each filter below
    // states just the field it writes.
    const auto cambia = [self](auto fn) {
        return [self, fn](auto v) {
            if (self)
                self->cambiaModello([&](RsppHome2Model &m) { fn(m.filtriDipendenti, v); });
        };
    };
    ParametriFiltriDipendenti p;
    p.categorie = categoriePersonali();
    p.valori = m_modello->filtriDipendenti;
    p.onCategoria = cambia([](FiltriDipendenti &f, std::optional<QString> v) { f.categoria = v; });
    p.onModalita = cambia([](FiltriDipendenti &f, ModalitaFiltroDoc v) { f.modalita = v; });
    p.onStato = cambia([](FiltriDipendenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDipendenti &f, OrdinamentoDip v) { f.ordinamento = v; });
    // The roles are offered when m_chiaveCornice holds a value; otherwise the parameter keeps its
    // default.
    if (m_chiaveCornice)
        p.incarichi = m_chiaveCornice->incarichi;
    p.onIncarico = cambia([](FiltriDipendenti &f, std::optional<QString> v) { f.incarico = v; });
    auto *colonna = new ColonnaFiltriRspp(
        nullptr, SezioniFiltraDipendenti(p),
        [self] {
            if (self)
                self->cambiaModello([](RsppHome2Model &m) {
                    // The fields are reset one by one rather than by assigning a new filter, so
                    // the search text in the same structure is left alone.
                    m.filtriDipendenti.categoria.reset();
                    m.filtriDipendenti.modalita = ModalitaFiltroDoc::detentore;
                    m.filtriDipendenti.stato.reset();
                    m.filtriDipendenti.incarico.reset();
                    m.filtriDipendenti.ordinamento = OrdinamentoDip::cognomeAZ;
                });
        },
        parent);
    colonna->setObjectName(QStringLiteral("colonna_filtri"));
    return colonna;
}

QWidget *RsppHome2Widget::barraDipendenti(QWidget *parent) {
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("barra_filtri"));
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QPointer<RsppHome2Widget> self(this);
    // The highlight is worked out when the bar is built, so a filter change shows in the chip's
    // colour once the bar is built again.
    const bool evidenzia = m_modello->filtriDipendenti.evidenziaBarra();
    auto *chip = new RsppChip2righeWidget(
        QStringLiteral("FILTRA"), QStringLiteral(" "),
        evidenzia ? kGialloScelta : QColor(Qt::white), 12, false,
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto *popup = new PopupFiltraDipendenti(
                self->m_modello->filtriDipendenti, [self](const FiltriDipendenti &f) {
                    if (self)
                        self->cambiaModello([&](RsppHome2Model &m) {
                            // Copies the four fields this popup edits. The role filter and the
                            // search text are left out, so confirming the popup does not overwrite
                            // them.
                            m.filtriDipendenti.categoria = f.categoria;
                            m.filtriDipendenti.modalita = f.modalita;
                            m.filtriDipendenti.stato = f.stato;
                            m.filtriDipendenti.ordinamento = f.ordinamento;
                        });
                });
            QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
            co_await attesa;
        },
        barra);
    chip->setObjectName(QStringLiteral("filtra_dipendenti"));
    l->addWidget(chip, 1);
    return barra;
}

// --- Company documents -------------------------------------------------------------

QWidget *RsppHome2Widget::listaDocumenti(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lista_documenti"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    if (m_dati->dati().oltre30)
        l->addWidget(testoOltre30(box));
    // The view is a member moved into each new box, and it must be shown again because changing
    // its parent hides it.
    m_vistaDocumenti->setParent(box);
    l->addWidget(m_vistaDocumenti, 1);
    m_vistaDocumenti->show();
    riempiDocumenti();
    return box;
}

// Recomputes the rows of the company documents' tab: expected documents first, then current ones,
// then the archive folder. It needs just the documents' reading, so a failure on the employees'
// side does not empty this list.
void RsppHome2Widget::riempiDocumenti() {
    const DatiPaginaArchivio &d = m_dati->dati();
    QList<RigaListaArchivio> righe;
    // Captures the rows by reference, so it applies whatever has been added by the time it is
    // called.
    const auto aggiorna = [&] {
        aggiornaRigheArchivio(*m_righeDocumenti, righe);
        if (m_vistaDocumenti->isVisible())
            m_vistaDocumenti->layoutNow();
    };
    if (d.statoDocumenti == StatoLettura::fallita) {
        RigaListaArchivio e;
        e.tipo = RigaListaArchivio::Tipo::errore;
        e.chiave = QStringLiteral("errore_lettura");
        righe << e;
        aggiorna();
        return;
    }
    const ListaDocumentiVista vista =
        listaDocumentiAziendali(m_documentiFiltrati, d, m_dati->config().requisiti.profili,
                                m_modello->filtriDocumenti.stato.has_value());
    const auto riga = [&](const RigaDocVista &v) {
        RigaListaArchivio r;
        r.tipo = RigaListaArchivio::Tipo::documento;
        r.chiave = v.chiave;
        r.documento = v;
        righe << r;
    };
    for (const RigaDocVista &v : vista.attesi)
        riga(v);
    for (const RigaDocVista &v : vista.correnti)
        riga(v);
    // With three archived documents and the folder closed, the list gets one folder row with the
    // number 3; opening it adds the three rows after it.
    if (!vista.archiviati.isEmpty()) {
        RigaListaArchivio c;
        c.tipo = RigaListaArchivio::Tipo::cartella;
        c.chiave = QStringLiteral("cartella_archivio_aziendale");
        c.numero = int(vista.archiviati.size());
        c.aperta = m_modello->archivioAziendaleAperto;
        righe << c;
        if (m_modello->archivioAziendaleAperto) {
            for (const RigaDocVista &v : vista.archiviati)
                riga(v);
        }
    }
    // The test is on the filtered documents, not on the rows added above, and an expected document
    // also counts as content.
    if (m_documentiFiltrati.isEmpty() && vista.attesi.isEmpty()) {
        RigaListaArchivio t;
        t.chiave = QStringLiteral("lista_vuota");
        t.testo = d.statoDocumenti == StatoLettura::inAttesa
                      ? QStringLiteral("Carico…")
                      : QStringLiteral("Nessun documento nell'ambito");
        righe << t;
    }
    aggiorna();
}

QCoro::Task<void> RsppHome2Widget::leggiCategorieAziendali() {
    // The page can be closed while the categories are being read, so members are touched after the
    // wait only if this pointer is still set.
    QPointer<RsppHome2Widget> self(this);
    core::Result<QList<DocCategorieRecord>> lette = co_await categorieAziendali();
    if (!self)
        co_return;
    if (lette.ok()) {
        m_categorieAziendali.elenco = lette.value();
    } else {
        qWarning().noquote() << "Archivio: categorie aziendali non lette:" << lette.error().message;
        m_categorieAziendali.fallite = true;
    }
    // Redraws after success and failure alike, so the filter column can show either the labels or
    // the error.
    ridisegna();
}

// Gives a null pointer when adding is not available, and both callers leave the button out in that
// case.
QWidget *RsppHome2Widget::piuDocumenti(QWidget *parent) {
    if (m_dati->dati().soloDatore || !azioniArchivio().piuDocumenti)
        return nullptr;
    return wrapWithModel(m_modello->rsppPlusModel2.get(),
                         [&] { return azioniArchivio().piuDocumenti(parent, m_dati->dati()); });
}

QWidget *RsppHome2Widget::colonnaDocumenti(QWidget *parent) {
    // The flag is raised before the reading starts, because ridisegna at its end may build this
    // column again and would otherwise launch another reading.
    if (!m_categorieAziendaliAvviate) {
        m_categorieAziendaliAvviate = true;
        // The task is dropped on purpose: it runs on without being awaited and reports through
        // m_categorieAziendali and a redraw.
        static_cast<void>(leggiCategorieAziendali());
    }
    QPointer<RsppHome2Widget> self(this);
    const auto cambia = [self](auto fn) {
        return [self, fn](auto v) {
            if (self)
                self->cambiaModello([&](RsppHome2Model &m) { fn(m.filtriDocumenti, v); });
        };
    };
    auto *corpo = new QWidget;
    auto *cl = new QVBoxLayout(corpo);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(10);
    // Each tap sends one label code and its new state, and the set in the model gains or loses
    // that code while the other choices remain.
    cl->addWidget(SezioneEtichettaDocumenti(
        m_categorieAziendali, m_modello->filtriDocumenti.etichette,
        [self](const QString &codice, bool scelta) {
            if (!self)
                return;
            self->cambiaModello([&](RsppHome2Model &m) {
                if (scelta)
                    m.filtriDocumenti.etichette.insert(codice);
                else
                    m.filtriDocumenti.etichette.remove(codice);
            });
        },
        corpo));
    ParametriFiltriDocumenti p;
    p.valori = m_modello->filtriDocumenti;
    p.onDal = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.dal = v; });
    p.onAl = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.al = v; });
    p.onStato = cambia([](FiltriDocumenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDocumenti &f, OrdinamentoDoc v) { f.ordinamento = v; });
    cl->addWidget(SezioniFiltraDocumenti(p, corpo));

    auto *sopra = new QWidget;
    auto *sl = new QHBoxLayout(sopra);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addStretch();
    if (QWidget *piu = piuDocumenti(sopra))
        sl->addWidget(piu);
    auto *colonna = new ColonnaFiltriRspp(
        sopra, corpo,
        [self] {
            // Assigning a fresh filter clears everything, labels included, which differs from the
            // field by field reset of the employees' column.
            if (self)
                self->cambiaModello(
                    [](RsppHome2Model &m) { m.filtriDocumenti = FiltriDocumenti(); });
        },
        parent);
    colonna->setObjectName(QStringLiteral("colonna_filtri"));
    return colonna;
}

QWidget *RsppHome2Widget::barraDocumenti(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("barra_filtri"));
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QPointer<RsppHome2Widget> self(this);
    // This reference serves the colours while the bar is being built. The tap actions capture just
    // the page pointer and read the filters from the model again, so a popup opens with the
    // current choices.
    const FiltriDocumenti &f = m_modello->filtriDocumenti;
    QWidget *etichetta = wrapWithModel(m_modello->rsppChip2righeModel4.get(), [&] {
        return new RsppChip2righeWidget(
            QStringLiteral("ETICHETTA"), QStringLiteral("DOCUMENTO"),
            f.etichette.isEmpty() ? tema->whiteBgV2() : kGialloScelta, 12, false,
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto *popup = new PopupFiltroEtichetta(
                    self->m_modello->filtriDocumenti.etichette, [self](const QSet<QString> &s) {
                        if (self)
                            self->cambiaModello(
                                [&](RsppHome2Model &m) { m.filtriDocumenti.etichette = s; });
                    });
                QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
                co_await attesa;
            },
            barra);
    });
    etichetta->setObjectName(QStringLiteral("filtra_etichetta"));
    l->addWidget(etichetta, 1);
    if (QWidget *piu = piuDocumenti(barra))
        l->addWidget(piu);
    QWidget *filtra = wrapWithModel(m_modello->rsppChip2righeModel5.get(), [&] {
        return new RsppChip2righeWidget(
            QStringLiteral("FILTRA"), QStringLiteral(" "),
            f.evidenziaBarra() ? kGialloScelta : QColor(Qt::white), 12, false,
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto *popup = new PopupFiltraDocumenti(
                    self->m_modello->filtriDocumenti, [self](const FiltriDocumenti &nuovi) {
                        if (self)
                            self->cambiaModello([&](RsppHome2Model &m) {
                                // The popup returns a complete filter, but the labels belong to
                                // the other chip. They are saved, the filter is replaced and they
                                // are put back, so two labels chosen earlier survive a change of
                                // dates.
                                const QSet<QString> etichette = m.filtriDocumenti.etichette;
                                m.filtriDocumenti = nuovi;
                                m.filtriDocumenti.etichette = etichette;
                            });
                    });
                QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
                co_await attesa;
            },
            barra);
    });
    filtra->setObjectName(QStringLiteral("filtra_documenti"));
    l->addWidget(filtra, 1);
    return barra;
}

} // namespace orv
