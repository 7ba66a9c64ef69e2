/*
 * Shows administrators a card per company with its user counts and settings, and writes the
 * changes they make there. Entering the page starts a load that gathers kitchens, companies,
 * consultants and counts; the result is kept in the page's members, and the whole column is
 * rebuilt from them on each redraw. The cards hold no data link back to the page: they call the
 * actions they were given, which write to the server and then reload. A switch shows its new value
 * while its write is pending, through two maps laid over the loaded counts.
 */
#include "amministrazione/gestione_abbonamenti_page.h"

#include "amministrazione/amministrazione_server.h"
#include "amministrazione/dialog_cucina.h"
#include "app_state/app_state.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/flow_layout.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/core/clock.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <vector>

namespace orv {

namespace {

// These keys name the flag to write, select the pending map and form part of the object names of
// the switches, so one spelling has to serve all three.
const QString kPacchetto = QStringLiteral("pacchettoRspp");
const QString kIdentici = QStringLiteral("caricaAncheIdentici");

db::Query perAzienda(db::Query q, const QString &azienda) {
    return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
}

// Active users of a company, with one more filter when given.
QCoro::Task<core::Result<qint64>> conta(QString azienda, QString campo, db::Value valore) {
    const QueryBuilder builder = [azienda, campo, valore](db::Query q) {
        q = perAzienda(q, azienda)
                .where(db::FieldPath(QStringLiteral("onOff")), db::Op::Equal, db::Value(true));
        // An empty field name leaves the plain count of active users; with "livelloGestione" and
        // "Cucina" it counts the active users who have that role.
        return campo.isEmpty() ? q : q.where(db::FieldPath(campo), db::Op::Equal, valore);
    };
    QCoro::Task<core::Result<qint64>> conteggio = queryUsersRecordCount(builder);
    const core::Result<qint64> n = co_await std::move(conteggio);
    co_return n;
}

// Reads the company's flags, then its six user counts. A failed query or count fails the company
// as a whole, while absent or unreadable settings leave both flags off. The name is taken by value
// because the coroutine outlives the call that starts it.
QCoro::Task<core::Result<ContiAzienda>> contiDi(QString azienda) {
    ContiAzienda c;
    c.azienda = azienda;
    // This read also follows each successful switch write, so it asks the server source to get the
    // flags as they are now stored.
    const db::Query query = perAzienda(db::Query(ListeRecord::collection()), azienda).limit(1);
    const core::Result<db::QuerySnapshot> liste =
        co_await firestore().get(query, db::Source::Server);
    if (!liste.ok())
        co_return liste.error();
    if (!liste.value().docs.isEmpty()) {
        const core::Result<ListeRecord> r = ListeRecord::fromSnapshot(liste.value().docs.first());
        if (r.ok()) {
            c.pacchettoRspp = r.value().pacchettoRspp();
            c.caricaAncheIdentici = r.value().caricaAncheIdentici();
        } else {
            // Only logged: the counts don't depend on this record, so the company still gets its
            // card.
            qWarning().noquote() << "Impostazioni illeggibili di" << azienda << ":"
                                 << r.error().message;
        }
    }
    const QString livello = QStringLiteral("livelloGestione");
    // A QCoro task starts running when its function is called, so the six counts overlap instead
    // of queueing. Tasks can be moved but not copied, hence the std::vector.
    std::vector<QCoro::Task<core::Result<qint64>>> conti;
    conti.push_back(conta(azienda, QString(), db::Value()));
    conti.push_back(conta(azienda, livello, db::Value(QStringLiteral("Amministratore"))));
    conti.push_back(conta(azienda, livello, db::Value(QStringLiteral("QuadroHR"))));
    conti.push_back(conta(azienda, livello, db::Value(QStringLiteral("Cucina"))));
    conti.push_back(conta(azienda, QStringLiteral("isRspp"), db::Value(true)));
    conti.push_back(conta(azienda, QStringLiteral("puoUsareSibe"), db::Value(true)));
    QList<core::Result<qint64>> valori;
    // Awaiting in push order keeps the results in that order, whichever count finishes first.
    for (QCoro::Task<core::Result<qint64>> &t : conti)
        valori.append(co_await std::move(t));
    for (const core::Result<qint64> &v : valori) {
        if (!v.ok())
            co_return v.error();
    }
    // The indexes follow the order of the push_back calls above, so a count inserted there shifts
    // these too. Calling value() is valid here because the loop before has returned on any
    // failure.
    c.attivi = int(valori[0].value());
    c.amministratori = int(valori[1].value());
    c.quadriHR = int(valori[2].value());
    c.cucina = int(valori[3].value());
    c.rspp = int(valori[4].value());
    c.sibe = int(valori[5].value());
    co_return c;
}

// The stacked bar of the roles, 8 high with rounded ends.
class BarraMansioni : public QWidget {
public:
    // Only the height is fixed; the width comes from the layout, and the segments are scaled to it
    // at each paint.
    BarraMansioni(QList<VoceMansione> segmenti, QWidget *parent)
        : QWidget(parent)
        , m_segmenti(std::move(segmenti)) {
        setObjectName(QStringLiteral("barra_mansioni"));
        setFixedHeight(8);
    }
    const QList<VoceMansione> &segmenti() const { return m_segmenti; }

protected:
    void paintEvent(QPaintEvent *) override {
        // The total is that of the segments passed in, so they fill the bar exactly. A total of
        // zero stops here, before it could become a divisor.
        int totale = 0;
        for (const VoceMansione &v : m_segmenti)
            totale += v.conteggio;
        if (totale <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), 4, 4);
        // Clipping to the rounded shape lets the segments be plain rectangles: whichever come
        // first and last get their outer corners cut.
        p.setClipPath(forma);
        qreal x = 0;
        for (const VoceMansione &v : m_segmenti) {
            // Widths stay fractional so that no pixels are lost to rounding along the way. Counts
            // of 2, 3 and 5 in a bar 200 wide give 40, 60 and 100.
            const qreal w = qreal(width()) * v.conteggio / totale;
            p.fillRect(QRectF(x, 0, w, height()), v.colore);
            x += w;
        }
    }

private:
    QList<VoceMansione> m_segmenti;
};

QWidget *rigaMansione(const VoceMansione &v, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *w = new QWidget(parent);
    auto *r = new QHBoxLayout(w);
    r->setContentsMargins(0, 1, 0, 1);
    r->setSpacing(8);
    auto *quadrato = new RiquadroNav(w);
    quadrato->riempimento = v.colore;
    quadrato->raggi = CornerRadii::all(2);
    quadrato->setFixedSize(8, 8);
    r->addWidget(quadrato);
    // The stretch of 1 gives the label the spare width and pushes the count to the right edge.
    r->addWidget(testoGestore(v.etichetta, tema->bodySmall(), w), 1);
    r->addWidget(testoGestore(QString::number(v.conteggio), tema->bodySmall(), w));
    return w;
}

QFrame *divisore(QWidget *parent) {
    auto *linea = new QFrame(parent);
    linea->setFrameShape(QFrame::HLine);
    linea->setStyleSheet(QStringLiteral("color: #E0DED8;"));
    return linea;
}

// A setting row: icon or switch on the right, title and subtitle on the left.
QWidget *rigaImpostazione(const QString &titolo, const QString &sottotitolo, QWidget *destra,
                          const QString &nome, QWidget *parent, const QString &icona = QString()) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *w = new QWidget(parent);
    w->setObjectName(nome);
    auto *r = new QHBoxLayout(w);
    r->setContentsMargins(0, 4, 0, 4);
    r->setSpacing(10);
    if (!icona.isEmpty())
        r->addWidget(iconaWidget(FFIcon{icona, 22, tema->tealPrimaryV2()}, w));
    auto *testi = new QVBoxLayout();
    testi->setSpacing(0);
    testi->addWidget(testoGestore(titolo, tema->bodyMedium(), w));
    testi->addWidget(notaGestore(sottotitolo, w, nome + QStringLiteral("_sottotitolo")));
    r->addLayout(testi, 1);
    // The icons passed here come without a parent, so the row takes ownership of them. With no
    // widget the texts simply use the full width.
    if (destra) {
        destra->setParent(w);
        r->addWidget(destra, 0, Qt::AlignVCenter);
    }
    return w;
}

// A row that runs its action when clicked anywhere.
QWidget *rigaCliccabile(QWidget *contenuto, AsyncAction azione, const QString &nome,
                        QWidget *parent) {
    auto *area = new AreaCliccabile(std::move(azione), parent);
    area->setObjectName(nome);
    area->setCursor(Qt::PointingHandCursor);
    auto *l = new QVBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    // The outer area carries the name for the whole row, so the inner one is cleared. The subtitle
    // inside keeps the name it got from the inner row when that was built.
    contenuto->setObjectName(QString());
    contenuto->setParent(area);
    l->addWidget(contenuto);
    return area;
}

} // namespace

// Reads kitchens, company registry and consultants one after the other, then the companies side by
// side. A failure in the kitchens, the registry or a single company fails the whole load; only the
// consultants may be missing.
QCoro::Task<core::Result<CaricoAbbonamenti>> caricaAbbonamenti() {
    CaricoAbbonamenti carico;
    const db::Query cucine(db::CollectionReference(QStringLiteral("cucineAziende")));
    const core::Result<db::QuerySnapshot> lette =
        co_await firestore().get(cucine, db::Source::Default);
    if (!lette.ok())
        co_return lette.error();
    // The document id is the key, and the cards look their kitchen up by company name, so the two
    // have to match.
    for (const db::DocumentSnapshot &doc : lette.value().docs)
        carico.cucine.insert(doc.id(), doc.data().value(QStringLiteral("cucina")).toString());

    QueryOptions opzioni;
    opzioni.queryBuilder = [](db::Query q) {
        return q.orderBy(db::FieldPath(QStringLiteral("azienda")));
    };
    const core::Result<QList<AziendePubblicheRecord>> registro =
        co_await queryAziendePubblicheRecordOnce(opzioni);
    if (!registro.ok())
        co_return registro.error();
    // The order of this list becomes the order of the cards, as the steps that follow all preserve
    // it.
    const QStringList aziende =
        nomiAziende(registro.value(), FFAppState::instance().aziendePredefinite);

    const std::optional<QHash<QString, int>> esterni = co_await esterniPerAzienda();

    // Each company starts its work at once: 10 companies mean 10 settings reads and, as those
    // succeed, 60 counts, all overlapping.
    std::vector<QCoro::Task<core::Result<ContiAzienda>>> lavori;
    for (const QString &a : aziende)
        lavori.push_back(contiDi(a));
    QList<core::Result<ContiAzienda>> risultati;
    for (QCoro::Task<core::Result<ContiAzienda>> &t : lavori)
        risultati.append(co_await std::move(t));
    for (const core::Result<ContiAzienda> &r : risultati) {
        if (!r.ok())
            co_return r.error();
        ContiAzienda c = r.value();
        // A readable list that doesn't mention the company gives 0, an unreadable list gives no
        // value. The card shows the first as "0" and the second as "—".
        c.consulenti = esterni ? std::optional<int>(esterni->value(c.azienda, 0)) : std::nullopt;
        carico.conti << c;
    }
    co_return carico;
}

GestioneAbbonamentiPage::GestioneAbbonamentiPage(QWidget *parent)
    : PaginaGestore(QStringLiteral("Abbonamenti e attivazioni"), true, parent) {
    setObjectName(QStringLiteral("gestione_abbonamenti_page"));
    // The year is taken from the date in Rome: at 23:30 UTC on 31 December it is already the next
    // one. It is set before avviaGestore because the redraw and the usage read rely on it.
    m_anno = core::romeDate(core::clock().now()).year();
    avviaGestore();
}

GestioneAbbonamentiPage::~GestioneAbbonamentiPage() = default;

// The column must exist before the first redraw, which returns without one. With no counts loaded
// yet that redraw shows the waiting widget; the load then runs on its own and redraws when it
// ends.
void GestioneAbbonamentiPage::entra() {
    m_colonnaWidget = new QWidget;
    m_colonna = new QVBoxLayout(m_colonnaWidget);
    m_colonna->setContentsMargins(16, 16, 16, 16);
    m_colonna->setSpacing(14);
    mostra(m_colonnaWidget);
    ridisegna();
    static_cast<void>(ricaricaConti());
}

// Clearing the column pointer turns a redraw by a load still under way into a no-op. The usage
// figures and their started flag are left alone, so entering again shows them without another
// read.
void GestioneAbbonamentiPage::esci() {
    m_colonnaWidget = nullptr;
    m_colonna = nullptr;
    m_conti.reset();
    m_errore.reset();
    m_pacchettoInAttesa.clear();
    m_identiciInAttesa.clear();
}

// Replaces the loaded counts and redraws. Both the page and the administrator role are checked
// again after the wait, since either may be gone by then.
QCoro::Task<void> GestioneAbbonamentiPage::ricaricaConti() {
    if (!amministratore())
        co_return;
    QPointer<GestioneAbbonamentiPage> self(this);
    const core::Result<CaricoAbbonamenti> carico = co_await caricaAbbonamenti();
    if (!self || !amministratore())
        co_return;
    if (carico.ok()) {
        m_conti = carico.value().conti;
        m_cucine = carico.value().cucine;
        m_errore.reset();
        // The fresh counts include what was written, so the provisional switch values are no
        // longer needed.
        m_pacchettoInAttesa.clear();
        m_identiciInAttesa.clear();
    } else {
        qWarning().noquote() << "Conteggi non letti:" << carico.error().message;
        // The previous counts are kept, and ridisegna looks at those first: the error text appears
        // only if no load has succeeded since the page was entered.
        m_errore = carico.error().message.isEmpty() ? carico.error().code : carico.error().message;
    }
    ridisegna();
}

// Starts the yearly usage read at the first redraw that shows cards. The flag stays set after a
// failure too, so later redraws show the failed state and don't try again.
void GestioneAbbonamentiPage::caricaConsumiUnaVolta() {
    if (m_consumiAvviati)
        return;
    // Set before the read starts, because the read ends in ridisegna, which calls this method
    // again; set afterwards, a read that answers at once would recurse.
    m_consumiAvviati = true;
    QPointer<GestioneAbbonamentiPage> self(this);
    const int anno = m_anno;
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine frame, while captures would vanish with the lambda object when this method
    // returns.
    const auto carica = [](QPointer<GestioneAbbonamentiPage> self, int anno) -> QCoro::Task<void> {
        const core::Result<QList<ConsumoMese>> mesi = co_await caricaConsumi(anno);
        if (!self)
            co_return;
        self->m_statoConsumi =
            mesi.ok() ? CardConsumiAgentici::Stato::Pronto : CardConsumiAgentici::Stato::Fallito;
        if (mesi.ok())
            self->m_consumi = mesi.value();
        self->ridisegna();
    };
    static_cast<void>(carica(self, anno));
}

// Rebuilds the column from the members, so whoever changes them only has to call this. It shows
// one of three things: the waiting widget, the load error, or the usage card followed by the
// company cards.
void GestioneAbbonamentiPage::ridisegna() {
    if (!amministratore() || !m_colonna)
        return;
    while (QLayoutItem *item = m_colonna->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The redraw may have been set off by a switch inside this very widget, so deletion
            // waits for the event loop. Hiding it keeps the old content from showing until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it doesn't delete its widget.
        delete item;
    }
    const auto tema = TesselFlowTheme::of(this);
    if (!m_conti) {
        if (m_errore) {
            QLabel *l = testoGestore(QStringLiteral("Conteggi non disponibili: ") + *m_errore,
                                     tema->bodyMedium(), m_colonnaWidget,
                                     QStringLiteral("conteggi_non_disponibili"));
            l->setAlignment(Qt::AlignCenter);
            m_colonna->addWidget(l, 1);
        } else {
            m_colonna->addWidget(attesaGestore(m_colonnaWidget), 1);
        }
        return;
    }
    m_colonna->addWidget(
        new CardConsumiAgentici(m_anno, m_statoConsumi, m_consumi, m_colonnaWidget));
    QList<ContiAzienda> mostrati;
    // Works on copies so that m_conti keeps the loaded values. With a stored false and a pending
    // true the switch shows on; once the pending entry is removed it shows off again.
    for (ContiAzienda c : *m_conti) {
        c.pacchettoRspp = m_pacchettoInAttesa.value(c.azienda, c.pacchettoRspp);
        c.caricaAncheIdentici = m_identiciInAttesa.value(c.azienda, c.caricaAncheIdentici);
        mostrati << c;
    }
    // The actions live in widgets and running coroutines, so they hold a guarded pointer and do
    // nothing once the page is destroyed.
    QPointer<GestioneAbbonamentiPage> self(this);
    AzioniAbbonamenti azioni;
    azioni.pacchetto = [self](const QString &azienda, bool valore) {
        if (self)
            static_cast<void>(self->cambiaInterruttore(azienda, kPacchetto, valore));
    };
    azioni.identici = [self](const QString &azienda, bool valore) {
        if (self)
            static_cast<void>(self->cambiaInterruttore(azienda, kIdentici, valore));
    };
    azioni.cucina = [self](const QString &azienda, const QString &attuale) -> QCoro::Task<void> {
        if (self) {
            QCoro::Task<void> scelta = self->cucina(azienda, attuale);
            co_await std::move(scelta);
        }
    };
    azioni.gruppo = [self](const QString &azienda) {
        if (self)
            AppRouter::of(self)->pushNamed(QStringLiteral("GestioneListe"),
                                           {{QStringLiteral("azienda"), azienda}});
    };
    m_colonna->addWidget(
        new GestioneAbbonamentiBody(mostrati, std::move(azioni), m_cucine, m_colonnaWidget));
    m_colonna->addStretch(1);
    // Last: a read that answers at once redraws the finished column.
    caricaConsumiUnaVolta();
}

// Builds all cards once, with no later update: a change reaches the screen through a new body. A
// company without an entry in the kitchen hash gets an empty kitchen name, which its card shows as
// disabled.
GestioneAbbonamentiBody::GestioneAbbonamentiBody(const QList<ContiAzienda> &conti,
                                                 AzioniAbbonamenti azioni,
                                                 const QHash<QString, QString> &cucine,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_azioni(std::move(azioni)) {
    setObjectName(QStringLiteral("corpo_abbonamenti"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    if (conti.isEmpty()) {
        col->addWidget(notaGestore(QStringLiteral("Nessuna azienda da mostrare."), this,
                                   QStringLiteral("nessuna_azienda")));
    }
    for (const ContiAzienda &c : conti)
        col->addWidget(cardAzienda(c, cucine.value(c.azienda)));
}

// Lays out one company from top to bottom: active users, roles, chips, warning and settings. The
// company name is appended to the object names, which tells the same widget of two cards apart.
QWidget *GestioneAbbonamentiBody::cardAzienda(const ContiAzienda &c, const QString &cucina) {
    const auto tema = TesselFlowTheme::of(this);
    auto *card = new CardGestore(this);
    card->setObjectName(QStringLiteral("card_azienda_") + c.azienda);
    QVBoxLayout *col = card->colonna();

    auto *testa = new QHBoxLayout();
    testa->addWidget(
        testoGestore(c.azienda, tema->titleMedium().override({.fontWeight = 700}), card), 1);
    QLabel *attivi =
        testoGestore(QString::number(c.attivi), tema->headlineSmall().override({.fontWeight = 700}),
                     card, QStringLiteral("attivi_") + c.azienda);
    attivi->setWordWrap(false);
    testa->addWidget(attivi);
    QLabel *utenti = notaGestore(QStringLiteral("utenti attivi"), card);
    utenti->setWordWrap(false);
    testa->addWidget(utenti);
    col->addLayout(testa);
    // Unknown and zero consultants both skip the line, so the optional is dereferenced only when
    // it holds a value. With 40 active users and 3 consultants it reads "+ 3 consulenti esterni =
    // 43".
    if (c.consulenti.value_or(0) >= 1) {
        QLabel *l = notaGestore(QStringLiteral("+ %1 consulenti esterni = %2")
                                    .arg(*c.consulenti)
                                    .arg(c.attivi + *c.consulenti),
                                card, QStringLiteral("esterni_") + c.azienda);
        l->setAlignment(Qt::AlignRight);
        col->addWidget(l);
    }
    // With more counted roles than active users the remainder is negative and can't be drawn as a
    // share, so the warning takes the place of both bar and legend.
    if (c.incoerente()) {
        col->addWidget(avvisoGestore(
            QStringLiteral("Conteggi incoerenti: gli attivi sono meno delle mansioni contate. "
                           "Controllare le mansioni fuori vocabolario."),
            QColor(0xE9, 0x4B, 0x3C), card, QStringLiteral("incoerenti_") + c.azienda));
    } else {
        // A company with no active users has no segments and gets no bar, but its four legend rows
        // still appear with zeros.
        const QList<VoceMansione> segmenti = segmentiBarra(c);
        if (!segmenti.isEmpty())
            col->addWidget(new BarraMansioni(segmenti, card));
        for (const VoceMansione &v : legendaMansioni(c))
            col->addWidget(rigaMansione(v, card));
    }
    col->addWidget(divisore(card));
    auto *chips = new QWidget(card);
    auto *flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString consulenti = c.consulenti ? QString::number(*c.consulenti) : QStringLiteral("—");
    flow->addWidget(chipGestore(QStringLiteral("RSPP %1").arg(c.rspp), false, chips));
    flow->addWidget(chipGestore(QStringLiteral("Sibe %1").arg(c.sibe), false, chips));
    flow->addWidget(chipGestore(QStringLiteral("Consulenti esterni ") + consulenti, false, chips,
                                QStringLiteral("chip_consulenti_") + c.azienda));
    flow->addWidget(chipGestore(c.pacchettoRspp ? QStringLiteral("Pacchetto RSPP attivo")
                                                : QStringLiteral("Pacchetto RSPP non attivo"),
                                c.pacchettoRspp, chips,
                                QStringLiteral("chip_pacchetto_") + c.azienda));
    col->addWidget(chips);
    // The flag already includes a pending switch value, so turning the package on removes this
    // warning before the write is confirmed.
    const int avviso = avvisoPacchetto(c);
    if (avviso > 0) {
        col->addWidget(avvisoGestore(
            QString::number(avviso) + QStringLiteral(" fra RSPP e consulenti esterni ma "
                                                     "pacchetto non attivo: attivalo qui sotto"),
            tema->alertV2(), card, QStringLiteral("avviso_pacchetto_") + c.azienda));
    }
    col->addWidget(divisore(card));

    // The callbacks below outlive this call and the list that c refers to, so they capture this
    // copy.
    const QString azienda = c.azienda;
    // Capturing by reference is fine for this helper, as it is used only within this method. The
    // callback it creates is kept by the switch and therefore captures by value.
    const auto interruttore = [&](const QString &chiave, bool valore) {
        const auto cambia = chiave == kPacchetto ? m_azioni.pacchetto : m_azioni.identici;
        return interruttoreGestore(
            valore, true,
            [cambia, azienda](bool nuovo) {
                // An action left unset makes the switch do nothing.
                if (cambia)
                    cambia(azienda, nuovo);
            },
            card, QStringLiteral("interruttore_") + chiave + QLatin1Char('_') + azienda);
    };
    col->addWidget(rigaImpostazione(
        QStringLiteral("Pacchetto RSPP"),
        c.pacchettoRspp ? QStringLiteral("attivo: archivio documenti e consulenti esterni")
                        : QStringLiteral("non attivo: senza, nessun incarico RSPP o medico"),
        interruttore(kPacchetto, c.pacchettoRspp), kPacchetto + QLatin1Char('_') + azienda, card));
    col->addWidget(rigaImpostazione(
        QStringLiteral("Carica anche i file identici"),
        c.caricaAncheIdentici
            ? QStringLiteral("attivo: un file identico a uno già archiviato sale lo stesso, e "
                             "paga la sua lettura di Sibe")
            : QStringLiteral("non attivo (default): un file identico — stesso nome e stesso "
                             "contenuto — viene scartato prima di salire, senza costo"),
        interruttore(kIdentici, c.caricaAncheIdentici), kIdentici + QLatin1Char('_') + azienda,
        card));
    // The kitchen shown on the row is passed along as the current one, and the page compares the
    // user's choice with it.
    col->addWidget(rigaCliccabile(
        rigaImpostazione(QStringLiteral("Pacchetto mensa"),
                         cucina.isEmpty() ? QStringLiteral("nessuna cucina: mensa disattivata")
                                          : QStringLiteral("cucina: ") + cucina,
                         iconaWidget(FFIcon{QStringLiteral("edit"), 20, tema->secondaryText()}),
                         QStringLiteral("cucina_riga_") + azienda, card,
                         QStringLiteral("restaurant")),
        [azione = m_azioni.cucina, azienda, cucina]() -> QCoro::Task<void> {
            if (azione) {
                QCoro::Task<void> scelta = azione(azienda, cucina);
                co_await std::move(scelta);
            }
        },
        QStringLiteral("cucina_") + azienda, card));
    col->addWidget(rigaCliccabile(
        rigaImpostazione(
            QStringLiteral("Gruppo aziende e Sibe"),
            QStringLiteral("aziende del gruppo, chi può usare Sibe"),
            iconaWidget(FFIcon{QStringLiteral("chevron_right"), 22, tema->secondaryText()}),
            QStringLiteral("gruppo_riga_") + azienda, card, QStringLiteral("settings")),
        [azione = m_azioni.gruppo, azienda]() -> QCoro::Task<void> {
            if (azione)
                azione(azienda);
            // The action itself is synchronous; co_return makes the lambda a coroutine, as its
            // Task return type requires.
            co_return;
        },
        QStringLiteral("gruppo_") + azienda, card));
    return card;
}

// Shows the new value first, then writes it. On failure the pending entry is dropped and the
// switch falls back to the loaded value; on success a reload takes over.
QCoro::Task<void> GestioneAbbonamentiPage::cambiaInterruttore(QString azienda, QString chiave,
                                                              bool valore) {
    QPointer<GestioneAbbonamentiPage> self(this);
    // This reference is used only before the wait. Afterwards the page may no longer exist, so the
    // map is selected again once self has been checked.
    QHash<QString, bool> &attesa = chiave == kPacchetto ? m_pacchettoInAttesa : m_identiciInAttesa;
    attesa.insert(azienda, valore);
    ridisegna();
    const core::Status esito = co_await impostaFlagAzienda(azienda, chiave, valore);
    if (!self)
        co_return;
    const QString cosa = chiave == kPacchetto ? QStringLiteral("Pacchetto RSPP ")
                                              : QStringLiteral("Caricamento dei file identici ");
    const QString testo =
        cosa + (valore ? QStringLiteral("attivato per ") : QStringLiteral("disattivato per ")) +
        QStringLiteral("\"") + azienda + QStringLiteral("\"");
    mostraEsitoCF(this, esito, testo, QStringLiteral("Errore: {error}"));
    if (esito.ok()) {
        // The pending entry stays until the reload succeeds, so the switch doesn't jump back to
        // the old value in between. If the reload fails, the entry goes on covering the outdated
        // count data.
        co_await ricaricaConti();
        co_return;
    }
    (chiave == kPacchetto ? m_pacchettoInAttesa : m_identiciInAttesa).remove(azienda);
    // Needed to bring the switch back, since the redraw before the write drew it in the new
    // position.
    ridisegna();
}

// Asks for a kitchen, assigns it and reloads. Unlike the switches it shows nothing in advance, so
// a failed write leaves nothing to undo.
QCoro::Task<void> GestioneAbbonamentiPage::cucina(QString azienda, QString attuale) {
    QPointer<GestioneAbbonamentiPage> self(this);
    // The order of a QHash is arbitrary, so sorting gives the dialog's suggestions a stable
    // starting order.
    QStringList valori = m_cucine.values();
    valori.sort();
    const QStringList note = cucineNote(valori);
    const std::optional<QString> scelta = co_await mostraDialogCucina(this, azienda, attuale, note);
    // A closed dialog gives no value, and picking the current kitchen changes nothing; neither
    // leads to a write. An empty choice is a value like the others: going from a named kitchen to
    // "" is written.
    if (!self || !scelta || *scelta == attuale)
        co_return;
    const QString nuova = *scelta;
    const core::Status esito = co_await assegnaCucina(azienda, nuova);
    if (!self)
        co_return;
    mostraEsitoCF(this, esito, testoSuccessoAssegnaCucina(azienda, nuova),
                  QStringLiteral("Errore: {error}"));
    if (esito.ok())
        co_await ricaricaConti();
}

} // namespace orv
