/*
 * Shows holiday requests in tabs of live lists and carries out the decisions taken on them. The
 * frame is given chiaveVista, which names the view for the current user, and costruisciVista,
 * which builds it from that key. Each view describes its tabs as equality filters and passes them
 * to lista, whose cards get their approve and reject handlers from azione. First-level decisions
 * are written here, in a batch, after the request has been read again; the others go through the
 * frame to a remote call. Handlers can outlive the page, so they hold it through a QPointer and
 * keep their own copies of the request.
 */
#include "time_quadri/time_quadri_ferie_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/multiazienda/account_collegati.h"
#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/azioni_richieste.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/monta_cornice.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace orv {

namespace {

// Labels are matched to lists by position: their order must be that of the lists handed to
// vistaConSchede. The referente has four of each, the other two views three.
const QStringList kTabReferente = {QStringLiteral("NUOVI"), QStringLiteral("IN APP."),
                                   QStringLiteral("APPRO."), QStringLiteral("NEGATI")};
const QStringList kTabStandard = {QStringLiteral("NUOVI"), QStringLiteral("APPRO."),
                                  QStringLiteral("NEGATI")};
const QString kNonPiuInAttesa =
    QStringLiteral("Errore: la richiesta non è più in attesa della tua decisione");

QString aziendaMia() {
    const std::optional<UsersRecord> u = currentUserRecord();
    return u ? u->azienda() : QString();
}

QString nomeMio() {
    const std::optional<UsersRecord> u = currentUserRecord();
    return u ? fullName(u->name(), u->surname()) : fullName(QString(), QString());
}

// Joins a record's "has" flag and its date into one optional, so a date that was never set travels
// as nullopt and not as whatever value the getter returns.
std::optional<QDateTime> giorno(bool presente, const QDateTime &d) {
    return presente ? std::optional<QDateTime>(d) : std::nullopt;
}

QString dMy(bool presente, const QDateTime &d) {
    return dateTimeFormat(QStringLiteral("d/M/y"), giorno(presente, d));
}

// Sent without waiting; a refused or failed e-mail is not reported.
void inviaEmail(const QString &destinatario, const QString &oggetto,
                const std::optional<QString> &testo) {
    // The three texts are captured by value because the caller goes on, and may end, before the
    // mail has gone out.
    eseguiAzione(
        [destinatario, oggetto, testo]() -> QCoro::Task<void> {
            co_await chiamaSendTransactionalEmail(destinatario, oggetto, testo);
        },
        "TimeQuadriFerieV2Widget");
}

// The lists do not read the company's document, only wait for it.
QString sempreLeStesseListe(const ListeRecord &) {
    return QString();
}

void mostraErrore(QWidget *context, const QString &testo) {
    ui::MessageStyle stile;
    stile.background = TesselFlowTheme::of(context)->redErrorV2();
    ui::showMessage(context, testo, stile);
}

} // namespace

// Picks the view from grade and personnel role; the order of the tests matters. Grade 2 is tested
// first and wins over the role, so (2, true) gives "referente". Otherwise the role gives "hr" at
// whatever grade, as in (1, true) or (4, true). Without it, grade 3 and above gives "quadro", and
// (0, false) or (1, false) falls through to "referente".
QString TimeQuadriFerieV2Widget::vistaPerUtente(qint64 grado, bool mansionePersonale) {
    if (grado == 2)
        return QStringLiteral("referente");
    if (grado >= 3 || mansionePersonale)
        return mansionePersonale ? QStringLiteral("hr") : QStringLiteral("quadro");
    return QStringLiteral("referente");
}

TimeQuadriFerieV2Widget::TimeQuadriFerieV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeQuadriFerieV2Widget"));
    m_model = createModel<TimeQuadriFerieV2Model>(this);
    PaginaQuadri pagina;
    pagina.rotta = QStringLiteral("timeQuadriFerieV2");
    pagina.titolo = QStringLiteral("Richieste Ferie");
    pagina.icona = FFIcon{QStringLiteral("fa:F5CA"), 48, QColor(Qt::black)};
    pagina.tipoPendenti = QStringLiteral("ferie");
    // The frame gets the key function and the build function as a pair: the key produced by the
    // first is what the second takes apart, so their formats must change together.
    m_cornice =
        montaCornice(this, std::move(pagina), m_model, &TimeQuadriFerieV2Widget::chiaveVista,
                     &TimeQuadriFerieV2Widget::costruisciVista);
}

std::any TimeQuadriFerieV2Widget::scelte() const {
    return m_model->scelte();
}

// The choices go back in through the frame rather than straight into the model, although scelte
// reads them from the model.
void TimeQuadriFerieV2Widget::riprendiScelte(const std::any &scelte) {
    m_cornice->riprendiScelte(scelte);
}

// The key starts with the view's name, followed by what its filters depend on: company and e-mail
// for referente and quadro, chosen company and person for HR. A filter that comes to depend on
// something else needs that value in the key too.
QString TimeQuadriFerieV2Widget::chiaveVista() const {
    const std::optional<UsersRecord> u = currentUserRecord();
    // With no user record the grade counts as 0, which leads to the referente view unless the
    // personnel role is held.
    const QString vista = vistaPerUtente(u ? u->grado() : 0, haMansionePersonaleCorrente());
    if (vista != QLatin1String("hr"))
        return vista + QLatin1Char('|') + aziendaMia() + QLatin1Char('|') + currentUserEmail();
    return chiaveVistaHR(m_model->aziendaScelta, m_model->idUtenteScelto);
}

// Only the part of the key before the first bar is read. Whatever is neither "referente" nor
// "quadro" goes to HR, so the key made by chiaveVistaHR needs no particular name here, as long as
// it does not begin with one of those two.
QWidget *TimeQuadriFerieV2Widget::costruisciVista(const QString &chiave, QWidget *parent) {
    const QString vista = chiave.section(QLatin1Char('|'), 0, 0);
    if (vista == QLatin1String("referente"))
        return vistaReferente(parent);
    if (vista == QLatin1String("quadro"))
        return vistaQuadro(parent);
    return vistaHR(parent);
}

// The referente's four tabs, built at once without waiting for the company's lists record.
// Requests in state "zero" are split by level: 1 still needs this user's decision, 2 has passed it
// and is shown without actions. Approved and rejected ones carry no level filter, so they appear
// whichever level they were decided at.
QWidget *TimeQuadriFerieV2Widget::vistaReferente(QWidget *parent) {
    auto *m = m_model;
    const QVariant io = currentUserEmail();
    const QVariant azienda = aziendaMia();
    const auto filtri = [&](const QString &stato, std::optional<qint64> livello) {
        QList<std::pair<QString, QVariant>> f = {{QStringLiteral("referenteEmail"), io},
                                                 {QStringLiteral("azienda"), azienda},
                                                 {QStringLiteral("statoRichiesta"), stato}};
        if (livello)
            f.append({QStringLiteral("livelloRichiesta"), *livello});
        return f;
    };
    // Each list has its own model holder and its own name prefix. Sharing a holder between tabs
    // would mix the card models of separate lists.
    QList<QWidget *> liste = {
        lista(filtri(QStringLiteral("zero"), 1), m->timeQuadroFerieModels1.get(),
              QStringLiteral("referenteNuovi_"), Azioni::primoLivello, false, nullptr, nullptr,
              parent),
        lista(filtri(QStringLiteral("zero"), 2), m->timeQuadroFerieModels2.get(),
              QStringLiteral("referenteInApp_"), Azioni::nessuna, false, nullptr, nullptr, parent),
        lista(filtri(QStringLiteral("positivo"), std::nullopt), m->timeQuadroFerieModels3.get(),
              QStringLiteral("referenteApprovati_"), Azioni::rivalutazione, false, nullptr, nullptr,
              parent),
        lista(filtri(QStringLiteral("negativo"), std::nullopt), m->timeQuadroFerieModels4.get(),
              QStringLiteral("referenteNegati_"), Azioni::rivalutazione, false, nullptr, nullptr,
              parent)};
    return vistaConSchede(kTabReferente, m->tabReferente(), liste, parent);
}

// The quadro's tabs hold level 2 requests only, so one waiting at the first level does not show up
// here until approvaPrimoLivello has raised it. The lists are built inside the callback, which may
// run after the page has gone; hence the guard and the reading of user and company at that moment.
QWidget *TimeQuadriFerieV2Widget::vistaQuadro(QWidget *parent) {
    QPointer<TimeQuadriFerieV2Widget> self(this);
    return conListeAzienda(
        aziendaMia(),
        [self](const ListeRecord &, QWidget *parent) -> QWidget * {
            // The callback has to return a widget, so a vanished page is answered with an empty
            // one.
            if (!self)
                return new QWidget(parent);
            auto *m = self->m_model;
            const QVariant io = currentUserEmail();
            const QVariant azienda = aziendaMia();
            const auto filtri = [&](const QString &stato) {
                return QList<std::pair<QString, QVariant>>{
                    {QStringLiteral("quadroEmail"), io},
                    {QStringLiteral("livelloRichiesta"), qint64(2)},
                    {QStringLiteral("azienda"), azienda},
                    {QStringLiteral("statoRichiesta"), stato}};
            };
            // Only the waiting list passes result slots, since its direct decisions are the ones
            // that store a result. They are addresses inside the page's model and are valid only
            // as long as it is.
            QList<QWidget *> liste = {
                self->lista(filtri(QStringLiteral("zero")), m->timeQuadroFerieModels8.get(),
                            QStringLiteral("quadroNuovi_"), Azioni::diretta, false,
                            &m->esitoApprova, &m->esitoRifiuta, parent),
                self->lista(filtri(QStringLiteral("positivo")), m->timeQuadroFerieModels9.get(),
                            QStringLiteral("quadroApprovati_"), Azioni::rivalutazione, false,
                            nullptr, nullptr, parent),
                self->lista(filtri(QStringLiteral("negativo")), m->timeQuadroFerieModels10.get(),
                            QStringLiteral("quadroNegati_"), Azioni::rivalutazione, false, nullptr,
                            nullptr, parent)};
            return vistaConSchede(kTabStandard, m->tabQuadro(), liste, parent);
        },
        parent, sempreLeStesseListe);
}

// HR sees the level 2 requests of the chosen company, whoever they are addressed to, and can
// narrow them to one person. With no company chosen it returns an empty widget and starts no
// query.
QWidget *TimeQuadriFerieV2Widget::vistaHR(QWidget *parent) {
    const QString azienda = m_model->aziendaScelta.value_or(QString());
    if (azienda.isEmpty())
        return new QWidget(parent);
    QPointer<TimeQuadriFerieV2Widget> self(this);
    return conListeAzienda(
        azienda,
        [self, azienda](const ListeRecord &, QWidget *parent) -> QWidget * {
            if (!self)
                return new QWidget(parent);
            auto *m = self->m_model;
            const auto filtri = [&](const QString &stato) {
                QList<std::pair<QString, QVariant>> f = {
                    {QStringLiteral("statoRichiesta"), stato},
                    {QStringLiteral("livelloRichiesta"), qint64(2)},
                    {QStringLiteral("azienda"), azienda}};
                // No person chosen means no filter on the person, so the whole company is listed.
                // A chosen person whose number is 0 still adds the filter, and lista answers that
                // with an empty list.
                if (m->idUtenteScelto)
                    f.append({QStringLiteral("idUtente"), *m->idUtenteScelto});
                return f;
            };
            QList<QWidget *> liste = {
                self->lista(filtri(QStringLiteral("zero")), m->timeQuadroFerieModels5.get(),
                            QStringLiteral("hrNuovi_"), Azioni::diretta, true, &m->esitoApprovaHR,
                            &m->esitoRifiutaHR, parent),
                self->lista(filtri(QStringLiteral("positivo")), m->timeQuadroFerieModels6.get(),
                            QStringLiteral("hrApprovati_"), Azioni::rivalutazione, true, nullptr,
                            nullptr, parent),
                self->lista(filtri(QStringLiteral("negativo")), m->timeQuadroFerieModels7.get(),
                            QStringLiteral("hrNegati_"), Azioni::rivalutazione, true, nullptr,
                            nullptr, parent)};
            return vistaConSchede(kTabStandard, m->tabHR(), liste, parent);
        },
        parent, sempreLeStesseListe);
}

// Turns the filters into a live query and each record it yields into a card. The filters are
// joined by "and" and compare for equality only. The card's handlers come from azione, and both
// are made even where the list allows no action. The two result pointers may be null.
ListaSchedeQuadri *
TimeQuadriFerieV2Widget::lista(const QList<std::pair<QString, QVariant>> &filtri,
                               TesselFlowDynamicModels<TimeQuadroFerieModel> *modelli,
                               const QString &prefisso, Azioni azioni, bool vistaHR,
                               std::optional<ResultMap> *esitoApprova,
                               std::optional<ResultMap> *esitoRifiuta, QWidget *parent) {
    // A person picked without an employee number files nobody's requests.
    for (const auto &[campo, valore] : filtri) {
        if (campo == QLatin1String("idUtente") && valore.toLongLong() <= 0) {
            auto *vuota = new ListaSchedeQuadri(parent);
            vuota->mostraVuota();
            return vuota;
        }
    }
    QPointer<TimeQuadriFerieV2Widget> self(this);
    const QueryBuilder costruttore = [filtri](db::Query q) {
        for (const auto &[campo, valore] : filtri) {
            // Strings stay strings and anything else is converted to a 64-bit integer: a level
            // given as qint64(2) is compared as the number 2. A filter on a date or a boolean
            // would need a branch of its own.
            const db::Value v = valore.typeId() == QMetaType::QString
                                    ? db::Value(valore.toString())
                                    : db::Value(qint64(valore.toLongLong()));
            q = q.where(db::FieldPath(campo), db::Op::Equal, v);
        }
        return q;
    };
    ListaSchedeQuadri *elenco = listaSchedeLive<FerieRecord>(
        queryConModifiche<FerieRecord>({.queryBuilder = costruttore}),
        [self, modelli, prefisso, azioni, vistaHR, esitoApprova,
         esitoRifiuta](const FerieRecord &r, int indice, ListaSchedeQuadri *lista) -> QWidget * {
            if (!self)
                return new QWidget(lista);
            const QString id = r.reference().id();
            bool abilitata = true;
            qreal opacita = 1.0;
            // In the HR view, rows addressed to the user are enabled and fully opaque. Other
            // people's rows are drawn at half opacity and are enabled only for an administrator,
            // who therefore sees a faded card that still works. In the other views the filters
            // already select by the user's e-mail, so both values stay at their defaults.
            if (vistaHR) {
                const bool mia =
                    self->m_cornice->rigaIndirizzataAMe(r.referenteEmail(), r.quadroEmail());
                abilitata = mia || isAmministratoreCorrente();
                opacita = mia ? 1.0 : 0.5;
            }
            // The handlers receive the list as a guarded pointer because a decision can finish
            // after the list has been rebuilt or closed.
            QPointer<QWidget> guardia(lista);
            TimeQuadroFerieModel *modello = modelli->getModel(id, indice);
            QWidget *scheda = wrapWithModel(
                modello,
                [&] {
                    return new TimeQuadroFerieWidget(
                        r,
                        self->azione(r, QStringLiteral("approva"), azioni, guardia, esitoApprova),
                        self->azione(r, QStringLiteral("rifiuta"), azioni, guardia, esitoRifiuta),
                        abilitata, lista);
                },
                [self] {
                    if (self)
                        self->update();
                });
            modelli->keepWhile(id, scheda);
            // The prefix differs from tab to tab, so the same request id gives distinct object
            // names in different lists.
            scheda->setObjectName(prefisso + id);
            if (opacita < 1.0) {
                // Installed only when the card is to be faded, since an effect makes Qt render the
                // widget through an intermediate image. The card takes ownership of the effect.
                auto *effetto = new QGraphicsOpacityEffect(scheda);
                effetto->setOpacity(opacita);
                scheda->setGraphicsEffect(effetto);
            }
            return scheda;
        },
        parent, &aggiornaScheda<TimeQuadroFerieWidget, FerieRecord>);
    elenco->nominaElenco(prefisso);
    return elenco;
}

// Makes the handler behind one button, with the verb "approva" or "rifiuta" choosing the
// direction. First-level decisions are written by this class, direct ones and re-evaluations are
// handed to the frame with a DecisioneQuadri, and "nessuna" gives a handler that ends at once. The
// request is captured as it was when the card was built, which is why the first-level path reads
// it again before writing.
AsyncAction TimeQuadriFerieV2Widget::azione(const FerieRecord &r, const QString &verbo,
                                            Azioni azioni, QPointer<QWidget> lista,
                                            std::optional<ResultMap> *esito) {
    QPointer<TimeQuadriFerieV2Widget> self(this);
    switch (azioni) {
    case Azioni::nessuna:
        // The inner lambda is the coroutine and has no captures, so its task does not depend on
        // the temporary lambda that created it.
        return [] { return []() -> QCoro::Task<void> { co_return; }(); };
    case Azioni::primoLivello:
        return [self, r, verbo]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The decision is the user's: it is written and mailed even when
            // the page is closed meanwhile; the page stays whole until then.
            const LavoroDiPagina lavoro(self);
            if (verbo == QLatin1String("approva"))
                co_await approvaPrimoLivello(self, r);
            else
                co_await rifiutaPrimoLivello(self, r);
        };
    case Azioni::diretta:
    case Azioni::rivalutazione:
        break;
    }
    DecisioneQuadri d;
    // The mail address follows the level the request is at: the quadro's for level 2, the
    // referente's otherwise.
    d.emailDestinatario = r.livelloRichiesta() == 2 ? r.quadroEmail() : r.referenteEmail();
    d.titoloCaricamento = verbo == QLatin1String("approva")
                              ? QStringLiteral("Ferie in Approvazione")
                              : QStringLiteral("Ferie in Negazione");
    const QString id = r.reference().id();
    // Only the id and the verb are fixed now. The call is made when the frame runs this function,
    // and the user's e-mail is read at that moment.
    d.chiama = [id, verbo] {
        return chiamaProcessaApprovazioneFerie(id, verbo, currentUserEmail());
    };
    if (azioni == Azioni::rivalutazione) {
        // Read while the handler is being made, not at the click, so the frame is told what the
        // card's record said.
        const bool chiesta = r.rivalutazioneRichiesta();
        return [self, d, chiesta]() -> QCoro::Task<void> {
            if (self)
                co_await self->m_cornice->decidiSuRivalutazione(chiesta, d);
        };
    }
    return [self, d, lista, esito]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // The slot lies inside the page's model, so a non-null pointer alone does not prove it is
        // still there; the test on self does. A null slot means the result is not kept.
        const std::function<void(const ResultMap &)> memorizza = [self, esito](const ResultMap &e) {
            if (self && esito)
                *esito = e;
        };
        co_await self->m_cornice->decisioneDiretta(lista, d, memorizza);
    };
}

// Reads the request again and returns the fresh copy only if it still awaits this user: same
// referente, state "zero", level 1. This stops a decision based on an old card, for example when
// the request was decided from another device. A failed read also gives nullopt, so callers cannot
// tell the two cases apart.
QCoro::Task<std::optional<FerieRecord>>
TimeQuadriFerieV2Widget::richiestaAncoraMia(FerieRecord richiesta) {
    const db::DocumentReference documento = richiesta.reference();
    const core::Result<FerieRecord> letta = co_await FerieRecord::getDocumentOnce(documento);
    if (!letta.ok())
        co_return std::nullopt;
    const FerieRecord &r = letta.value();
    // Both addresses are normalized before the comparison. The test for an empty one keeps a user
    // without an e-mail from matching a request without a referente.
    const bool mia =
        emailNormalizzata(r.referenteEmail()) == emailNormalizzata(currentUserEmail()) &&
        !emailNormalizzata(currentUserEmail()).isEmpty();
    if (!mia || r.statoRichiesta() != QLatin1String("zero") || r.livelloRichiesta() != 1)
        co_return std::nullopt;
    co_return r;
}

// Finds the index entry that mirrors a request by comparing its fields. It must run before the
// write, because it looks for state "zero" and level 1, and the decision changes one of the two. A
// failed query and an unmatched one both give nullopt, which scriviPrimoLivello accepts.
QCoro::Task<std::optional<TutteLeRichiesteRecord>>
TimeQuadriFerieV2Widget::vocePrimoLivello(FerieRecord r) {
    // Without an employee number the entry cannot be told apart from others'.
    if (r.idUtente() <= 0)
        co_return std::nullopt;
    const QString azienda = aziendaMia();
    const QueryBuilder costruttore = [r, azienda](db::Query q) {
        const auto uguale = [](db::Query q, const char *campo, const db::Value &v) {
            return q.where(db::FieldPath(QString::fromLatin1(campo)), db::Op::Equal, v);
        };
        q = uguale(q, "statoRichiesta", db::Value(QStringLiteral("zero")));
        q = uguale(q, "livelloPermesso", db::Value(qint64(1)));
        q = uguale(q, "azienda", db::Value(azienda));
        // A missing date is not skipped: it is compared with a default db::Value, so the number of
        // conditions stays the same.
        q = uguale(q, "inizioFerie", r.hasInizio() ? db::Value(r.inizio()) : db::Value());
        q = uguale(q, "fineFerie", r.hasFine() ? db::Value(r.fine()) : db::Value());
        q = uguale(q, "IdUtente", db::Value(qint64(r.idUtente())));
        return uguale(q, "tipoRichiesta", db::Value(QStringLiteral("ferie")));
    };
    // Options and task are named before the wait (g++ 12 destroys temporaries there twice).
    QueryOptions opzioni;
    opzioni.queryBuilder = costruttore;
    // One record is enough, since only the first is used; if several entries match, the others are
    // left as they are.
    opzioni.singleRecord = true;
    QCoro::Task<core::Result<QList<TutteLeRichiesteRecord>>> lettura =
        queryTutteLeRichiesteRecordOnce(opzioni);
    const core::Result<QList<TutteLeRichiesteRecord>> voci = co_await std::move(lettura);
    if (!voci.ok() || voci.value().isEmpty())
        co_return std::nullopt;
    co_return voci.value().first();
}

// The write shared by approval and rejection: check the request, find its index entry, then commit
// both changes. It returns the fresh request with the entry, or nullopt when nothing was written,
// in which case the error has been shown if the page is still there. Arguments are taken by value
// because the coroutine reads them after suspending, when the caller's objects may be gone. The
// page is touched only after testing self.
QCoro::Task<std::optional<TimeQuadriFerieV2Widget::PrimoLivelloScritto>>
TimeQuadriFerieV2Widget::scriviPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self,
                                            FerieRecord richiesta, QString campo, QVariant valore,
                                            QString campoIndice, bool approvazione) {
    const std::optional<FerieRecord> r = co_await richiestaAncoraMia(richiesta);
    if (!r) {
        if (self)
            mostraErrore(self, kNonPiuInAttesa);
        co_return std::nullopt;
    }
    const std::optional<TutteLeRichiesteRecord> voce = co_await vocePrimoLivello(*r);
    // The entry found is also kept in the model, in the field for the kind of decision, and an
    // unmatched search clears it. The write below uses the local copy and so does not need the
    // page.
    if (self)
        (approvazione ? self->m_model->indiceApprovazione : self->m_model->indiceRifiuto) = voce;
    // The same value goes to both documents, though the field may be named differently: approval
    // writes 2 to livelloRichiesta and livelloPermesso, rejection writes "negativo" to
    // statoRichiesta in both.
    const db::Value nuovo = valore.typeId() == QMetaType::QString
                                ? db::Value(valore.toString())
                                : db::Value(qint64(valore.toLongLong()));
    // The request and its index entry change together or not at all.
    db::WriteBatch batch = firestore().batch();
    batch.update(r->reference(), db::FieldUpdates{{db::FieldPath(campo), nuovo}});
    // With no index entry the batch holds the request alone and the decision is still written.
    if (voce)
        batch.update(voce->reference(),
                     db::FieldUpdates{{db::FieldPath(QStringLiteral("dataAggiornamento")),
                                       db::Value(core::clock().now())},
                                      {db::FieldPath(campoIndice), nuovo}});
    // Callers send mail only after this succeeds, so nobody is told of a decision that was not
    // stored.
    const core::Status esito = co_await batch.commit();
    if (!esito.ok()) {
        if (self)
            mostraErrore(self, QStringLiteral("Errore: ") + esito.error().message);
        co_return std::nullopt;
    }
    co_return PrimoLivelloScritto{*r, voce};
}

// Approval at the first level raises livelloRichiesta from 1 to 2 and leaves the state at "zero".
// The request thus moves from the referente's first tab to the second, and now meets the level and
// state filters of the quadro's and HR's waiting lists.
QCoro::Task<void>
TimeQuadriFerieV2Widget::approvaPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self,
                                             FerieRecord richiesta) {
    const std::optional<PrimoLivelloScritto> scritto =
        co_await scriviPrimoLivello(self, richiesta, QStringLiteral("livelloRichiesta"), qint64(2),
                                    QStringLiteral("livelloPermesso"), true);
    if (!scritto)
        co_return;
    const std::optional<FerieRecord> r = scritto->richiesta;
    const std::optional<TutteLeRichiesteRecord> voce = scritto->voce;
    // The mails depend on the index entry: without one the approval stands, but neither the
    // employee nor the quadro is written to.
    if (voce) {
        const QString mio = nomeMio();
        inviaEmail(r->email(), QStringLiteral("Richiesta ferie Approvata PRIMO livello"),
                   timeEmailMessagUtentferieAppLiv1(giorno(r->hasInizio(), r->inizio()),
                                                    giorno(r->hasFine(), r->fine()),
                                                    r->nomeUtente(), mio));
        inviaEmail(r->quadroEmail(), QStringLiteral("Ferie Approvate PRIMO livello da ") + mio,
                   QStringLiteral("Le ferie di ") + r->nomeUtente() +
                       QStringLiteral(" sono state approvate al primo livello da ") + mio);
    }
    // The page may have closed during the waits, so only the refresh depends on it; the write and
    // the mails do not.
    if (self)
        self->m_cornice->aggiorna();
}

// Rejection sets the state to "negativo" and leaves the level at 1. The referente's rejected tab
// shows it because it has no level filter, while the quadro's and HR's rejected tabs ask for level
// 2 and do not. The company's lists record is then read to find HR's address.
QCoro::Task<void>
TimeQuadriFerieV2Widget::rifiutaPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self,
                                             FerieRecord richiesta) {
    const std::optional<PrimoLivelloScritto> scritto = co_await scriviPrimoLivello(
        self, richiesta, QStringLiteral("statoRichiesta"), QStringLiteral("negativo"),
        QStringLiteral("statoRichiesta"), false);
    if (!scritto)
        co_return;
    const std::optional<FerieRecord> r = scritto->richiesta;
    const std::optional<TutteLeRichiesteRecord> voce = scritto->voce;
    if (voce) {
        // The company comes from the request itself, not from the current user's record.
        const QString aziendaRichiesta = r->azienda();
        const QueryBuilder perAzienda = [aziendaRichiesta](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal,
                           db::Value(aziendaRichiesta));
        };
        QueryOptions opzioni;
        opzioni.queryBuilder = perAzienda;
        opzioni.singleRecord = true;
        QCoro::Task<core::Result<QList<ListeRecord>>> lettura = queryListeRecordOnce(opzioni);
        const core::Result<QList<ListeRecord>> liste = co_await std::move(lettura);
        // The rejection is already stored here, so a failed or empty read does not end the
        // coroutine: it only leaves the lists record unset, and the remaining mails still go out.
        const std::optional<ListeRecord> listeAzienda =
            liste.ok() && !liste.value().isEmpty()
                ? std::optional<ListeRecord>(liste.value().first())
                : std::nullopt;
        if (self)
            self->m_model->listeAzienda = listeAzienda;
        const QString mio = nomeMio();
        const QString inizio = dMy(r->hasInizio(), r->inizio());
        const QString fine = dMy(r->hasFine(), r->fine());
        inviaEmail(r->email(), QStringLiteral("La tua richiesta ferie è stata NEGATA"),
                   QStringLiteral("La tua richiesta dal ") + inizio + QStringLiteral(" al ") +
                       fine + QStringLiteral("  è stata NEGATA"));
        // HR and the quadro get the same subject and text, naming the employee and who rejected;
        // the employee's own mail above is worded separately.
        const QString oggetto =
            QStringLiteral("Richiesta Ferie  ") + r->nomeUtente() + QStringLiteral(" NEGATA");
        const QString testo = QStringLiteral("La richiesta ferie di  ") + r->nomeUtente() +
                              QStringLiteral(" dal  ") + inizio + QStringLiteral(" al  ") + fine +
                              QStringLiteral(" è stata NEGATA da parte di  ") + mio;
        inviaEmail(listeAzienda ? listeAzienda->emailHR() : QString(), oggetto, testo);
        inviaEmail(r->quadroEmail(), oggetto, testo);
    }
    if (self)
        self->m_cornice->aggiorna();
}

} // namespace orv
