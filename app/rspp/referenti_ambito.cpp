/*
 * Finds the people who answer for a set of companies and keeps them on screen as live data
 * changes. The constructor subscribes to the group settings; listeArrivate turns them into the
 * covering companies and starts up to four user queries, split by whether the signed-in user
 * reaches each company. Each answer lands in its own optional member, and ridisegna rebuilds the
 * shown widget from what has arrived so far, with the HR list given at construction as fallback.
 * PopupReferentiAmbito only lays out two finished lists.
 */
#include "rspp/referenti_ambito.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/aziende_in_query.h"
#include "rspp/componenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "rspp/requisiti_dipendenti.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace orv {

namespace {

// One query takes at most 30 companies.
constexpr int kMassimoIn = 30;

// Selects users who meet both conditions: their company is one of aziende, and campo equals
// valore. With "isRspp" and true it gives the safety officers of those companies. The caller must
// keep aziende within kMassimoIn, since nothing is split here.
QueryOptions utentiDi(const QStringList &aziende, const QString &campo, const db::Value &valore) {
    db::Array valori;
    for (const QString &a : aziende)
        valori << db::Value(a);
    QueryOptions opzioni;
    // The values are captured by copy because the builder may run after this function has
    // returned.
    opzioni.queryBuilder = [valori, campo, valore](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::In, db::Value(valori))
            .where(db::FieldPath(campo), db::Op::Equal, valore);
    };
    return opzioni;
}

// The settings of the companies whose group lists a company of the scope, one
// `aziendeGrup array-contains-any` query per 30 companies, joined in order: the
// scope is in the query, so a server can give them without the rest.
core::Stream<QList<ListeRecord>> listeDeiGruppiDi(const QStringList &ambito) {
    const QList<QStringList> gruppi = gruppiAziendePerQuery(ambito);
    // An empty scope leaves nothing to ask, so a stream with one empty list stands in and the
    // subscriber still gets an answer.
    if (gruppi.isEmpty())
        return core::Stream<QList<ListeRecord>>::just({});
    std::vector<core::Stream<QList<ListeRecord>>> flussi;
    for (const QStringList &gruppo : gruppi) {
        db::Array nomi;
        for (const QString &a : gruppo)
            nomi << db::Value(a);
        QueryOptions opzioni;
        opzioni.queryBuilder = [nomi](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("aziendeGrup")), db::Op::ArrayContainsAny,
                           db::Value(nomi));
        };
        flussi.push_back(queryListeRecord(opzioni));
    }
    // combineLatest waits until each query has answered once, then emits again on any change. A
    // record whose group lists companies from two batches appears twice here; the constructor's
    // map, keyed by company, folds the copies together.
    return core::map(core::combineLatest(std::move(flussi)),
                     [](const std::vector<QList<ListeRecord>> &parti) {
                         QList<ListeRecord> tutte;
                         for (const QList<ListeRecord> &p : parti)
                             tutte += p;
                         return tutte;
                     });
}

// The safety officers of companies the user does not reach, asked by what
// links them to the scope instead of by their company: those who follow a
// scope company. Only those of `fuori` are kept. The scope is in the query, so a server can
// give them without opening those companies' other people.
core::Stream<QList<UsersRecord>> referentiEsterni(const QStringList &ambito,
                                                  const QStringList &fuori, const QString &lista,
                                                  const QString &campo, const db::Value &valore) {
    // The batches are made from the scope, not from fuori: the query filters on the field named by
    // lista, and the company of each user is checked only after the answer arrives.
    const QList<QStringList> gruppi = gruppiAziendePerQuery(ambito);
    if (gruppi.isEmpty() || fuori.isEmpty())
        return core::Stream<QList<UsersRecord>>::just({});
    std::vector<core::Stream<QList<UsersRecord>>> flussi;
    for (const QStringList &gruppo : gruppi) {
        db::Array nomi;
        for (const QString &a : gruppo)
            nomi << db::Value(a);
        QueryOptions opzioni;
        opzioni.queryBuilder = [nomi, lista, campo, valore](db::Query q) {
            return q.where(db::FieldPath(campo), db::Op::Equal, valore)
                .where(db::FieldPath(lista), db::Op::ArrayContainsAny, db::Value(nomi));
        };
        flussi.push_back(queryUsersRecord(opzioni));
    }
    return core::map(core::combineLatest(std::move(flussi)),
                     [fuori](const std::vector<QList<UsersRecord>> &parti) {
                         // One officer can come back from several batches. With 35 scope companies
                         // split into 30 and 5, someone following the 3rd and the 33rd is in both
                         // answers, so the reference path decides who has been seen already and
                         // the first copy is kept.
                         QList<UsersRecord> tenuti;
                         QSet<QString> visti;
                         for (const QList<UsersRecord> &p : parti)
                             for (const UsersRecord &u : p)
                                 if (fuori.contains(u.azienda()) &&
                                     !visti.contains(u.reference().path())) {
                                     visti.insert(u.reference().path());
                                     tenuti << u;
                                 }
                         return tenuti;
                     });
}

// The HR offices of the covering companies the user does not reach, one query
// per company: a server then reads that company's group for the query.
core::Stream<QList<UsersRecord>> hrDelleAziende(const QStringList &fuori) {
    if (fuori.isEmpty())
        return core::Stream<QList<UsersRecord>>::just({});
    std::vector<core::Stream<QList<UsersRecord>>> flussi;
    for (const QString &azienda : fuori) {
        QueryOptions opzioni;
        opzioni.queryBuilder = [azienda](db::Query q) {
            return q
                .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda))
                .where(db::FieldPath(QStringLiteral("livelloGestione")), db::Op::Equal,
                       db::Value(QStringLiteral("QuadroHR")));
        };
        flussi.push_back(queryUsersRecord(opzioni));
    }
    // No check for repeats is needed: the companies come from a set and a user record has one
    // company, so no user matches two of these queries.
    return core::map(core::combineLatest(std::move(flussi)),
                     [](const std::vector<QList<UsersRecord>> &parti) {
                         QList<UsersRecord> tutti;
                         for (const QList<UsersRecord> &p : parti)
                             tutti += p;
                         return tutti;
                     });
}

// Turns user records into the entries the scope functions work on, leaving out users who are
// switched off. A record without the onOff field counts as active; only an explicit false drops
// it.
QList<ReferenteAmbito> operativi(const QList<UsersRecord> &utenti) {
    QList<ReferenteAmbito> out;
    for (const UsersRecord &u : utenti)
        if (!u.hasOnOff() || u.onOff())
            out << ReferenteAmbito{NomeDipendenteRspp(u).nomeRspp(), u.azienda(),
                                   u.aziendeGestiteRspp()};
    return out;
}

} // namespace

ReferentiAmbito::ReferentiAmbito(QStringList ambito, QList<ReferenteAmbito> hrNoti,
                                 Costruttore costruttore, QWidget *parent)
    : QWidget(parent)
    , m_ambito(std::move(ambito))
    , m_hrNoti(std::move(hrNoti))
    , m_costruttore(std::move(costruttore)) {
    setObjectName(QStringLiteral("referenti_ambito"));
    // The layout must exist before the first ridisegna, which adds the built widget to it.
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Drawn once before any data: m_conQuery is still false, so the builder gets the known HR list
    // and no safety officers.
    ridisegna();
    QPointer<ReferentiAmbito> self(this);
    m_liste = listeDeiGruppiDi(m_ambito).subscribe(
        [self](const QList<ListeRecord> &liste) {
            // The callback holds a QPointer, which turns null when the widget is destroyed, so a
            // late answer is dropped.
            if (!self)
                return;
            // The later record of a company wins.
            MappaGruppi gruppi;
            for (const ListeRecord &r : liste)
                gruppi.insert(r.azienda(), r.aziendeGrup());
            self->listeArrivate(gruppi);
        },
        [](const core::StreamError &e) {
            qWarning().noquote() << "Referenti: lettura delle liste fallita" << e.code << e.message;
        });
}

// Runs on each change of the group settings. It works out which companies cover the scope and
// restarts the user queries only if that set has changed.
void ReferentiAmbito::listeArrivate(const MappaGruppi &gruppi) {
    m_gruppi = gruppi;
    const QSet<QString> insieme = aziendeCoprenti(gruppi, m_ambito);
    QStringList coprenti(insieme.cbegin(), insieme.cend());
    // A QSet has no fixed order. Sorting makes equal sets give equal keys, and also makes the cut
    // to kMassimoIn below pick the same companies each time.
    std::sort(coprenti.begin(), coprenti.end());
    const QString chiave = coprenti.join(QLatin1Char('|'));
    // Same companies, so the running queries stay valid. The groups themselves may still differ,
    // and hrPerAmbito reads m_gruppi, hence the redraw.
    if (m_conQuery && chiave == m_chiave) {
        ridisegna();
        return;
    }
    m_chiave = chiave;
    // The subscriptions go first and their results after, so people of the previous companies are
    // not mixed with those of the new ones.
    m_queryHr.reset();
    m_queryRspp.reset();
    m_queryHrFuori.reset();
    m_queryRsppFuori.reset();
    m_hr.reset();
    m_rspp.reset();
    m_hrFuori.reset();
    m_rsppFuori.reset();
    // With no covering company no query is started, and ridisegna goes back to the known HR list.
    m_conQuery = !coprenti.isEmpty();
    if (m_conQuery) {
        // mid returns the whole list when it has 30 entries or fewer.
        const QStringList prime = coprenti.mid(0, kMassimoIn);
        // The platform operator reaches every company.
        const std::optional<UsersRecord> utente = currentUserRecord();
        const bool tutte = utente && isAmministratore(utente->livelloGestione());
        // The group of the user's company is among the settings just read
        // when it lists a company of the scope.
        const QStringList raggiunte =
            utente ? aziendeRaggiungibili(*utente, gruppi.value(utente->azienda().trimmed()))
                   : QStringList();
        QStringList proprie, fuori;
        // The conditional picks one of the two lists itself, not a copy, and the name is appended
        // to it. With A, B and C covering and only A and C reached, proprie is A, C and fuori is
        // B.
        for (const QString &a : prime)
            (tutte || raggiunte.contains(a) ? proprie : fuori) << a;
        QPointer<ReferentiAmbito> self(this);
        // Makes the pair of callbacks for one query. The pointer to member says which of the four
        // optionals the answer fills, so the queries share one handler.
        const auto segui = [self](std::optional<QList<UsersRecord>> ReferentiAmbito::*dove) {
            return std::make_pair(
                [self, dove](const QList<UsersRecord> &utenti) {
                    if (!self)
                        return;
                    // An empty list also sets the optional. That is how ridisegna tells "answered,
                    // nobody found" from "not answered yet".
                    self.data()->*dove = utenti;
                    self->ridisegna();
                },
                [](const core::StreamError &e) {
                    // A failed read keeps the fallback.
                    qWarning().noquote()
                        << "Referenti: lettura utenti fallita" << e.code << e.message;
                });
        };
        const auto chiedi = [&](const QStringList &aziende,
                                std::optional<QList<UsersRecord>> ReferentiAmbito::*hrDove,
                                core::Subscription &hrQuery,
                                std::optional<QList<UsersRecord>> ReferentiAmbito::*rsppDove,
                                core::Subscription &rsppQuery) {
            // Without companies the two optionals stay unset, so this half neither replaces the
            // fallback nor holds back the other half.
            if (aziende.isEmpty())
                return;
            const auto hr = segui(hrDove);
            hrQuery = queryUsersRecord(utentiDi(aziende, QStringLiteral("livelloGestione"),
                                                db::Value(QStringLiteral("QuadroHR"))))
                          .subscribe(hr.first, hr.second);
            const auto rspp = segui(rsppDove);
            rsppQuery =
                queryUsersRecord(utentiDi(aziende, QStringLiteral("isRspp"), db::Value(true)))
                    .subscribe(rspp.first, rspp.second);
        };
        chiedi(proprie, &ReferentiAmbito::m_hr, m_queryHr, &ReferentiAmbito::m_rspp, m_queryRspp);
        // For the platform operator fuori is empty, because every company went to proprie, so this
        // part is skipped.
        if (!fuori.isEmpty()) {
            // Asked only with the scope companies the user reaches.
            QStringList ambitoRaggiunto;
            for (const QString &a : m_ambito)
                if (raggiunte.contains(a.trimmed()))
                    ambitoRaggiunto << a;
            // One query per company for HR, while the officers are found through the scope. If
            // ambitoRaggiunto is empty, referentiEsterni answers with an empty list.
            const auto hr = segui(&ReferentiAmbito::m_hrFuori);
            m_queryHrFuori = hrDelleAziende(fuori).subscribe(hr.first, hr.second);
            const auto rspp = segui(&ReferentiAmbito::m_rsppFuori);
            m_queryRsppFuori =
                referentiEsterni(ambitoRaggiunto, fuori, QStringLiteral("aziendeGestiteRspp"),
                                 QStringLiteral("isRspp"), db::Value(true))
                    .subscribe(rspp.first, rspp.second);
        }
    }
    // Draws at once after the results were cleared, so the fallback is shown until the first
    // answers come.
    ridisegna();
}

// Rebuilds the content from the current members, whichever answers are in. It can run any number
// of times and in any order of arrival.
void ReferentiAmbito::ridisegna() {
    QList<ReferenteAmbito> hr = m_hrNoti;
    QList<ReferenteAmbito> rspp;
    // HR and officers are judged apart. Once either HR part has answered, even with nobody, its
    // result replaces m_hrNoti; the part still missing counts as empty.
    if (m_conQuery) {
        // Either part alone is shown when the other is refused.
        if (m_hr || m_hrFuori)
            hr = hrPerAmbito(operativi(m_hr.value_or(QList<UsersRecord>()) +
                                       m_hrFuori.value_or(QList<UsersRecord>())),
                             m_gruppi, m_ambito);
        if (m_rspp || m_rsppFuori)
            rspp = rsppPerAmbito(operativi(m_rspp.value_or(QList<UsersRecord>()) +
                                           m_rsppFuori.value_or(QList<UsersRecord>())),
                                 m_ambito);
    }
    // deleteLater destroys the old widget only back in the event loop, so it is hidden now to keep
    // it from showing beside the new one. The pointer is cleared because the builder may be absent
    // or return null.
    if (m_mostrato) {
        m_mostrato->hide();
        m_mostrato->deleteLater();
        m_mostrato = nullptr;
    }
    // Calling an empty std::function would throw, so without a builder nothing is shown.
    if (m_costruttore)
        m_mostrato = m_costruttore(this, hr, rspp);
    // Adding it to the layout also makes this widget its parent, whatever parent the builder used.
    if (m_mostrato)
        layout()->addWidget(m_mostrato);
}

namespace {

// One titled section: a row per person, or the text vuoto when there is nobody. The object names
// of the rows and of the empty label derive from nome, so the two sections can be told apart.
QWidget *sezioneReferenti(const QString &nome, const QString &titolo,
                          const QList<ReferenteAmbito> &referenti, const QString &vuoto) {
    auto *box = new QWidget;
    box->setObjectName(nome);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new TitoloSezionePopup(titolo, box));
    if (referenti.isEmpty()) {
        auto *v = new QLabel(vuoto, box);
        // Plain text keeps Qt from reading markup in the string.
        v->setTextFormat(Qt::PlainText);
        v->setObjectName(nome + QStringLiteral("_vuota"));
        v->setWordWrap(true);
        v->setStyleSheet(
            QStringLiteral("color: %1;").arg(TesselFlowTheme::of(box)->secondaryText().name()));
        l->addWidget(v);
    }
    for (const ReferenteAmbito &r : referenti) {
        auto *riga = new RiquadroPopup(Qt::white, Qt::black, 1.5, 12, box);
        riga->setObjectName(nome + QStringLiteral("_riga"));
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(10, 8, 10, 8);
        QFont grassetto = riga->font();
        grassetto.setPointSizeF(13);
        grassetto.setBold(true);
        QFont piccolo = riga->font();
        piccolo.setPointSizeF(11);
        // Stretch 1 gives the name the free width of the row; the company has no stretch.
        h->addWidget(new TestoRidotto(r.nome, grassetto, Qt::black, 1, Qt::AlignLeft, riga), 1);
        h->addWidget(new TestoRidotto(r.azienda, piccolo, Qt::black, 1, Qt::AlignRight, riga));
        l->addWidget(riga);
    }
    return box;
}

QLabel *titoloReferenti() {
    auto *t = new QLabel(QStringLiteral("Referenti dell'ambito"));
    t->setTextFormat(Qt::PlainText);
    QFont f = t->font();
    f.setPointSizeF(16);
    f.setBold(true);
    t->setFont(f);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// The body of the popup: both sections in one column, wrapped by scorrimentoPopup. Each section is
// built without a parent and gets one when the column's layout takes it.
QWidget *corpoReferenti(const QList<ReferenteAmbito> &hr, const QList<ReferenteAmbito> &rspp) {
    auto *colonna = new QWidget;
    auto *l = new QVBoxLayout(colonna);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(sezioneReferenti(QStringLiteral("referenti_hr"),
                                  QStringLiteral("HR di riferimento"), hr,
                                  QStringLiteral("Nessun utente HR per queste aziende")));
    l->addWidget(sezioneReferenti(QStringLiteral("referenti_rspp"), QStringLiteral("RSPP"), rspp,
                                  QStringLiteral("Nessun RSPP assegnato a queste aziende")));
    // Takes up spare height at the bottom, so short sections stay at the top instead of spreading
    // out.
    l->addStretch();
    return scorrimentoPopup(colonna, 420);
}

} // namespace

// Title and body are made as arguments of the base constructor, before this object exists as a
// widget. That is why they come from free functions and have no parent at first.
PopupReferentiAmbito::PopupReferentiAmbito(const QList<ReferenteAmbito> &hr,
                                           const QList<ReferenteAmbito> &rspp, QWidget *parent)
    : CornicePopup({titoloReferenti(), corpoReferenti(hr, rspp)}, 320, false, parent) {
    setObjectName(QStringLiteral("popup_referenti"));
}

} // namespace orv
