/*
 * Runs the employee's requests page: the top block with either five action buttons or the search
 * bar, the panel of requests, and the bottom menu. The page owns the search text, the type filter
 * and the open flag; ricostruisci passes them to the top block and the panel, and each change of
 * them ends there. The panel calls back into the page to delete a request, ask for it to be
 * re-evaluated or open a sickness sheet. Those jobs are coroutines, so the page may be gone when
 * they resume, and they test a QPointer before touching it.
 */
#include "time_utenti/time_calendario_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "componenti_a/componenti/componenti_time/quadri_time/rivalutazione_logic.h"
#include "componenti_a/componenti/componenti_time/time_b_s_richiedi_timbratura_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_assenza_giustificata_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_permesso_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_trasferta_v2_widget.h"
#include "components/navigazione/area_cliccabile.h"
#include "custom_code/actions/azioni_richieste.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_utenti/malattia/malattia_sheets.h"
#include "time_utenti/richieste/barra_cerca_richieste.h"
#include "time_utenti/richieste/pannello_richieste.h"
#include "time_utenti/richieste/richiedi_rivalutazione_dialog.h"
#include "time_utenti/richieste/testo_troncato.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// A failure result as the server actions give it.
ResultMap fallimento(const QString &errore) {
    // Gives local errors the same shape as a server answer, so mostraEsitoCF can show both with
    // the "Errore: {error}" template.
    ResultMap r;
    r.insert(QStringLiteral("success"), false);
    r.insert(QStringLiteral("error"), errore);
    return r;
}

// One of the five actions: a teal disc with its icon, the label below.
QWidget *azione(const QString &nome, const QString &icona, const QString &etichetta,
                AsyncAction fai, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *a = new AreaCliccabile(std::move(fai), parent);
    a->setObjectName(nome);
    a->setCursor(Qt::PointingHandCursor);
    auto *col = new QVBoxLayout(a);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *disco = new RiquadroNav(a);
    disco->riempimento = tema->tealPrimaryV2();
    disco->raggi = CornerRadii::all(20);
    disco->setFixedSize(40, 40);
    auto *dl = new QHBoxLayout(disco);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(iconaWidget(FFIcon{icona, 22, Qt::white}, disco), 0, Qt::AlignCenter);
    col->addWidget(disco, 0, Qt::AlignHCenter);
    TestoTroncato *l =
        testoTroncato(etichetta, tema->bodySmall().override({.color = tema->secondaryText()}), a);
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    // The Ignored width together with the equal stretch in the row gives the five actions the same
    // width whatever their label; a label too long for its share is cut with an ellipsis.
    a->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return a;
}

} // namespace

void TimeCalendarioV2Model::initState(QWidget *context) {
    // The models are created here and released in dispose, which tests each pointer first, so
    // disposing before initState or twice does no harm.
    headerGenericoModel = std::make_unique<HeaderGenericoModel>();
    headerGenericoModel->initState(context);
    menuBottomModel = std::make_unique<MenuBottomModel>();
    menuBottomModel->initState(context);
}

void TimeCalendarioV2Model::dispose() {
    if (headerGenericoModel)
        headerGenericoModel->dispose();
    if (menuBottomModel)
        menuBottomModel->dispose();
    headerGenericoModel.reset();
    menuBottomModel.reset();
}

// Finds the document a re-evaluation must refer to. There are three outcomes: an id; an error when
// the query fails; neither when no single document can be named. The caller has to tell the last
// two apart. The record is taken by value because the coroutine may outlive the caller's copy
// while it waits.
QCoro::Task<SorgenteRivalutazione> risolviDocumentIdSorgente(TutteLeRichiesteRecord record) {
    const std::optional<QString> diretto = documentIdSorgenteRivalutazione(
        record.reference().id(), record.richiestaDocumentId(), record.tipoRichiesta());
    // An id that can be had from the record itself ends the search here, with no query.
    if (diretto)
        co_return SorgenteRivalutazione{diretto, std::nullopt};
    const std::optional<FiltriFallbackFerie> filtri = filtriFallbackFerieRivalutazione(
        record.azienda(), record.codiceRichiesta(), record.idUtente(), record.tipoRichiesta());
    if (!filtri)
        co_return SorgenteRivalutazione{};
    // The filters are copied into the builder, which is moved into the query and must not refer
    // back to local values. A limit of 2 is enough: a second hit already proves that the filters
    // do not single out one document.
    QueryBuilder cerca = [f = *filtri](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("codiceFerie")), db::Op::Equal, f.codice)
            .where(db::FieldPath(QStringLiteral("idUtente")), db::Op::Equal, f.numero)
            .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, f.azienda)
            .limit(2);
    };
    const core::Result<QList<FerieRecord>> trovati =
        co_await queryFerieRecordOnce(std::move(cerca));
    if (!trovati) {
        // The code stands in for an empty message, so that the user is not shown an error without
        // any text when a code exists.
        const QString errore =
            trovati.error().message.isEmpty() ? trovati.error().code : trovati.error().message;
        co_return SorgenteRivalutazione{std::nullopt, errore};
    }
    QStringList ids;
    for (const FerieRecord &f : *trovati)
        ids.append(f.reference().id());
    co_return SorgenteRivalutazione{unicoDocIdRisolto(ids), std::nullopt};
}

TimeCalendarioV2Widget::TimeCalendarioV2Widget(QWidget *parent)
    : QWidget(parent)
    , m_model(new TimeCalendarioV2Model) {
    m_model->initState(this);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(12);

    auto *cima = new RiquadroNav(this);
    cima->riempimento = tema->grayBgV2().darker(106);
    cima->raggi = CornerRadii::all(24);
    auto *cimaCol = new QVBoxLayout(cima);
    cimaCol->setContentsMargins(12, 12, 12, 12);
    cimaCol->setSpacing(12);
    // This area is created once and kept for the life of the page; later only the icon inside it
    // changes. It needs a layout before mostraCima first runs, because the icon is added to that
    // layout.
    m_cerca = new AreaCliccabile(
        [this]() -> QCoro::Task<void> {
            apriChiudiRicerca();
            co_return;
        },
        cima);
    m_cerca->setObjectName(QStringLiteral("richieste_cerca"));
    m_cerca->setCursor(Qt::PointingHandCursor);
    m_cerca->setFixedSize(48, 48);
    auto *cercaLayout = new QHBoxLayout(m_cerca);
    cercaLayout->setContentsMargins(0, 0, 0, 0);
    cimaCol->addWidget(new HeaderGenericoWidget(
        QStringLiteral("Richieste"),
        iconaWidget(FFIcon{QStringLiteral("event_note"), 30, tema->tealPrimaryV2()}), std::nullopt,
        std::nullopt, false, m_cerca, cima));
    // A fixed place for either the action row or the search bar. Swapping its content leaves the
    // rest of the column where it is.
    m_posto = new QWidget(cima);
    auto *postoLayout = new QVBoxLayout(m_posto);
    postoLayout->setContentsMargins(0, 0, 0, 0);
    cimaCol->addWidget(m_posto);
    col->addWidget(cima);

    GestoriRichieste gestori;
    gestori.elimina = [this](VoceRichiesta v) { return eliminaRichiesta(std::move(v)); };
    gestori.rivaluta = [this](VoceRichiesta v) { return rivaluta(std::move(v)); };
    gestori.malattia = [this](VoceRichiesta v) { return apriMalattia(std::move(v)); };
    // Clears both filters but leaves the search open, so the bar stays on screen and is emptied by
    // the rebuild.
    gestori.azzeraRicerca = [this] {
        m_query.clear();
        m_tipo.reset();
        ricostruisci();
    };
    m_pannello = new PannelloRichieste(std::move(gestori), this);
    col->addWidget(m_pannello, 1);

    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.modalitaMensa = false;
    p.mostraMenu = false;
    p.coloreSinistra = QColor(Qt::transparent);
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneSinistra = [this]() -> QCoro::Task<void> {
        safePop(this);
        co_return;
    };
    p.azioneHome = [this]() -> QCoro::Task<void> {
        // The router can be null, and then the tap does nothing.
        if (AppRouter *router = AppRouter::of(this))
            router->pushNamed(QStringLiteral("timeHomeV2"));
        co_return;
    };
    col->addWidget(new MenuBottomWidget(p, this));

    // This needs m_pannello, so it comes after the panel is created. The first read covers a user
    // already signed in; the subscription below covers later changes.
    leggiUtente();
    QPointer<TimeCalendarioV2Widget> self(this);
    // The callback ignores the record it receives and reads the current one again, so both paths
    // go through leggiUtente. The QPointer keeps a late call from reaching a deleted page.
    m_utente = authenticatedUserStream().subscribe([self](const std::optional<UsersRecord> &) {
        if (self)
            self->leggiUtente();
    });
    // Fills the top block for the first time, which is why it must follow the creation of m_cerca,
    // m_posto and m_pannello.
    ricostruisci();
}

void TimeCalendarioV2Widget::mousePressEvent(QMouseEvent *event) {
    // A tap outside a text field takes the focus away.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    QWidget::mousePressEvent(event);
}

TimeCalendarioV2Widget::~TimeCalendarioV2Widget() {
    m_model->dispose();
    delete m_model;
}

namespace {

// What a page hands over so that another instance can take up the same search and tab. The type is
// local to this source, so outside it the std::any can be carried but not opened.
struct ScelteRichieste {
    bool ricercaAperta = false;
    QString query;
    std::optional<TipoRiga> tipo;
    int scheda = 0;
};

} // namespace

std::any TimeCalendarioV2Widget::scelte() const {
    // The tab is asked of the panel, which holds it; the other three choices are the page's own
    // fields.
    return ScelteRichieste{m_ricercaAperta, m_query, m_tipo, m_pannello->scheda()};
}

void TimeCalendarioV2Widget::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null instead of throwing, so an empty value or one of
    // another type leaves the page as it is.
    const auto *s = std::any_cast<ScelteRichieste>(&scelte);
    if (!s)
        return;
    m_ricercaAperta = s->ricercaAperta;
    m_query = s->query;
    m_tipo = s->tipo;
    m_pannello->scegliScheda(s->scheda);
    ricostruisci();
}

void TimeCalendarioV2Widget::leggiUtente() {
    const std::optional<UsersRecord> record = currentUserRecord();
    // With no user the panel gets number 0 and an empty company, which also replaces the data of a
    // user who has just signed out.
    m_pannello->impostaDipendente(record ? int(record->numeroID()) : 0,
                                  record ? record->azienda() : QString());
}

void TimeCalendarioV2Widget::apriChiudiRicerca() {
    m_ricercaAperta = !m_ricercaAperta;
    // Closing drops the filters too. Otherwise the list would stay filtered with no bar on screen
    // to show why.
    if (!m_ricercaAperta) {
        m_query.clear();
        m_tipo.reset();
    }
    ricostruisci();
}

void TimeCalendarioV2Widget::ricostruisci() {
    ++m_ricostruzioni;
    mostraCima();
    m_pannello->impostaRicerca(m_query, m_tipo);
}

void TimeCalendarioV2Widget::mostraCima() {
    // Only direct children are listed, because deleting one also deletes what is inside it; a
    // recursive list would hold pointers to widgets already gone. The area itself must survive,
    // since this can run from its own click.
    for (QWidget *vecchia : m_cerca->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete vecchia;
    m_cerca->layout()->addWidget(iconaWidget(
        FFIcon{m_ricercaAperta ? QStringLiteral("close") : QStringLiteral("search"), 26, Qt::white},
        m_cerca));
    m_cerca->setToolTip(m_ricercaAperta ? QStringLiteral("Chiudi") : QStringLiteral("Cerca"));

    if (m_ricercaAperta) {
        delete m_azioni;
        // An existing bar is updated and not replaced, because this also runs while the user types
        // in it, and a new bar would lose the focus and the cursor.
        if (m_barra) {
            m_barra->imposta(m_query, m_tipo);
            return;
        }
        m_barra = new BarraCercaRichieste(
            m_query, m_tipo,
            [this](const QString &t) {
                // The text is stored before the rebuild, which hands it back to the bar. If the
                // bar reports that same text again, the round ends here.
                if (t == m_query)
                    return;
                m_query = t;
                ricostruisci();
            },
            [this](std::optional<TipoRiga> t) {
                m_tipo = t;
                ricostruisci();
            },
            m_posto);
        m_posto->layout()->addWidget(m_barra);
        return;
    }
    delete m_barra;
    // The row depends on nothing that changes, so it is kept across rebuilds and made again only
    // after a search has removed it.
    if (m_azioni)
        return;
    m_azioni = new QWidget(m_posto);
    m_azioni->setObjectName(QStringLiteral("fila_azioni"));
    auto *fila = new QHBoxLayout(m_azioni);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    struct Voce {
        const char *nome;
        const char *icona;
        const char *etichetta;
        // A factory and not a ready sheet: each tap needs a new one, and none is built until then.
        std::function<QWidget *()> foglio;
    } voci[] = {
        {"azione_ferie", "beach_access", "Ferie",
         [] { return new TimeBSheetRichiediFerieV2Widget(); }},
        {"azione_permesso", "access_time", "Permesso",
         [] { return new TimeBSheetRichiediPermessoV2Widget(); }},
        {"azione_timbratura", "alarm", "Timbratura",
         [] { return new TimeBSRichiediTimbraturaV2Widget(); }},
        {"azione_assenza", "priority_high", "Assenza",
         [] { return new TimeBSheetRichiediAssenzaGiustificataWidget(); }},
        {"azione_trasferta", "local_shipping", "Trasferta",
         [] { return new TimeBSheetRichiediTrasfertaV2Widget(); }},
    };
    // The factory is copied into the callback, because the table is a local array that is gone by
    // the time a button is tapped.
    for (const Voce &v : voci)
        fila->addWidget(azione(
                            QString::fromLatin1(v.nome), QString::fromLatin1(v.icona),
                            QString::fromLatin1(v.etichetta),
                            [this, crea = v.foglio]() { return apriFoglio(crea()); }, m_azioni),
                        1);
    m_posto->layout()->addWidget(m_azioni);
}

QCoro::Task<void> TimeCalendarioV2Widget::apriFoglio(QWidget *foglio) {
    // Taken before the wait, because afterwards "this" may no longer be valid. The list is
    // refreshed however the sheet was closed, whether or not a request was sent.
    QPointer<TimeCalendarioV2Widget> self(this);
    co_await apriFoglioRichiesta(this, foglio);
    if (self)
        self->ricostruisci();
}

QCoro::Task<void> TimeCalendarioV2Widget::eliminaRichiesta(VoceRichiesta voce) {
    QPointer<TimeCalendarioV2Widget> self(this);
    // The sheet is closed through its own handle whatever happens meanwhile.
    BSloadingAperto caricamento =
        apriBSloading(this, QStringLiteral("Eliminazione in corso"),
                      QStringLiteral("Puoi cancellare solo Richieste che non sono state valutate"));
    QString id = voce.documentId;
    const ResultMap risultato = co_await chiamaEliminaRichiestaPendente(std::move(id));
    // Closing comes before the test of the page: in the other order, leaving the page during the
    // call would return early with the loading sheet still open.
    caricamento.chiudi();
    if (!self)
        co_return;
    m_model->eliminaRisultato = risultato;
    mostraEsitoCF(this, risultato, QStringLiteral("Richiesta cancellata correttamente"),
                  QStringLiteral("Errore: {error}"));
    // The refresh runs after a failure as well, since the request may have been decided in the
    // meantime.
    ricostruisci();
}

// The card holds only a VoceRichiesta, so the full record is read again before asking. This also
// means that the request is handled as it is now and not as it was when the list was drawn. If the
// reading fails, the user is told to try again and no dialog opens.
QCoro::Task<void> TimeCalendarioV2Widget::rivaluta(VoceRichiesta voce) {
    QPointer<TimeCalendarioV2Widget> self(this);
    // Lives until the coroutine ends, so it also spans the nested call to chiediRivalutazione,
    // which takes one of its own.
    const LavoroDiPagina lavoro(this);
    const db::DocumentReference ref = TutteLeRichiesteRecord::collection().doc(voce.documentId);
    const core::Result<TutteLeRichiesteRecord> letto =
        co_await TutteLeRichiesteRecord::getDocumentOnce(ref);
    if (!self)
        co_return;
    if (!letto) {
        mostraEsitoCF(this,
                      fallimento(QStringLiteral("impossibile rileggere la richiesta: riprova")),
                      QString(), QStringLiteral("Errore: {error}"));
        co_return;
    }
    co_await chiediRivalutazione(*letto);
}

// Asks for the reason, finds the source document, then calls the server, in that order: giving up
// in the dialog costs no query. After each wait the page is tested before it is used. Each failure
// shows its own message and stops; the list is refreshed only once the server has answered.
QCoro::Task<void> TimeCalendarioV2Widget::chiediRivalutazione(TutteLeRichiesteRecord record) {
    QPointer<TimeCalendarioV2Widget> self(this);
    // Kept whole until the server's answer is shown on it.
    const LavoroDiPagina lavoro(this);
    const std::optional<QString> motivo = co_await mostraRichiediRivalutazioneDialog(this);
    // No reason means the dialog was left without confirming, so the job ends with no message.
    if (!motivo || !self)
        co_return;
    const SorgenteRivalutazione sorgente = co_await risolviDocumentIdSorgente(record);
    if (!self)
        co_return;
    // The error is tested before the missing id, because a failed query leaves the id empty too
    // and would otherwise be reported as a request that cannot be traced to one document.
    if (sorgente.errore) {
        mostraEsitoCF(this, fallimento(*sorgente.errore), QString(),
                      QStringLiteral("Errore: {error}"));
        co_return;
    }
    if (!sorgente.documentId) {
        mostraEsitoCF(this,
                      fallimento(QStringLiteral("richiesta non riconducibile a un documento "
                                                "univoco: contatta l'amministratore")),
                      QString(), QStringLiteral("Errore: {error}"));
        co_return;
    }
    QString tipo = record.tipoRichiesta();
    // Safe to dereference only after the test above; an empty id must never reach the server call.
    QString id = *sorgente.documentId;
    QString testo = *motivo;
    const ResultMap risultato =
        co_await chiamaRichiediRivalutazione(std::move(tipo), std::move(id), std::move(testo));
    if (!self)
        co_return;
    mostraEsitoCF(this, risultato, QStringLiteral("Richiesta di rivalutazione inviata"),
                  QStringLiteral("Errore: {error}"));
    ricostruisci();
}

QCoro::Task<void> TimeCalendarioV2Widget::apriMalattia(VoceRichiesta voce) {
    QPointer<TimeCalendarioV2Widget> self(this);
    // The sheet receives just the document id, and the list is refreshed when it closes, in case
    // something was changed there.
    co_await mostraSheetMalattia(this, new SheetDettaglioMalattia(voce.documentId));
    if (self)
        self->ricostruisci();
}

} // namespace orv
