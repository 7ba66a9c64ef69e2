/*
 * Shows an employee's requests in three tabs, one per stored state, and keeps them current through
 * live queries. PannelloRichieste holds the last delivery, the search and the error flag; whatever
 * changes one of them calls its mostra(), which picks the error, waiting or result view from those
 * fields. For results, the records become view rows, pass the search filter and go to
 * CorpoRichieste, which merges them into one keyed list model per tab. Index 0, 1 or 2 means the
 * same state in the queries, the delivered lists, the tabs and the columns.
 */
#include "time_utenti/richieste/pannello_richieste.h"

#include "componenti_a/componenti/componenti_time/quadri_time/rivalutazione_logic.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/stream_ops.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_utenti/malattia/logica_malattia.h"
#include "time_utenti/richieste/testo_troncato.h"
#include "time_utenti/richieste/time_tutte_le_richieste_widget.h"

#include <QBoxLayout>
#include <QPainter>
#include <QSet>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

namespace orv {

namespace {

// The position ties everything together: the query list, kSchede, kIcone, the tab colours and the
// columns are read with the same index, so a reorder here must be made in all of them. The text is
// also the value the query compares with "statoRichiesta" and the ending of the element names.
const std::array<const char *, 3> kStati{"zero", "positivo", "negativo"};
const std::array<const char *, 3> kSchede{"In Corso", "Approvate", "Negate"};
const std::array<const char *, 3> kIcone{"schedule", "check_circle", "cancel"};

// The width from which a tab's icon stands beside its text.
qreal sogliaAccanto(qreal scalaTesto) {
    // At text scale 1 the limit is 115.33, so a 116 pixel tab puts the icon beside the text and a
    // 115 pixel one stacks them. At scale 2 it rises to 200.66.
    return scalaTesto * 85.33 + 30;
}

// One tab: icon and "name count", side by side when wide enough, else stacked.
class Linguetta : public AreaCliccabile {
public:
    // The index must be 0 to 2, since it reads three-element arrays without a check.
    Linguetta(int indice, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent) {
        const auto tema = TesselFlowTheme::of(this);
        const QColor colori[] = {tema->grayTextLightV2(), tema->success(), tema->error()};
        setFixedHeight(48);
        setObjectName(QStringLiteral("linguetta_") + QLatin1String(kStati[indice]));
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        // The 3 pixels at the bottom keep the content clear of the bar that paintEvent draws there
        // for the chosen tab.
        m_layout->setContentsMargins(2, 0, 2, 3);
        m_layout->setSpacing(4);
        m_icona =
            iconaWidget(FFIcon{QString::fromLatin1(kIcone[indice]), 18, colori[indice]}, this);
        m_testo = testoTroncato(QString(), tema->titleMedium().override({.fontSize = 13}), this);
        // CorpoRichieste::scegliScheda finds the label by this name and uses the result without a
        // null check, so the two strings must stay equal.
        m_testo->setObjectName(QStringLiteral("linguetta_testo"));
        m_testo->setAlignment(Qt::AlignCenter);
        m_layout->addStretch();
        m_layout->addWidget(m_icona, 0, Qt::AlignCenter);
        m_layout->addWidget(m_testo, 0, Qt::AlignCenter);
        m_layout->addStretch();
    }

    // Text and choice are set together, so a caller that changes only one must pass the other
    // again. The update() repaints the tab itself, which draws the bar; the label's palette
    // concerns only the label.
    void imposta(const QString &testo, bool scelta) {
        const auto tema = TesselFlowTheme::of(this);
        m_testo->setText(testo);
        QPalette pal = m_testo->palette();
        pal.setColor(QPalette::WindowText, scelta ? Qt::black : tema->grayTextLightV2());
        m_testo->setPalette(pal);
        m_scelta = scelta;
        update();
    }
    bool accanto() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The scale comes from the label's real pixel size against its base of 13, so an enlarged
        // font stacks the tab at a greater width: 26 pixels give scale 2.
        const qreal scala = QFontInfo(m_testo->font()).pixelSize() / 13.0;
        m_layout->setDirection(width() >= sogliaAccanto(scala) ? QBoxLayout::LeftToRight
                                                               : QBoxLayout::TopToBottom);
    }
    void paintEvent(QPaintEvent *) override {
        if (!m_scelta)
            return;
        QPainter p(this);
        p.fillRect(QRect(0, height() - 3, width(), 3), TesselFlowTheme::of(this)->tealPrimaryV2());
    }

private:
    QBoxLayout *m_layout = nullptr;
    QWidget *m_icona = nullptr;
    TestoTroncato *m_testo = nullptr;
    bool m_scelta = false;
};

// A text button in teal, without a fill.
FFButtonWidget *bottoneTesto(const QString &testo, const QString &nome, AsyncAction azione,
                             QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.textStyle = tema->bodyMedium().override({.color = tema->tealPrimaryV2(), .fontWeight = 600});
    o.color = Qt::transparent;
    auto *b = new FFButtonWidget(testo, std::move(azione), o, {}, parent);
    b->setObjectName(nome);
    return b;
}

// A date counts only when the record has the field and its value is valid; otherwise the row holds
// no date at all, not an invalid one.
std::optional<QDateTime> data(bool presente, const QDateTime &valore) {
    if (!presente || !valore.isValid())
        return std::nullopt;
    return valore;
}

} // namespace

// Copies what the rows need out of the record. aggiornaColonna compares these view rows to find
// changes, so a record field that is not copied here can change without its row being marked as
// changed.
VoceRichiesta voceDa(const TutteLeRichiesteRecord &r) {
    VoceRichiesta v;
    v.documentId = r.reference().id();
    v.tipo = r.tipoRichiesta();
    v.tipoAssenza = r.tipoAssenzaGiust();
    v.numeroProtocollo = r.numeroProtocollo();
    v.permit = r.permit();
    v.stato = r.statoRichiesta();
    v.rivalutazioneRichiesta = r.rivalutazioneRichiesta();
    v.orarioTimbratura = data(r.hasOrarioTimbratura(), r.orarioTimbratura());
    v.dataPermit = data(r.hasDataPermit(), r.dataPermit());
    v.inizioFerie = data(r.hasInizioFerie(), r.inizioFerie());
    v.fineFerie = data(r.hasFineFerie(), r.fineFerie());
    v.inizioTrasferta = data(r.hasInizioTrasferta(), r.inizioTrasferta());
    v.fineTrasferta = data(r.hasFineTrasferta(), r.fineTrasferta());
    v.inizioAssenza = data(r.hasDataInizioAssenzaGiust(), r.dataInizioAssenzaGiust());
    v.fineAssenza = data(r.hasDataFineAssenzaGiust(), r.dataFineAssenzaGiust());
    return v;
}

// The dash is added even when tipoAssenza is empty, while the protocol part appears only with a
// number. Only "assenzaGiustificata" gets a shorter name; other kinds show as stored.
QString titoloRiga(const VoceRichiesta &v) {
    const QString tipo =
        v.tipo == QLatin1String("assenzaGiustificata") ? QStringLiteral("A.Giustificata") : v.tipo;
    QString titolo = tipo + QStringLiteral(" - ") + v.tipoAssenza;
    if (!v.numeroProtocollo.isEmpty())
        titolo += QStringLiteral(" · ") + etichettaProtocollo(v.numeroProtocollo);
    return titolo;
}

core::Stream<std::vector<QList<TutteLeRichiesteRecord>>>
richiesteDelDipendente(int numero, const QString &azienda) {
    using Liste = std::vector<QList<TutteLeRichiesteRecord>>;
    // Number 0 is nobody's: it must never list the requests filed under it.
    if (numero == 0 || azienda.isEmpty())
        return core::Stream<Liste>::just(Liste(3));
    std::vector<core::Stream<QList<TutteLeRichiesteRecord>>> query;
    for (const char *stato : kStati) {
        QueryOptions opzioni;
        // The filter values are captured by value because the builder can outlive this call's
        // parameters and loop variable. Within each state the most recently updated request comes
        // first.
        opzioni.queryBuilder = [numero, azienda, stato = QString::fromLatin1(stato)](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("IdUtente")), db::Op::Equal, numero)
                .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, azienda)
                .where(db::FieldPath(QStringLiteral("statoRichiesta")), db::Op::Equal, stato)
                .orderBy(db::FieldPath(QStringLiteral("dataAggiornamento")),
                         db::Direction::Descending);
        };
        query.push_back(queryTutteLeRichiesteRecord(opzioni));
    }
    // The lists come out in the order the queries were pushed, which is that of kStati; mostra()
    // relies on it to fill the columns.
    return core::combineLatest(std::move(query));
}

// Builds the tabs and columns once. Later deliveries change only the models, the tab texts and the
// placeholders of empty columns.
CorpoRichieste::CorpoRichieste(GestoriRichieste gestori, QWidget *parent)
    : QWidget(parent)
    , m_gestori(std::move(gestori)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *barra = new QHBoxLayout();
    barra->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        m_linguette[i] = new Linguetta(
            i,
            [this, i]() -> QCoro::Task<void> {
                scegliScheda(i);
                co_return;
            },
            this);
        barra->addWidget(m_linguette[i], 1);
    }
    col->addLayout(barra);
    m_colonne = new QStackedWidget(this);
    col->addWidget(m_colonne, 1);
    // Each column keeps its list: a search or a live change touches only the
    // rows it concerns, and the scroll position stays.
    for (int i = 0; i < 3; ++i) {
        auto *c = new QWidget();
        c->setObjectName(QStringLiteral("colonna_") + QLatin1String(kStati[i]));
        auto *l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        m_voci[i] = new ui::KeyedListModel<VoceRichiesta>(this);
        auto *vista = new ui::LongListView(c);
        // Each tab's list gets its own scroll position back.
        vista->setObjectName(QStringLiteral("lista_") + QLatin1String(kStati[i]));
        vista->setSpacing(8);
        vista->setListMargins(QMargins(0, 8, 0, 8));
        vista->setEstimatedRowHeight(90);
        vista->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
        vista->viewport()->setAutoFillBackground(false);
        auto *voci = m_voci[i];
        // Only the first column, the "zero" state, gives its rows a bin.
        const bool conCestino = i == 0;
        // The factory reads the model when a row is built, not when the view is set up, so a row
        // created later by scrolling gets the value held at that time.
        vista->setRowFactory([this, voci, conCestino](const QModelIndex &indice, QWidget *parent) {
            return riga(voci->value(indice.row()), conCestino, parent);
        });
        vista->setModel(voci);
        l->addWidget(vista, 1);
        m_viste[i] = vista;
        m_colonne->addWidget(c);
    }
}

// The index must be 0 to 2: each tab passes its own and PannelloRichieste clamps what it receives.
// The stack ignores an index outside its pages, and then no tab would be marked.
void CorpoRichieste::scegliScheda(int indice) {
    m_colonne->setCurrentIndex(indice);
    for (int i = 0; i < 3; ++i) {
        auto *l = static_cast<Linguetta *>(m_linguette[i]);
        // The present text is read back from the label because imposta() sets text and choice
        // together; this way the count survives a change of tab.
        l->imposta(l->findChild<QLabel *>(QStringLiteral("linguetta_testo"))->text(), i == indice);
    }
}

int CorpoRichieste::scheda() const {
    // A stack without pages answers -1, which is turned into the first tab.
    return std::max(0, m_colonne->currentIndex());
}

// Expects the lists already filtered, so the number in a tab follows the search, for example
// "Approvate 4". The chosen tab is read first and set again at the end, so a live change never
// moves the user to another tab.
void CorpoRichieste::mostra(const std::array<QList<VoceRichiesta>, 3> &colonne,
                            bool ricercaAttiva) {
    const int scelta = std::max(0, m_colonne->currentIndex());
    for (int i = 0; i < 3; ++i) {
        aggiornaColonna(i, colonne[i], ricercaAttiva);
        static_cast<Linguetta *>(m_linguette[i])
            ->imposta(QStringLiteral("%1 %2").arg(QLatin1String(kSchede[i])).arg(colonne[i].size()),
                      i == scelta);
    }
    m_colonne->setCurrentIndex(scelta);
}

// Brings one column to the new list by document id. With A and B in the model and A (edited) and C
// arriving, the keys become A, C and only A is marked as changed: C is new, and B is simply no
// longer among the keys.
void CorpoRichieste::aggiornaColonna(int indice, const QList<VoceRichiesta> &voci,
                                     bool ricercaAttiva) {
    ui::KeyedListModel<VoceRichiesta> *modello = m_voci[indice];
    QStringList chiavi;
    QSet<QString> viste;
    QList<VoceRichiesta> valori;
    QSet<QString> cambiate;
    for (const VoceRichiesta &v : voci) {
        // The id is the row's key, so a repeated one is skipped and its first occurrence stands.
        if (viste.contains(v.documentId))
            continue;
        viste.insert(v.documentId);
        // The comparison needs the old values, so it has to come before the model's update. A
        // negative row means the id is new, which is not a change.
        const int prima = modello->rowOf(v.documentId);
        if (prima >= 0 && !(modello->value(prima) == v))
            cambiate.insert(v.documentId);
        chiavi << v.documentId;
        valori << v;
    }
    modello->update(chiavi, valori, cambiate);
    m_viste[indice]->setVisible(!voci.isEmpty());
    if (!voci.isEmpty()) {
        if (m_vuote[indice]) {
            // Hidden at once because deleteLater() acts only back in the event loop. The delay
            // matters too: the placeholder may hold the "Azzera ricerca" button whose click led
            // here.
            m_vuote[indice]->hide();
            m_vuote[indice]->deleteLater();
        }
        // Until the deletion runs, the pointer to the hidden placeholder is still set. Clearing
        // the flag makes an empty list that arrives meanwhile build a new placeholder, instead of
        // stopping at the check below with a hidden one.
        m_vuotaRicerca[indice].reset();
        return;
    }
    // The placeholder stays while the column is empty for the same reason. When a search starts or
    // ends it is rebuilt, since its text and button differ.
    if (m_vuote[indice] && m_vuotaRicerca[indice] == ricercaAttiva)
        return;
    if (m_vuote[indice]) {
        m_vuote[indice]->hide();
        m_vuote[indice]->deleteLater();
    }
    QWidget *c = m_colonne->widget(indice);
    m_vuote[indice] = vuota(ricercaAttiva);
    m_vuote[indice]->setParent(c);
    c->layout()->addWidget(m_vuote[indice]);
    // Giving a widget a new parent hides it, so it must be shown explicitly.
    m_vuote[indice]->show();
    m_vuotaRicerca[indice] = ricercaAttiva;
}

// Returns a widget without a parent; aggiornaColonna puts it into the column. The button to clear
// the search is offered only when a search is active, as otherwise there is nothing to clear.
QWidget *CorpoRichieste::vuota(bool ricercaAttiva) {
    const auto tema = TesselFlowTheme::of(this);
    auto *vuota = new QWidget();
    auto *l = new QVBoxLayout(vuota);
    l->setContentsMargins(24, 24, 24, 24);
    l->addStretch();
    QLabel *testo =
        testoConStile(ricercaAttiva ? QStringLiteral("Nessun risultato in questa colonna")
                                    : QStringLiteral("Nessuna richiesta"),
                      tema->bodyMedium(), vuota);
    testo->setObjectName(QStringLiteral("colonna_vuota"));
    testo->setAlignment(Qt::AlignCenter);
    l->addWidget(testo);
    if (ricercaAttiva) {
        l->addWidget(bottoneTesto(
                         QStringLiteral("Azzera ricerca"), QStringLiteral("azzera_ricerca"),
                         [this]() -> QCoro::Task<void> {
                             // The handler is optional, and calling an empty std::function would
                             // throw.
                             if (m_gestori.azzeraRicerca)
                                 m_gestori.azzeraRicerca();
                             co_return;
                         },
                         vuota),
                     0, Qt::AlignHCenter);
    }
    l->addStretch();
    return vuota;
}

// Called by the row factory for each row it builds. The callbacks hold copies of the handler and
// the view row, so they act on the request as it was when the card was made and do not depend on
// the model. Without a bin, or for a row that cannot be tapped, the matching callback stays unset.
QWidget *CorpoRichieste::riga(const VoceRichiesta &v, bool conCestino, QWidget *parent) {
    DatiRigaRichiesta d;
    d.titolo = titoloRiga(v);
    d.testoPrincipale = campoPrincipale(v).mostrato();
    d.testoSecondario = campoSecondario(v).mostrato();
    d.mostraCestino = conCestino;
    if (conCestino)
        d.cestino = [g = m_gestori.elimina, v]() { return g(v); };
    if (malattiaTappabile(v.tipo, v.tipoAssenza))
        d.tocco = [g = m_gestori.malattia, v]() { return g(v); };
    d.offriRivalutazione = mostraChiediRivalutazione(v.rivalutazioneRichiesta, v.stato, v.tipo);
    d.rivalutazioneRichiesta = v.rivalutazioneRichiesta;
    d.rivalutazione = [g = m_gestori.rivaluta, v]() { return g(v); };
    auto *card = new TimeTutteLeRichiesteWidget(std::move(d), parent);
    card->setObjectName(QStringLiteral("riga-") + v.documentId);
    return card;
}

PannelloRichieste::PannelloRichieste(GestoriRichieste gestori, QWidget *parent)
    : QWidget(parent)
    , m_gestori(std::move(gestori)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

// The same number and company leave the open queries alone. The number starts out unset, so even a
// first call with 0 and an empty company opens the panel, which then gets its three empty lists.
void PannelloRichieste::impostaDipendente(int numero, const QString &azienda) {
    if (m_numero == numero && m_azienda == azienda)
        return;
    m_numero = numero;
    m_azienda = azienda;
    apri();
}

// Touches no query: the stored delivery is filtered again. While the first answer is awaited the
// search is only kept, and applied when the lists arrive.
void PannelloRichieste::impostaRicerca(const QString &query, std::optional<TipoRiga> tipo) {
    m_query = query;
    m_tipo = tipo;
    mostra();
}

int PannelloRichieste::scheda() const {
    // The body is the authority on the tab once it exists; m_scheda only keeps a choice made
    // before that.
    return m_corpo ? m_corpo->scheda() : m_scheda;
}

void PannelloRichieste::scegliScheda(int indice) {
    m_scheda = std::clamp(indice, 0, 2);
    // Handing the choice over resets it to 0. Choosing 2 while waiting is therefore used once, by
    // the first body; after a reopening the new body starts at the first tab unless another is
    // chosen meanwhile.
    if (m_corpo)
        m_corpo->scegliScheda(std::exchange(m_scheda, 0));
}

// Starts over for a new employee or a retry. Old data and error are cleared before mostra(), so
// the waiting view replaces them and one employee's rows do not stay up while another's are read.
void PannelloRichieste::apri() {
    ++m_aperture;
    m_dati.reset();
    m_errore = false;
    m_sub = {};
    mostra();
    // The callbacks test this guarded pointer before touching the panel, which may have been
    // destroyed by then.
    QPointer<PannelloRichieste> self(this);
    m_sub = richiesteDelDipendente(m_numero.value_or(0), m_azienda)
                .subscribe(
                    [self](const std::vector<QList<TutteLeRichiesteRecord>> &liste) {
                        if (!self)
                            return;
                        self->m_dati = liste;
                        self->mostra();
                    },
                    [self](const core::StreamError &e) {
                        qWarning("Richieste: lettura non riuscita: %s", qPrintable(e.message));
                        if (!self)
                            return;
                        // Only apri() clears this flag, so the error view stays until a retry or a
                        // change of employee.
                        self->m_errore = true;
                        self->mostra();
                    });
}

void PannelloRichieste::sostituisci(QWidget *nuovo) {
    // Deletion is deferred because the old view may still be running its own code: "Riprova" calls
    // apri(), which replaces the very view that contains the button.
    if (m_vista && m_vista != nuovo)
        m_vista->deleteLater();
    m_vista = nuovo;
    if (nuovo->parentWidget() != this || layout()->indexOf(nuovo) < 0)
        layout()->addWidget(nuovo);
    nuovo->show();
}

// Checks the error first, then missing data, then results. The error and waiting views are made
// when needed, while the body is kept between deliveries so that its lists, scroll positions and
// tab survive.
void PannelloRichieste::mostra() {
    const auto tema = TesselFlowTheme::of(this);
    if (m_errore) {
        auto *errore = new QWidget(this);
        auto *l = new QVBoxLayout(errore);
        l->setContentsMargins(24, 24, 24, 24);
        l->addStretch();
        QLabel *testo = testoConStile(QStringLiteral("Non riesco a leggere le tue richieste"),
                                      tema->bodyMedium(), errore);
        testo->setObjectName(QStringLiteral("richieste_errore"));
        testo->setAlignment(Qt::AlignCenter);
        l->addWidget(testo);
        l->addWidget(bottoneTesto(
                         QStringLiteral("Riprova"), QStringLiteral("richieste_riprova"),
                         [this]() -> QCoro::Task<void> {
                             apri();
                             co_return;
                         },
                         errore),
                     0, Qt::AlignHCenter);
        l->addStretch();
        // The old body is only scheduled for deletion, so its guarded pointer would stay set for a
        // while. Clearing it here keeps scheda() and the next mostra() from using a body on its
        // way out.
        m_corpo = nullptr;
        sostituisci(errore);
        return;
    }
    if (!m_dati) {
        // The object name tells that the waiting view is already up, so a search typed meanwhile
        // does not rebuild it.
        if (m_vista && m_vista->objectName() == QLatin1String("richieste_attesa"))
            return;
        QWidget *attesa = statoQuery(StatoConnessione::inAttesa, false, this);
        attesa->setObjectName(QStringLiteral("richieste_attesa"));
        m_corpo = nullptr;
        sostituisci(attesa);
        return;
    }
    std::array<QList<VoceRichiesta>, 3> colonne;
    // The second bound covers a delivery with fewer than three lists: the remaining columns stay
    // empty.
    for (std::size_t i = 0; i < 3 && i < m_dati->size(); ++i) {
        QList<VoceRichiesta> voci;
        for (const TutteLeRichiesteRecord &r : (*m_dati)[i])
            voci.append(voceDa(r));
        // m_dati itself is never filtered, so clearing the search brings every row back without a
        // new read.
        colonne[i] = filtra(voci, m_query, m_tipo);
    }
    if (!m_corpo) {
        m_corpo = new CorpoRichieste(m_gestori, this);
        m_corpo->scegliScheda(std::exchange(m_scheda, 0));
        sostituisci(m_corpo);
    }
    // A chosen kind alone counts as a search, while a query of spaces does not; this decides the
    // text of empty columns.
    m_corpo->mostra(colonne, !m_query.trimmed().isEmpty() || m_tipo.has_value());
}

} // namespace orv
