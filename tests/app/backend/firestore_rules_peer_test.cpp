// The shipped rules file on the cloud database's own emulator, with a user of
// each role signed in through the sign-in emulator: who may read and write
// what, within and across companies.
#include "cucina_operatori/modifica_piatto.h"
#include "cucina_utenti/regole_carrello.h"
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/cloud/cloud_database.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/peers/firestore_emulator.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroNetworkReply>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace orv {
namespace {

using namespace std::chrono_literals;
using db::Database;
using db::Map;
using db::Op;
using db::Value;
using orv::test::FirebaseEmulator;
using orv::test::FirestoreEmulator;
using orv::test::run;

const QString kProject = QStringLiteral("demo-rules");

// Each role's account: its users document as the server keeps it. "Alfa" and
// "Alfa2" are one group (in Alfa's settings, `liste/alfa`); "Beta" is another
// company with its own employee 7.
struct Ruolo {
    const char *nome;
    Map utente;
};

const QList<Ruolo> &ruoli() {
    static const QList<Ruolo> tutti = {
        {"amministratore",
         {{"livelloGestione", "Amministratore"}, {"azienda", "Alfa"}, {"numeroID", 1}}},
        // HR of Alfa: its group comes from Alfa's settings, none on the account.
        {"hr",
         {{"livelloGestione", "QuadroHR"}, {"azienda", "Alfa"}, {"numeroID", 2}, {"grado", 1}}},
        // HR of Beta with a group on the account that Beta's settings lack:
        // the account's list gives nothing.
        {"hrGruppoSulConto",
         {{"livelloGestione", "QuadroHR"},
          {"azienda", "Beta"},
          {"numeroID", 20},
          {"aziendeGrup", db::Array{"Beta", "Alfa"}}}},
        {"cucina", {{"livelloGestione", "Cucina"}, {"azienda", "Alfa"}, {"numeroID", 3}}},
        {"capo", {{"azienda", "Alfa"}, {"numeroID", 4}, {"grado", 2}}},
        {"rspp",
         {{"azienda", "Studio"}, {"isRspp", true}, {"aziendeGestiteRspp", db::Array{"Beta"}}}},
        {"datore", {{"azienda", "Alfa"}, {"numeroID", 6}, {"datoreDi", "Alfa"}}},
        {"dipendente", {{"azienda", "Alfa"}, {"numeroID", 7}, {"grado", 1}, {"privacy", false}}},
        // HR of Alfa whose linked account is HR of Beta, as the server keeps it.
        {"hrCollegato",
         {{"livelloGestione", "QuadroHR"},
          {"azienda", "Alfa"},
          {"numeroID", 11},
          {"accountCollegati", db::Array{"hr@beta.example.com"}},
          {"aziendeCollegateHR", db::Array{"Beta"}}}},
        // A head of department with the same list: not HR, so it gives nothing.
        {"capoCollegato",
         {{"azienda", "Alfa"},
          {"numeroID", 12},
          {"grado", 2},
          {"aziendeCollegateHR", db::Array{"Beta"}}}},
        // A head of department whose sign-in has not verified its e-mail.
        {"nonverificato", {{"azienda", "Alfa"}, {"numeroID", 10}, {"grado", 2}}},
        // HR of "ALFA", whose settings would be kept where Alfa's are.
        {"hrMaiuscolo", {{"livelloGestione", "QuadroHR"}, {"azienda", "ALFA"}, {"numeroID", 30}}},
        {"hrZeta", {{"livelloGestione", "QuadroHR"}, {"azienda", "Zeta"}, {"numeroID", 40}}},
        // An employee of Delta, which Alfa's kitchen serves.
        {"delta", {{"azienda", "Delta"}, {"numeroID", 5}}},
    };
    return tutti;
}

enum class Azione { leggi, cerca, modifica, crea, elimina };

struct Filtro {
    const char *campo;
    Op op;
    Value valore;
};

struct Caso {
    const char *ruolo; // "nessuno": not signed in
    Azione azione;
    QString percorso; // a document, or a collection for cerca and crea
    QList<Filtro> filtri;
    Map dati;
    bool ammesso;
};

class RegoleCloud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (FirestoreEmulator::skipRequested())
            return;
        database = FirestoreEmulator::start(QStringLiteral(ORVANTO_RULES_FILE)).release();
        if (!database)
            return;
        accesso = FirebaseEmulator::start({QStringLiteral("auth")}).release();
    }
    static void TearDownTestSuite() {
        delete accesso;
        accesso = nullptr;
        delete database;
        database = nullptr;
    }

    void SetUp() override {
        if (FirestoreEmulator::skipRequested())
            GTEST_SKIP() << "ORVANTO_SKIP_CLOUD_PEERS=1";
        ASSERT_TRUE(database) << FirestoreEmulator::lastError().toStdString();
        ASSERT_TRUE(accesso) << FirebaseEmulator::lastError().toStdString();
        proprietario = apri(QStringLiteral("owner"));
        for (const Ruolo &r : ruoli())
            ASSERT_NO_FATAL_FAILURE(entra(QString::fromLatin1(r.nome), r.utente));
        connessioni.insert(QStringLiteral("nessuno"), apri(QString()));
        ASSERT_NO_FATAL_FAILURE(semina());
    }

    static std::shared_ptr<Database> apri(const QString &token) {
        db::CloudDatabaseOptions options;
        options.projectId = kProject;
        options.emulatorAddress = database->hostPort();
        options.deadline = 60s;
        if (!token.isEmpty())
            options.idToken = [token](bool) -> QCoro::Task<core::Result<QString>> {
                co_return token;
            };
        return db::openCloudDatabase(options).value();
    }

    // A new account in the sign-in emulator, signed in, with its users document.
    void entra(const QString &ruolo, Map utente) {
        auto auth = std::make_shared<auth::CloudAuthService>(
            auth::CloudAuthOptions{QStringLiteral("demo-key"), accesso->hostPort("auth")},
            std::make_shared<orv::test::FakeKeyring>());
        const QString email = ruolo + QStringLiteral("@example.com");
        auto user = run(auth->createUserWithEmailAndPassword(email, QStringLiteral("segreta-1")));
        if (!user.ok())
            user = run(auth->signInWithEmailAndPassword(email, QStringLiteral("segreta-1")));
        ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
        uid.insert(ruolo, user->uid);
        if (ruolo != QLatin1String("nonverificato")) {
            ASSERT_TRUE(run(accesso->markEmailVerified(user->uid))) << ruolo.toStdString();
            // A token of the verified account.
            const auto verificato =
                run(auth->signInWithEmailAndPassword(email, QStringLiteral("segreta-1")));
            ASSERT_TRUE(verificato.ok()) << verificato.error().message.toStdString();
        }
        utente.insert(QStringLiteral("email"), email);
        scrivi(QStringLiteral("users/") + user->uid, utente);

        db::CloudDatabaseOptions options;
        options.projectId = kProject;
        options.emulatorAddress = database->hostPort();
        options.deadline = 60s;
        options.idToken = [auth](bool forceRefresh) { return auth->idToken(forceRefresh); };
        connessioni.insert(ruolo, db::openCloudDatabase(options).value());
        servizi.insert(ruolo, auth);
    }

    // The error code of a batch committed by the role; empty when it went through.
    QString commit(const char *ruolo, const std::function<void(db::WriteBatch &)> &scrivi) {
        Database &d = *connessioni.value(QString::fromLatin1(ruolo));
        db::WriteBatch batch = d.batch();
        scrivi(batch);
        return run(batch.commit()).errorCode();
    }

    void scrivi(const QString &percorso, const Map &dati) {
        const core::Status fatto = run(proprietario->set(Database::doc(percorso), dati));
        ASSERT_TRUE(fatto.ok()) << percorso.toStdString() << ": "
                                << fatto.error().message.toStdString();
    }

    Value rif(const char *ruolo) const {
        return Value::reference(QStringLiteral("users/") + uid.value(QString::fromLatin1(ruolo)));
    }

    void semina() {
        const Value io = rif("dipendente");
        const QList<std::pair<QString, Map>> documenti = {
            {"users/beta7",
             {{"azienda", "Beta"},
              {"numeroID", 7},
              {"email", "b7@example.com"},
              {"onOff", true},
              {"noTimb", false}}},
            {"infoUtenti/alfa7",
             {{"azienda", "Alfa"}, {"idUtente", 7}, {"email", "dipendente@example.com"}}},
            {"infoUtenti/alfa8", {{"azienda", "Alfa"}, {"idUtente", 8}}},
            {"infoUtenti/alfa2x", {{"azienda", "Alfa2"}, {"idUtente", 9}}},
            {"infoUtenti/beta7", {{"azienda", "Beta"}, {"idUtente", 7}}},
            {"tutteLeRichieste/alfa7",
             {{"azienda", "Alfa"}, {"IdUtente", 7}, {"statoRichiesta", "zero"}}},
            {"tutteLeRichieste/beta7",
             {{"azienda", "Beta"}, {"IdUtente", 7}, {"statoRichiesta", "zero"}}},
            {"Ferie/alfa8", {{"azienda", "Alfa"}, {"idUtente", 8}, {"statoRichiesta", "zero"}}},
            {"timeComputoGiornaliero/alfa7", {{"azienda", "Alfa"}, {"IdUtente", 7}}},
            {"timeComputoGiornaliero/beta7", {{"azienda", "Beta"}, {"IdUtente", 7}}},
            {"documenti/alfa", {{"azienda", "Alfa"}, {"categoria", "valutazione_rischi"}}},
            {"documenti/beta", {{"azienda", "Beta"}, {"categoria", "valutazione_rischi"}}},
            {"documenti/mio",
             {{"azienda", "Alfa"}, {"categoria", "formazione"}, {"userId", uid["dipendente"]}}},
            {"liste/alfa", {{"azienda", "Alfa"}, {"aziendeGrup", db::Array{"Alfa", "Alfa2"}}}},
            {"liste/beta", {{"azienda", "Beta"}}},
            {"liste/tutte", {{"azienda", "TUTTE"}}},
            {"liste/gamma", {{"azienda", "Gamma"}, {"aziendeGrup", db::Array{"Gamma", "Beta"}}}},
            // Zeta's group lists, besides Zeta2, "TUTTE" and blank names.
            {"liste/zeta",
             {{"azienda", "Zeta"}, {"aziendeGrup", db::Array{"Zeta", "Zeta2", "TUTTE", "", " "}}}},
            {"infoUtenti/zeta2", {{"azienda", "Zeta2"}, {"idUtente", 1}}},
            {"infoUtenti/vuota", {{"azienda", " "}, {"idUtente", 1}}},
            {"infoUtenti/tutte", {{"azienda", "TUTTE"}, {"idUtente", 1}}},
            {"aziendePubbliche/alfa", {{"azienda", "Alfa"}}},
            {"cucineAziende/Alfa", {{"cucina", "mensaAlfa"}}},
            {"cucineAziende/Beta", {{"cucina", "mensaBeta"}}},
            {"app2Menu/alfa", {{"cucina", "mensaAlfa"}, {"name", "Pasta"}}},
            {"app2Menu/beta", {{"cucina", "mensaBeta"}, {"name", "Riso"}}},
            {"app2Carrello/mio", {{"cucina", "mensaAlfa"}, {"userRifRef", io}, {"numIdUser", 7}}},
            {"app2Carrello/altro",
             {{"cucina", "mensaAlfa"}, {"userRifRef", rif("capo")}, {"numIdUser", 4}}},
            {"app2Carrello/beta",
             {{"cucina", "mensaBeta"}, {"userRifRef", Value::reference("users/beta7")}}},
            // Alfa2, of HR's group, is served by another kitchen.
            {"cucineAziende/Alfa2", {{"cucina", "mensaAlfa2"}}},
            {"app2Carrello/alfa2",
             {{"cucina", "mensaAlfa2"},
              {"azienda", "Alfa2"},
              {"userRifRef", Value::reference("users/alfa2x")},
              {"numIdUser", 9}}},
            {"app2Ordini/alfa2",
             {{"cucina", "mensaAlfa2"},
              {"azienda", "Alfa2"},
              {"userRifRef", Value::reference("users/alfa2x")}}},
            {"app2Ordini/capo",
             {{"cucina", "mensaAlfa"}, {"userRifRef", rif("capo")}, {"numIdUser", 4}}},
            // Gamma's group lists Beta: its HR office and its safety officer
            // following Beta answer for Beta too; its other people do not.
            {"users/gammaHr",
             {{"azienda", "Gamma"},
              {"livelloGestione", "QuadroHR"},
              {"email", "hr@gamma.example.com"}}},
            {"users/gammaRspp",
             {{"azienda", "Gamma"}, {"isRspp", true}, {"aziendeGestiteRspp", db::Array{"Beta"}}}},
            {"users/gamma3",
             {{"azienda", "Gamma"}, {"numeroID", 3}, {"aziendeGrup", db::Array{"Gamma", "Beta"}}}},
            // Delta is served by Alfa's kitchen; Beta by its own.
            {"cucineAziende/Delta", {{"cucina", "mensaAlfa"}}},
            {"users/delta5", {{"azienda", "Delta"}, {"numeroID", 5}}},
            {"infoUtenti/delta5", {{"azienda", "Delta"}, {"idUtente", 5}}},
            {"Ferie/beta7", {{"azienda", "Beta"}, {"idUtente", 7}, {"statoRichiesta", "zero"}}},
            {"Richieste/beta7", {{"azienda", "Beta"}, {"idUtente", 7}}},
            {"richiesteTimbrature/beta7", {{"azienda", "Beta"}, {"idUtente", 7}}},
            {"richiestaTrasferta/beta7", {{"azienda", "Beta"}, {"IDutente", 7}}},
            {"Ferie/gamma3", {{"azienda", "Gamma"}, {"idUtente", 3}}},
            {"tutteLeRichieste/alfa2x",
             {{"azienda", "Alfa2"}, {"IdUtente", 9}, {"statoRichiesta", "zero"}}},
            {"Richieste/alfa2x", {{"azienda", "Alfa2"}, {"idUtente", 9}}},
            {"documenti/alfa2", {{"azienda", "Alfa2"}, {"categoria", "valutazione_rischi"}}},
            {"apertureDocumenti/rsppAlfa",
             {{"uid", uid["rspp"]}, {"azienda", "Alfa"}, {"documentoId", "alfa"}}},
            {"apertureDocumenti/rsppBeta",
             {{"uid", uid["rspp"]}, {"azienda", "Beta"}, {"documentoId", "beta"}}},
            // A cart of Beta's employee at Alfa's kitchen, and the leave
            // requests of item rows below.
            {"app2Carrello/betaInAlfa",
             {{"cucina", "mensaAlfa"},
              {"azienda", "Beta"},
              {"userRifRef", Value::reference("users/beta7")}}},
        };
        for (const auto &[percorso, dati] : documenti)
            ASSERT_NO_FATAL_FAILURE(scrivi(percorso, dati));
    }

    // The user path of a role ("users/<uid>"), for the table's "users/{ruolo}".
    QString percorsoDi(const QString &percorso) const {
        QString p = percorso;
        for (auto it = uid.cbegin(); it != uid.cend(); ++it)
            p.replace(QStringLiteral("{") + it.key() + QStringLiteral("}"), it.value());
        return p;
    }

    // The error code of the operation; empty when it went through.
    QString esegui(const Caso &c) {
        Database &d = *connessioni.value(QString::fromLatin1(c.ruolo));
        const QString percorso = percorsoDi(c.percorso);
        Map dati;
        for (auto it = c.dati.cbegin(); it != c.dati.cend(); ++it)
            dati.insert(it.key(), it.value().toString() == QLatin1String("{io}") ? rif(c.ruolo)
                                  : it.value().toString() == QLatin1String("{mioUid}")
                                      ? Value(uid.value(QString::fromLatin1(c.ruolo)))
                                      : it.value());
        switch (c.azione) {
        case Azione::leggi:
            return run(d.get(Database::doc(percorso))).errorCode();
        case Azione::cerca: {
            db::Query q(Database::collection(percorso));
            for (const Filtro &f : c.filtri) {
                Value v = f.valore;
                if (v.toString() == QLatin1String("{io}"))
                    v = rif(c.ruolo);
                q = q.where(db::FieldPath(QString::fromLatin1(f.campo)), f.op, v);
            }
            return run(d.get(q)).errorCode();
        }
        case Azione::modifica:
            return run(d.update(Database::doc(percorso), dati)).errorCode();
        case Azione::crea:
            return run(d.set(Database::doc(percorso), dati)).errorCode();
        case Azione::elimina:
            return run(d.remove(Database::doc(percorso))).errorCode();
        }
        return QStringLiteral("?");
    }

    // The signed-in role as an order sees it, with the number given.
    UtenteOrdine ordinante(const char *ruolo, qint64 numero, const char *azienda) const {
        const QString nome = QString::fromLatin1(ruolo);
        return {Database::doc(QStringLiteral("users/") + uid.value(nome)), numero,
                QStringLiteral("Cliente ") + nome, QString::fromLatin1(azienda),
                nome + QStringLiteral("@example.com")};
    }
    // The role's users document with `numeroID` set to `numero` (left out when null).
    void rinumera(const char *ruolo, const Value &numero) {
        const QString percorso = QStringLiteral("users/") + uid.value(QString::fromLatin1(ruolo));
        const auto letto = run(proprietario->get(Database::doc(percorso)));
        ASSERT_TRUE(letto.ok() && letto->exists()) << ruolo;
        Map dati = letto->data();
        if (numero.isNull())
            dati.remove(QStringLiteral("numeroID"));
        else
            dati.insert(QStringLiteral("numeroID"), numero);
        scrivi(percorso, dati);
    }
    App2MenuRecord piatto(const QString &id) {
        const auto letto = run(proprietario->get(Database::doc(QStringLiteral("app2Menu/") + id)));
        EXPECT_TRUE(letto.ok() && letto->exists()) << id.toStdString();
        return App2MenuRecord::fromSnapshot(letto.ok() ? *letto : db::DocumentSnapshot()).value();
    }
    // The order of `chi` at Alfa's kitchen, on a new cart and counter unless given.
    static OrdineDaScrivere ordine(const App2MenuRecord &p, const UtenteOrdine &chi) {
        return {p,
                chi,
                QStringLiteral("mensaAlfa"),
                QDateTime::currentDateTimeUtc(),
                std::nullopt,
                std::nullopt,
                std::nullopt};
    }
    // The program's order batch committed by `ruolo`. `ritocco` may change the
    // data of each new document first (0 the line, 1 the cart, 2 the counter,
    // 3 the own entry) or leave the write out (false).
    using Ritocco = std::function<bool(int, Map &)>;
    QString ordina(const char *ruolo, const OrdineDaScrivere &o, const Ritocco &ritocco = {},
                   RigaPreparata *scritta = nullptr) {
        return commit(ruolo, [&](db::WriteBatch &b) {
            db::WriteBatch tutto;
            const RigaPreparata riga = preparaOrdine(tutto, o);
            if (scritta)
                *scritta = riga;
            for (int i = 0; i < tutto.writes().size(); ++i) {
                db::WriteBatch::Write w = tutto.writes()[i];
                if (w.type == db::WriteBatch::Write::Type::Update)
                    b.update(w.reference, w.updates);
                else if (!ritocco || ritocco(i, w.data))
                    b.set(w.reference, w.data);
            }
        });
    }

    static inline FirestoreEmulator *database = nullptr;
    static inline FirebaseEmulator *accesso = nullptr;
    std::shared_ptr<Database> proprietario;
    QHash<QString, std::shared_ptr<Database>> connessioni;
    QHash<QString, std::shared_ptr<auth::CloudAuthService>> servizi;
    QHash<QString, QString> uid;
};

const char *nomeAzione(Azione a) {
    switch (a) {
    case Azione::leggi:
        return "get";
    case Azione::cerca:
        return "query";
    case Azione::modifica:
        return "update";
    case Azione::crea:
        return "set";
    case Azione::elimina:
        return "delete";
    }
    return "?";
}

std::string nomiFiltri(const QList<Filtro> &filtri) {
    std::string out;
    for (const Filtro &f : filtri)
        out += std::string(out.empty() ? "" : ", ") + f.campo;
    return out;
}

constexpr bool SI = true;
constexpr bool NO = false;
const Op EQ = Op::Equal;
const Op IN = Op::In;
const Op ANY = Op::ArrayContainsAny;

TEST_F(RegoleCloud, OgniRuoloLeggeEScriveSoloCioCheLeSuePagineUsano) {
    using A = Azione;
    const QList<Caso> casi = {
        // Not signed in: nothing at all.
        {"nessuno", A::leggi, "liste/tutte", {}, {}, NO},
        {"nessuno", A::cerca, "aziendePubbliche", {}, {}, NO},

        // An employee: the own account and records, the own company's settings and menu.
        {"dipendente", A::leggi, "users/{dipendente}", {}, {}, SI},
        {"dipendente", A::leggi, "users/{hr}", {}, {}, NO},
        {"dipendente", A::cerca, "users", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"dipendente", A::modifica, "users/{dipendente}", {}, {{"privacy", true}}, SI},
        {"dipendente",
         A::modifica,
         "users/{dipendente}",
         {},
         {{"livelloGestione", "Amministratore"}},
         NO},
        {"dipendente", A::modifica, "users/{dipendente}", {}, {{"grado", 4}}, NO},
        {"dipendente", A::modifica, "users/{dipendente}", {}, {{"puoUsareSibe", true}}, NO},
        {"dipendente", A::modifica, "users/{dipendente}", {}, {{"azienda", "Beta"}}, NO},
        {"dipendente", A::modifica, "users/{dipendente}", {}, {{"email", "altro@example.com"}}, NO},
        {"dipendente", A::modifica, "users/{capo}", {}, {{"privacy", true}}, NO},
        {"dipendente", A::crea, "users/nuovo", {}, {{"azienda", "Alfa"}}, NO},
        {"dipendente",
         A::crea,
         "users/{dipendente}",
         {},
         {{"livelloGestione", "Amministratore"}},
         NO},
        {"dipendente", A::leggi, "infoUtenti/alfa7", {}, {}, SI},
        {"dipendente",
         A::cerca,
         "infoUtenti",
         {{"idUtente", EQ, 7}, {"azienda", EQ, "Alfa"}},
         {},
         SI},
        {"dipendente", A::cerca, "infoUtenti", {{"idUtente", EQ, 7}}, {}, NO},
        {"dipendente", A::leggi, "infoUtenti/beta7", {}, {}, NO},
        {"dipendente", A::leggi, "infoUtenti/alfa8", {}, {}, NO},
        {"dipendente",
         A::modifica,
         "infoUtenti/alfa7",
         {},
         {{"listaAllergie", db::Array{"glutine"}}},
         SI},
        {"dipendente", A::modifica, "infoUtenti/alfa7", {}, {{"grado", 3}}, NO},
        {"dipendente",
         A::cerca,
         "tutteLeRichieste",
         {{"IdUtente", EQ, 7}, {"azienda", EQ, "Alfa"}},
         {},
         SI},
        {"dipendente",
         A::cerca,
         "tutteLeRichieste",
         {{"IdUtente", EQ, 7}, {"azienda", EQ, "Beta"}},
         {},
         NO},
        {"dipendente", A::leggi, "tutteLeRichieste/beta7", {}, {}, NO},
        {"dipendente", A::modifica, "tutteLeRichieste/alfa7", {}, {{"statoRichiesta", "uno"}}, NO},
        {"dipendente",
         A::cerca,
         "timeComputoGiornaliero",
         {{"azienda", EQ, "Alfa"}, {"IdUtente", EQ, 7}},
         {},
         SI},
        {"dipendente", A::leggi, "timeComputoGiornaliero/beta7", {}, {}, NO},
        {"dipendente", A::modifica, "timeComputoGiornaliero/alfa7", {}, {{"numTimb", 9}}, NO},
        {"dipendente", A::leggi, "documenti/mio", {}, {}, SI},
        {"dipendente", A::leggi, "documenti/alfa", {}, {}, NO},
        {"dipendente", A::leggi, "liste/alfa", {}, {}, SI},
        {"dipendente", A::leggi, "liste/tutte", {}, {}, SI},
        {"dipendente", A::leggi, "liste/beta", {}, {}, NO},
        {"dipendente", A::modifica, "liste/alfa", {}, {{"pausaMaxM", 30}}, NO},
        {"dipendente", A::cerca, "app2Menu", {{"cucina", EQ, "mensaAlfa"}}, {}, SI},
        {"dipendente", A::cerca, "app2Menu", {{"cucina", EQ, "mensaBeta"}}, {}, NO},
        {"dipendente", A::crea, "app2Menu/nuovo", {}, {{"cucina", "mensaAlfa"}}, NO},
        {"dipendente",
         A::cerca,
         "app2Carrello",
         {{"cucina", EQ, "mensaAlfa"}, {"userRifRef", EQ, "{io}"}},
         {},
         SI},
        {"dipendente", A::leggi, "app2Carrello/altro", {}, {}, NO},
        // A cart is made only with its first order's line (see below).
        {"dipendente",
         A::crea,
         "app2Carrello/nuovo",
         {},
         {{"cucina", "mensaAlfa"}, {"userRifRef", "{io}"}},
         NO},
        {"dipendente",
         A::crea,
         "app2Carrello/falso",
         {},
         {{"cucina", "mensaAlfa"}, {"numIdUser", 4}},
         NO},

        // HR: the people and records of the own group, never another company's.
        {"hr", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"hr", A::cerca, "infoUtenti", {{"azienda", IN, db::Array{"Alfa", "Alfa2"}}}, {}, SI},
        {"hr", A::cerca, "infoUtenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hr", A::cerca, "infoUtenti", {{"azienda", IN, db::Array{"Alfa", "Beta"}}}, {}, NO},
        {"hr", A::cerca, "infoUtenti", {}, {}, NO},
        {"hr", A::cerca, "users", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"hr", A::cerca, "users", {}, {}, NO},
        {"hr", A::leggi, "users/beta7", {}, {}, NO},
        {"hr", A::modifica, "users/{dipendente}", {}, {{"grado", 2}}, SI},
        {"hr", A::modifica, "users/{dipendente}", {}, {{"livelloGestione", "QuadroHR"}}, NO},
        {"hr", A::modifica, "users/{dipendente}", {}, {{"isRspp", true}}, NO},
        {"hr", A::modifica, "users/{dipendente}", {}, {{"azienda", "Beta"}}, NO},
        {"hr", A::modifica, "users/{hr}", {}, {{"grado", 4}}, NO},
        {"hr", A::modifica, "users/{hr}", {}, {{"livelloGestione", "Amministratore"}}, NO},
        {"hr", A::modifica, "users/{hr}", {}, {{"aziendeGrup", db::Array{"Alfa", "Beta"}}}, NO},
        {"hr", A::modifica, "users/beta7", {}, {{"grado", 2}}, NO},
        {"hr", A::modifica, "infoUtenti/alfa8", {}, {{"grado", 2}}, SI},
        {"hr", A::modifica, "infoUtenti/beta7", {}, {{"grado", 2}}, NO},
        {"hr", A::modifica, "infoUtenti/alfa8", {}, {{"azienda", "Beta"}}, NO},
        {"hr", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"hr", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Beta"}}, {}, NO},
        // The requests addressed to a referent, asked by the referent's e-mail.
        {"capo", A::cerca, "Richieste", {{"referenteEmail", EQ, "capo@example.com"}}, {}, SI},
        {"capo",
         A::cerca,
         "richiesteTimbrature",
         {{"referenteEmail", EQ, "capo@example.com"}},
         {},
         SI},
        {"capo", A::cerca, "Richieste", {{"referenteEmail", EQ, "hr@example.com"}}, {}, NO},
        {"dipendente", A::cerca, "Richieste", {{"referenteEmail", EQ, "capo@example.com"}}, {}, NO},
        // A company's proposed profile, kept under its name, even before it exists.
        {"hr", A::leggi, "profiliProposti/Alfa", {}, {}, SI},
        {"hr", A::leggi, "profiliProposti/Beta", {}, {}, NO},
        {"rspp", A::leggi, "profiliProposti/Beta", {}, {}, SI},
        {"dipendente", A::leggi, "profiliProposti/Alfa", {}, {}, NO},
        {"hr", A::modifica, "Ferie/alfa8", {}, {{"statoRichiesta", "uno"}}, NO},
        {"hr", A::modifica, "liste/alfa", {}, {{"pausaMaxM", 30}}, SI},
        {"hr", A::modifica, "liste/alfa", {}, {{"aziendeGrup", db::Array{"Alfa", "Beta"}}}, NO},
        {"hr", A::modifica, "liste/beta", {}, {{"pausaMaxM", 30}}, NO},
        {"hr", A::cerca, "documenti", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"hr", A::cerca, "documenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hr", A::crea, "aziendePubbliche/nuova", {}, {{"azienda", "Nuova"}}, NO},

        // The platform operator: every company.
        {"amministratore", A::cerca, "infoUtenti", {}, {}, SI},
        {"amministratore", A::cerca, "users", {}, {}, SI},
        {"amministratore",
         A::modifica,
         "users/{dipendente}",
         {},
         {{"livelloGestione", "Cucina"}},
         SI},
        {"amministratore", A::modifica, "liste/beta", {}, {{"aziendeGrup", db::Array{"Beta"}}}, SI},
        {"amministratore", A::crea, "aziendePubbliche/nuova", {}, {{"azienda", "Nuova"}}, SI},

        // The kitchen: its canteen's menu and orders, its company's diets.
        {"cucina", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa"}, {"idUtente", EQ, 7}}, {}, SI},
        {"cucina", A::cerca, "infoUtenti", {{"idUtente", EQ, 7}}, {}, NO},
        {"cucina", A::cerca, "infoUtenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"cucina", A::crea, "app2Menu/nuovo", {}, {{"cucina", "mensaAlfa"}, {"name", "Zuppa"}}, SI},
        {"cucina", A::crea, "app2Menu/altrui", {}, {{"cucina", "mensaBeta"}}, NO},
        {"cucina", A::modifica, "app2Menu/beta", {}, {{"name", "x"}}, NO},
        {"cucina", A::cerca, "app2Carrello", {{"cucina", EQ, "mensaAlfa"}}, {}, SI},
        {"cucina", A::cerca, "app2Carrello", {{"cucina", EQ, "mensaBeta"}}, {}, NO},
        // A customer's lines, asked by the cart's user (the customer page).
        {"cucina",
         A::cerca,
         "app2Ordini",
         {{"cucina", EQ, "mensaAlfa"},
          {"userRifRef", EQ, Value::reference("users/beta7")},
          {"dataMenu", EQ, Value(QDateTime(QDate(2026, 1, 7), QTime(12, 0), QTimeZone::utc()))}},
         {},
         SI},
        {"cucina",
         A::cerca,
         "app2Ordini",
         {{"cucina", EQ, "mensaBeta"}, {"userRifRef", EQ, Value::reference("users/beta7")}},
         {},
         NO},
        {"cucina", A::modifica, "app2Carrello/altro", {}, {{"statoCarrello", 1}}, SI},
        {"cucina", A::modifica, "users/{cucina}", {}, {{"livelloGestione", "Amministratore"}}, NO},
        {"cucina", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Alfa"}}, {}, NO},

        // A head of department: the own company's requests and people, no HR writes.
        {"capo",
         A::cerca,
         "tutteLeRichieste",
         {{"azienda", EQ, "Alfa"}, {"statoRichiesta", EQ, "zero"}},
         {},
         SI},
        {"capo", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"capo", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"capo", A::modifica, "users/{dipendente}", {}, {{"grado", 3}}, NO},
        {"capo", A::modifica, "infoUtenti/alfa8", {}, {{"grado", 3}}, NO},
        {"capo", A::modifica, "users/{capo}", {}, {{"grado", 3}}, NO},

        // The RSPP of Beta: Beta's archive and people, not Alfa's.
        {"rspp", A::cerca, "documenti", {{"azienda", IN, db::Array{"Beta"}}}, {}, SI},
        {"rspp", A::cerca, "documenti", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"rspp", A::cerca, "users", {{"azienda", IN, db::Array{"Beta"}}}, {}, SI},
        {"rspp", A::cerca, "users", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"rspp",
         A::modifica,
         "users/{rspp}",
         {},
         {{"aziendeGestiteRspp", db::Array{"Beta", "Alfa"}}},
         NO},
        {"rspp",
         A::crea,
         "documenti/nuovo",
         {},
         {{"azienda", "Beta"}, {"categoria", "nomine"}},
         SI},
        {"rspp",
         A::crea,
         "documenti/nuovoA",
         {},
         {{"azienda", "Alfa"}, {"categoria", "nomine"}},
         NO},

        // The archive's referents: the settings of the groups that list a
        // company of the user's, asked by group; not by an archive-less role,
        // not for another company's group and not the whole collection.
        {"rspp", A::cerca, "liste", {{"aziendeGrup", ANY, db::Array{"Beta"}}}, {}, SI},
        {"rspp", A::leggi, "liste/gamma", {}, {}, SI},
        {"rspp", A::cerca, "liste", {{"aziendeGrup", ANY, db::Array{"Alfa"}}}, {}, NO},
        {"rspp", A::cerca, "liste", {}, {}, NO},
        {"hr", A::cerca, "liste", {{"aziendeGrup", ANY, db::Array{"Alfa", "Alfa2"}}}, {}, SI},
        {"datore", A::cerca, "liste", {{"aziendeGrup", ANY, db::Array{"Alfa"}}}, {}, SI},
        {"dipendente", A::cerca, "liste", {{"aziendeGrup", ANY, db::Array{"Alfa"}}}, {}, NO},
        {"capo", A::leggi, "liste/gamma", {}, {}, NO},

        // The referents of another company whose group lists the user's: its
        // HR office asked by that company (its group read from its settings,
        // nothing on the accounts), the safety officers by the followed
        // companies; never that company's other people.
        {"rspp",
         A::cerca,
         "users",
         {{"azienda", EQ, "Gamma"}, {"livelloGestione", EQ, "QuadroHR"}},
         {},
         SI},
        {"rspp",
         A::cerca,
         "users",
         {{"livelloGestione", EQ, "QuadroHR"}, {"aziendeGrup", ANY, db::Array{"Beta"}}},
         {},
         NO},
        {"hr",
         A::cerca,
         "users",
         {{"azienda", EQ, "Gamma"}, {"livelloGestione", EQ, "QuadroHR"}},
         {},
         NO},
        {"rspp",
         A::cerca,
         "users",
         {{"isRspp", EQ, true}, {"aziendeGestiteRspp", ANY, db::Array{"Beta"}}},
         {},
         SI},
        {"rspp", A::leggi, "users/gammaHr", {}, {}, SI},
        {"rspp", A::leggi, "users/gammaRspp", {}, {}, SI},
        {"rspp", A::leggi, "users/gamma3", {}, {}, NO},
        {"rspp", A::cerca, "users", {{"azienda", EQ, "Gamma"}}, {}, NO},
        {"rspp", A::cerca, "users", {{"aziendeGrup", ANY, db::Array{"Beta"}}}, {}, NO},
        {"rspp",
         A::cerca,
         "users",
         {{"livelloGestione", EQ, "QuadroHR"}, {"aziendeGrup", ANY, db::Array{"Alfa"}}},
         {},
         NO},
        {"hr", A::leggi, "users/gammaHr", {}, {}, NO},
        {"rspp", A::modifica, "users/gammaHr", {}, {{"grado", 2}}, NO},
        {"capo",
         A::cerca,
         "users",
         {{"livelloGestione", EQ, "QuadroHR"}, {"aziendeGrup", ANY, db::Array{"Alfa"}}},
         {},
         NO},

        // The canteen across a group's kitchens: carts and lines carry the
        // orderer's company; HR reads those of its companies by company,
        // never through a kitchen (Alfa's serves Beta too); the company is
        // the orderer's own and set once.
        {"hr", A::cerca, "app2Carrello", {{"azienda", EQ, "Alfa2"}}, {}, SI},
        {"hr", A::cerca, "app2Carrello", {{"azienda", IN, db::Array{"Alfa", "Alfa2"}}}, {}, SI},
        {"hr", A::leggi, "app2Carrello/alfa2", {}, {}, SI},
        // The meal list and its detail sheet, as the page asks.
        {"hr",
         A::cerca,
         "app2Carrello",
         {{"azienda", EQ, "Alfa"},
          {"userRifRef", IN, db::Array{Value::reference("users/alfa7")}},
          {"statoCarrello", EQ, 2},
          {"dataMenu", Op::GreaterOrEqual,
           Value(QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()))},
          {"dataMenu", Op::Less,
           Value(QDateTime(QDate(2026, 2, 1), QTime(0, 0), QTimeZone::utc()))}},
         {},
         SI},
        {"hr",
         A::cerca,
         "app2Ordini",
         {{"azienda", EQ, "Alfa2"},
          {"userRifRef", EQ, Value::reference("users/alfa2x")},
          {"dataMenu", EQ, Value(QDateTime(QDate(2026, 1, 7), QTime(12, 0), QTimeZone::utc()))}},
         {},
         SI},
        // The own kitchen's carts and lines, asked by kitchen, would hold
        // Beta's: refused, with or without the person and the state.
        {"hr", A::cerca, "app2Carrello", {{"cucina", EQ, "mensaAlfa"}}, {}, NO},
        {"hr",
         A::cerca,
         "app2Carrello",
         {{"cucina", EQ, "mensaAlfa"},
          {"userRifRef", IN, db::Array{rif("dipendente")}},
          {"statoCarrello", EQ, 2}},
         {},
         NO},
        {"hr", A::cerca, "app2Ordini", {{"cucina", EQ, "mensaAlfa"}}, {}, NO},
        {"hr", A::leggi, "app2Carrello/mio", {}, {}, NO},
        {"hr", A::leggi, "app2Carrello/betaInAlfa", {}, {}, NO},
        {"cucina", A::leggi, "app2Carrello/betaInAlfa", {}, {}, SI},
        {"hr", A::cerca, "app2Carrello", {{"cucina", EQ, "mensaAlfa2"}}, {}, NO},
        {"hr", A::cerca, "app2Carrello", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hr", A::leggi, "app2Carrello/beta", {}, {}, NO},
        {"hr",
         A::cerca,
         "app2Ordini",
         {{"azienda", EQ, "Alfa2"}, {"userRifRef", EQ, Value::reference("users/alfa2x")}},
         {},
         SI},
        {"hr", A::modifica, "app2Carrello/alfa2", {}, {{"statoCarrello", 2}}, NO},
        {"capo", A::cerca, "app2Carrello", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"datore", A::cerca, "app2Carrello", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"datore", A::leggi, "app2Carrello/alfa2", {}, {}, NO},
        {"dipendente",
         A::crea,
         "app2Carrello/conAzienda",
         {},
         {{"cucina", "mensaAlfa"}, {"userRifRef", "{io}"}, {"azienda", "Alfa"}},
         NO},
        {"dipendente",
         A::crea,
         "app2Carrello/altraAzienda",
         {},
         {{"cucina", "mensaAlfa"}, {"userRifRef", "{io}"}, {"azienda", "Alfa2"}},
         NO},
        {"dipendente",
         A::crea,
         "app2Ordini/altraAzienda",
         {},
         {{"cucina", "mensaAlfa"}, {"userRifRef", "{io}"}, {"azienda", "Beta"}},
         NO},
        {"capo",
         A::crea,
         "app2Ordini/senzaAzienda",
         {},
         {{"cucina", "mensaAlfa"},
          {"userRifRef", "{io}"},
          {"quantita", 1},
          {"menuRifRef", Value::reference("app2Menu/alfa")}},
         NO},
        {"dipendente", A::modifica, "app2Carrello/mio", {}, {{"azienda", "Beta"}}, NO},
        {"dipendente", A::modifica, "app2Carrello/mio", {}, {{"azienda", "Alfa"}}, SI},
        {"dipendente", A::modifica, "app2Carrello/mio", {}, {{"azienda", "Alfa2"}}, NO},
        {"cucina", A::modifica, "app2Carrello/altro", {}, {{"azienda", "Alfa"}}, NO},
        {"cucina", A::modifica, "app2Carrello/altro", {}, {{"subTotale", 0.0}}, NO},
        {"dipendente", A::modifica, "app2Carrello/mio", {}, {{"subTotale", -100.0}}, NO},
        {"dipendente", A::modifica, "app2Carrello/mio", {}, {{"userRifRef", "x"}}, NO},
        // The cancellation's touch of the own line changes nothing. (The
        // employee is a kitchen user by now: the head of department orders.)
        {"capo", A::modifica, "app2Ordini/capo", {}, {{"cucina", "mensaAlfa"}}, SI},
        {"capo", A::modifica, "app2Ordini/capo", {}, {{"prezzo", 0}}, NO},
        {"hr", A::modifica, "app2Ordini/capo", {}, {{"cucina", "mensaAlfa"}}, NO},

        // A kitchen reads the people and diets of every company it serves,
        // whoever employs them, and no other company's.
        {"cucina", A::leggi, "users/delta5", {}, {}, SI},
        {"cucina", A::cerca, "infoUtenti", {{"azienda", EQ, "Delta"}, {"idUtente", EQ, 5}}, {}, SI},
        {"cucina", A::cerca, "users", {{"azienda", EQ, "Delta"}}, {}, SI},
        {"cucina", A::leggi, "users/beta7", {}, {}, NO},
        {"cucina", A::leggi, "infoUtenti/beta7", {}, {}, NO},
        {"cucina", A::cerca, "infoUtenti", {{"azienda", EQ, "Beta"}, {"idUtente", EQ, 7}}, {}, NO},
        {"capo", A::leggi, "users/delta5", {}, {}, NO},
        {"hr", A::leggi, "infoUtenti/delta5", {}, {}, NO},

        // HR with a linked account HR of Beta: Beta's requests and their
        // counts, nothing else of Beta, nor another company's requests.
        {"hrCollegato", A::cerca, "Ferie", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrCollegato",
         A::cerca,
         "Ferie",
         {{"azienda", EQ, "Beta"}, {"statoRichiesta", EQ, "zero"}, {"livelloRichiesta", EQ, 2}},
         {},
         SI},
        {"hrCollegato", A::cerca, "Richieste", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrCollegato", A::cerca, "richiesteTimbrature", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrCollegato", A::cerca, "richiestaTrasferta", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrCollegato", A::leggi, "Ferie/beta7", {}, {}, SI},
        // The settings of that company, which deciding its requests reads.
        {"hrCollegato", A::cerca, "liste", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrCollegato", A::cerca, "liste", {{"azienda", EQ, "Gamma"}}, {}, NO},
        {"capoCollegato", A::cerca, "liste", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hrCollegato", A::cerca, "Ferie", {{"azienda", EQ, "Gamma"}}, {}, NO},
        {"hrCollegato", A::leggi, "Ferie/gamma3", {}, {}, NO},
        {"hrCollegato", A::cerca, "Ferie", {}, {}, NO},
        {"hrCollegato", A::cerca, "infoUtenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        // The employee picker of that company: its people on and clocking in.
        {"hrCollegato",
         A::cerca,
         "users",
         {{"azienda", EQ, "Beta"}, {"onOff", EQ, true}, {"noTimb", EQ, false}},
         {},
         SI},
        {"hrCollegato", A::leggi, "users/beta7", {}, {}, SI},
        {"hrCollegato",
         A::cerca,
         "users",
         {{"azienda", EQ, "Gamma"}, {"onOff", EQ, true}, {"noTimb", EQ, false}},
         {},
         NO},
        {"hrCollegato", A::cerca, "users", {{"onOff", EQ, true}}, {}, NO},
        {"capoCollegato",
         A::cerca,
         "users",
         {{"azienda", EQ, "Beta"}, {"onOff", EQ, true}, {"noTimb", EQ, false}},
         {},
         NO},
        {"hr",
         A::cerca,
         "users",
         {{"azienda", EQ, "Beta"}, {"onOff", EQ, true}, {"noTimb", EQ, false}},
         {},
         NO},
        {"hrCollegato", A::cerca, "documenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hrCollegato", A::modifica, "Ferie/beta7", {}, {{"statoRichiesta", "uno"}}, NO},
        {"hrCollegato",
         A::modifica,
         "users/{hrCollegato}",
         {},
         {{"aziendeCollegateHR", db::Array{"Beta", "Gamma"}}},
         NO},
        {"capoCollegato", A::cerca, "Ferie", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hr", A::cerca, "Richieste", {{"azienda", EQ, "Beta"}}, {}, NO},

        // HR of a group: the requests and safety documents of each company of
        // the group in its company's settings; a group on the account alone
        // gives nothing.
        {"hr", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Alfa2"}}, {}, SI},
        {"hr", A::cerca, "Richieste", {{"azienda", EQ, "Alfa2"}}, {}, SI},
        {"hr", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa2"}}, {}, SI},
        {"hrGruppoSulConto", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Beta"}}, {}, SI},
        {"hrGruppoSulConto", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hrGruppoSulConto", A::leggi, "Richieste/alfa2x", {}, {}, NO},
        {"hrGruppoSulConto", A::cerca, "documenti", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hrGruppoSulConto", A::leggi, "documenti/alfa", {}, {}, NO},
        {"hrGruppoSulConto", A::cerca, "users", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hr", A::cerca, "documenti", {{"azienda", EQ, "Alfa2"}}, {}, SI},
        {"hr", A::cerca, "documenti", {{"azienda", IN, db::Array{"Alfa", "Alfa2"}}}, {}, SI},
        {"hr", A::leggi, "documenti/alfa2", {}, {}, SI},
        {"hr", A::leggi, "documenti/beta", {}, {}, NO},
        {"capo", A::leggi, "documenti/alfa2", {}, {}, NO},

        // What a consultant opened: the HR office of the document's company.
        {"hr",
         A::cerca,
         "apertureDocumenti",
         {{"uid", EQ, Value(uid.value(QStringLiteral("rspp")))}, {"azienda", EQ, "Alfa"}},
         {},
         SI},
        {"hr", A::leggi, "apertureDocumenti/rsppAlfa", {}, {}, SI},
        {"hr", A::leggi, "apertureDocumenti/rsppBeta", {}, {}, NO},
        {"hr", A::cerca, "apertureDocumenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"hr", A::cerca, "apertureDocumenti", {}, {}, NO},
        {"capo", A::cerca, "apertureDocumenti", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"rspp", A::leggi, "apertureDocumenti/rsppBeta", {}, {}, SI},
        // Openings are the server's: no client writes one, not even its own.
        {"rspp",
         A::crea,
         "apertureDocumenti/nuova",
         {},
         {{"uid", "{mioUid}"}, {"azienda", "Beta"}, {"documentoId", "beta"}},
         NO},
        {"hr",
         A::crea,
         "apertureDocumenti/falsa",
         {},
         {{"uid", "{mioUid}"}, {"azienda", "Alfa"}, {"documentoId", "alfa"}},
         NO},
        {"rspp", A::modifica, "apertureDocumenti/rsppBeta", {}, {{"azienda", "Alfa"}}, NO},
        {"rspp", A::elimina, "apertureDocumenti/rsppBeta", {}, {}, NO},
        {"hr", A::elimina, "apertureDocumenti/rsppAlfa", {}, {}, NO},
        // A request is read through its referent's e-mail only once the
        // sign-in has verified it.
        {"nonverificato",
         A::cerca,
         "Richieste",
         {{"referenteEmail", EQ, "nonverificato@example.com"}},
         {},
         NO},
        // Archive rows come from the archive's roles only.
        {"dipendente",
         A::crea,
         "documenti/proprio",
         {},
         {{"azienda", "Alfa"}, {"categoria", "formazione"}, {"userId", "{mioUid}"}},
         NO},
        {"hr", A::crea, "documenti/hrAlfa", {}, {{"azienda", "Alfa"}, {"categoria", "nomine"}}, SI},
        // The employee's own HR entry: made once, under its company and
        // number, with the sign-in's e-mail, which stays.
        {"dipendente",
         A::crea,
         "infoUtenti/secondo7",
         {},
         {{"azienda", "Alfa"}, {"idUtente", 7}, {"email", "dipendente@example.com"}},
         NO},
        {"dipendente",
         A::crea,
         "infoUtenti/Alfa_7",
         {},
         {{"azienda", "Alfa"}, {"idUtente", 7}, {"email", "altro@example.com"}},
         NO},
        {"dipendente",
         A::crea,
         "infoUtenti/Alfa_7",
         {},
         {{"azienda", "Alfa"}, {"idUtente", 7}, {"email", "dipendente@example.com"}},
         SI},
        {"dipendente",
         A::crea,
         "infoUtenti/Alfa_7",
         {},
         {{"azienda", "Alfa"}, {"idUtente", 7}, {"email", "dipendente@example.com"}},
         SI},
        {"dipendente", A::modifica, "infoUtenti/Alfa_7", {}, {{"email", "altro@example.com"}}, NO},
        {"dipendente", A::modifica, "infoUtenti/alfa7", {}, {{"email", "altro@example.com"}}, NO},
        // The journal: own entries, written again whole.
        {"dipendente",
         A::crea,
         "diagnosticaAzioni/d1",
         {},
         {{"uid", "{mioUid}"}, {"azione", "ordine_mensa"}},
         SI},
        {"dipendente",
         A::crea,
         "diagnosticaAzioni/d1",
         {},
         {{"uid", "{mioUid}"}, {"azione", "ordine_mensa"}, {"esito", "riuscita"}},
         SI},
        {"capo",
         A::crea,
         "diagnosticaAzioni/d1",
         {},
         {{"uid", "{mioUid}"}, {"azione", "altro"}},
         NO},
        {"capo", A::crea, "diagnosticaAzioni/d2", {}, {{"uid", "qualcuno"}, {"azione", "x"}}, NO},

        // A group that lists "TUTTE" and blank names: its companies, never
        // what every company shares nor a company without a name.
        {"hrZeta", A::cerca, "infoUtenti", {{"azienda", EQ, "Zeta2"}}, {}, SI},
        {"hrZeta",
         A::crea,
         "documenti/zeta2",
         {},
         {{"azienda", "Zeta2"}, {"categoria", "nomine"}},
         SI},
        {"hrZeta", A::leggi, "liste/tutte", {}, {}, SI},
        {"hrZeta", A::modifica, "liste/tutte", {}, {{"pausaMaxM", 30}}, NO},
        {"hrZeta", A::modifica, "liste/tutte", {}, {{"tipologiaAssenze", db::Array{"Ferie"}}}, NO},
        {"hrZeta",
         A::crea,
         "documenti/tutte",
         {},
         {{"azienda", "TUTTE"}, {"categoria", "nomine"}},
         NO},
        {"hrZeta", A::cerca, "documenti", {{"azienda", EQ, "TUTTE"}}, {}, NO},
        {"hrZeta", A::leggi, "infoUtenti/tutte", {}, {}, NO},
        {"hrZeta", A::modifica, "infoUtenti/tutte", {}, {{"grado", 2}}, NO},
        {"hrZeta", A::leggi, "infoUtenti/vuota", {}, {}, NO},
        {"hrZeta", A::crea, "documenti/vuoto", {}, {{"azienda", " "}, {"categoria", "nomine"}}, NO},
        {"hrZeta", A::cerca, "infoUtenti", {{"azienda", EQ, ""}}, {}, NO},

        // HR of "ALFA": Alfa's settings, kept under the same name in lower
        // case, are not its company's; nothing of Alfa or its group.
        {"hrMaiuscolo", A::cerca, "infoUtenti", {{"azienda", EQ, "ALFA"}}, {}, SI},
        {"hrMaiuscolo", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hrMaiuscolo", A::cerca, "infoUtenti", {{"azienda", EQ, "Alfa2"}}, {}, NO},
        {"hrMaiuscolo", A::leggi, "infoUtenti/alfa8", {}, {}, NO},
        {"hrMaiuscolo", A::modifica, "infoUtenti/alfa8", {}, {{"grado", 2}}, NO},
        {"hrMaiuscolo", A::cerca, "users", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hrMaiuscolo", A::modifica, "users/{dipendente}", {}, {{"grado", 2}}, NO},
        {"hrMaiuscolo", A::leggi, "liste/alfa", {}, {}, NO},
        {"hrMaiuscolo", A::modifica, "liste/alfa", {}, {{"pausaMaxM", 30}}, NO},
        {"hrMaiuscolo", A::cerca, "tutteLeRichieste", {{"azienda", EQ, "Alfa"}}, {}, NO},
        {"hrMaiuscolo", A::cerca, "documenti", {{"azienda", EQ, "Alfa2"}}, {}, NO},
        {"hrMaiuscolo",
         A::crea,
         "documenti/maiuscolo",
         {},
         {{"azienda", "Alfa"}, {"categoria", "nomine"}},
         NO},
        {"hrMaiuscolo", A::cerca, "app2Carrello", {{"azienda", EQ, "Alfa2"}}, {}, NO},
        {"hrMaiuscolo", A::leggi, "profiliProposti/Alfa", {}, {}, NO},

        // The employer of Alfa: Alfa's archive.
        {"datore", A::cerca, "documenti", {{"azienda", EQ, "Alfa"}}, {}, SI},
        {"datore", A::cerca, "documenti", {{"azienda", EQ, "Beta"}}, {}, NO},
        {"datore", A::modifica, "users/{datore}", {}, {{"datoreDi", "Beta"}}, NO},
    };
    for (const Caso &c : casi) {
        const QString codice = esegui(c);
        const bool passato = codice.isEmpty();
        EXPECT_EQ(passato, c.ammesso)
            << c.ruolo << " " << nomeAzione(c.azione) << " " << c.percorso.toStdString() << " ("
            << nomiFiltri(c.filtri) << "): " << (passato ? "allowed" : codice.toStdString());
        if (!passato && !c.ammesso) {
            EXPECT_EQ(codice, QStringLiteral("permission-denied"))
                << c.ruolo << " " << nomeAzione(c.azione) << " " << c.percorso.toStdString();
        }
    }
}

// An order and a cancellation of the head of department at Alfa's kitchen, as
// the ordering and cancelling pages write them, and what else a customer or
// the kitchen tries on the cart and the dish's counter. The server's clock
// decides the takeaway limit: the dish's is a day ahead of now.
TEST_F(RegoleCloud, CarrelloEContatoreCambianoSoloConLaPropriaRiga) {
    const auto increment = [](auto v) { return db::FieldValue::increment(v); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-17T12:00:00Z"), Qt::ISODate);
    const QDateTime limite = QDateTime::currentDateTimeUtc().addDays(1);
    const QString piatto = QStringLiteral("app2Menu/zuppa");
    scrivi(piatto, {{"cucina", "mensaAlfa"},
                    {"name", "Zuppa"},
                    {"price", 6.0},
                    {"numeroUnita", 35},
                    {"dataMenu", giorno},
                    {"dataTakeaway", limite}});
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const auto riga = [&](double prezzo) {
        return Map{{"cucina", "mensaAlfa"},
                   {"azienda", "Alfa"},
                   {"userRifRef", rif("capo")},
                   {"numIdUser", 4},
                   {"nome", "Zuppa"},
                   {"prezzo", prezzo},
                   {"numeroUnita", 35},
                   {"quantita", 1},
                   {"menuRifRef", Value::reference(piatto)},
                   {"dataMenu", giorno},
                   {"idCarrello", "capoZuppa"},
                   {"idContatore", "zuppa"}};
    };
    const QString carrello = QStringLiteral("app2Carrello/capoZuppa");
    const QString contatore = QStringLiteral("app2OrdiniRaggruppati/zuppa");

    // The first order: line, cart and counter made together; `diverso`
    // replaces fields of the cart (a null value leaves the field out).
    const auto primoOrdine = [&](const Map &diverso) {
        return [&, diverso](db::WriteBatch &b) {
            b.set(doc("app2Ordini/r1"), riga(6.0));
            Map dati{{"cucina", "mensaAlfa"},
                     {"azienda", "Alfa"},
                     {"userRifRef", rif("capo")},
                     {"numIdUser", 4},
                     {"dataMenu", giorno},
                     {"dataTakeaway", limite},
                     {"menuRifRef", Value::reference(piatto)},
                     {"conteggioProdotti", 1},
                     {"totaleUnita", 35},
                     {"subTotale", 6.0},
                     {"statoCarrello", 0},
                     {"rigaUltimoAgg", "r1"}};
            for (auto it = diverso.cbegin(); it != diverso.cend(); ++it) {
                if (it.value().isNull())
                    dati.remove(it.key());
                else
                    dati.insert(it.key(), it.value());
            }
            b.set(doc(carrello), dati);
            b.set(doc(contatore), {{"cucina", "mensaAlfa"},
                                   {"nome", "Zuppa"},
                                   {"dataMenu", giorno},
                                   {"quantita", 1},
                                   {"rigaUltimoAgg", "r1"}});
        };
    };
    const QList<std::pair<Map, const char *>> primiRifiutati = {
        {{{"subTotale", 0.0}}, "a free first dish"},
        {{{"dataTakeaway", limite.addSecs(3600)}}, "a later takeaway limit than the dish's"},
        {{{"dataTakeaway", Value()}}, "no takeaway limit"},
        {{{"menuRifRef", Value::reference("app2Menu/alfa")}}, "another dish"},
        {{{"azienda", Value()}}, "no company"},
        {{{"azienda", "Alfa2"}}, "another company"},
    };
    for (const auto &[diverso, perche] : primiRifiutati)
        EXPECT_EQ(commit("capo", primoOrdine(diverso)), "permission-denied") << perche;
    ASSERT_EQ(commit("capo", primoOrdine({})), QString());

    // A line at another price than the dish's.
    EXPECT_EQ(commit("capo", [&](db::WriteBatch &b) { b.set(doc("app2Ordini/caro"), riga(0.5)); }),
              "permission-denied");

    // A second order: increments named by the new line.
    const auto ordine = [&](const QString &id, double piu, qint64 quanti) {
        return [&, id, piu, quanti](db::WriteBatch &b) {
            b.set(doc("app2Ordini/" + id), riga(6.0));
            b.update(doc(carrello), Map{{"conteggioProdotti", increment(qint64(1))},
                                        {"totaleUnita", increment(qint64(35))},
                                        {"subTotale", increment(piu)},
                                        {"rigaUltimoAgg", id}});
            b.update(doc(contatore), Map{{"quantita", increment(quanti)}, {"rigaUltimoAgg", id}});
        };
    };
    EXPECT_EQ(commit("capo", ordine("r2", 0.0, 1)), "permission-denied") << "a dish for nothing";
    EXPECT_EQ(commit("capo", ordine("r2", 6.0, 5)), "permission-denied") << "counter +5";
    ASSERT_EQ(commit("capo", ordine("r2", 6.0, 1)), QString());

    // Without a line of the batch, nothing of the amounts or counts moves.
    const QList<std::pair<QString, Map>> rifiutati = {
        {carrello, {{"subTotale", -100.0}}},
        {carrello, {{"conteggioProdotti", increment(qint64(1))}, {"rigaUltimoAgg", "r2"}}},
        {carrello, {{"userRifRef", rif("dipendente")}}},
        {carrello, {{"statoCarrello", 2}}},
        {contatore, {{"quantita", 0}}},
        {contatore, {{"quantita", increment(qint64(-1))}, {"rigaUltimoAgg", "r1"}}},
        {contatore, {{"cucina", "mensaBeta"}}},
    };
    for (const auto &[percorso, campi] : rifiutati)
        EXPECT_EQ(commit("capo", [&](db::WriteBatch &b) { b.update(doc(percorso), campi); }),
                  "permission-denied")
            << percorso.toStdString() << " " << campi.firstKey().toStdString();
    for (const char *ruolo : {"capo", "cucina"})
        EXPECT_EQ(commit(ruolo, [&](db::WriteBatch &b) { b.remove(doc(contatore)); }),
                  "permission-denied")
            << ruolo;

    // Takeaway asked and withdrawn by the owner before the limit; the kitchen
    // serves.
    EXPECT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.update(doc(carrello), Map{{"takeaway", 1.0}, {"statoCarrello", 3}});
                     }),
              QString());
    EXPECT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.update(doc(carrello), Map{{"takeaway", 0.0}, {"statoCarrello", 0}});
                     }),
              QString());
    EXPECT_EQ(commit("cucina",
                     [&](db::WriteBatch &b) {
                         b.update(doc(carrello), Map{{"statoCarrello", 1}});
                     }),
              QString());
    EXPECT_EQ(commit("cucina",
                     [&](db::WriteBatch &b) {
                         b.update(doc(carrello), Map{{"subTotale", 0.0}});
                     }),
              "permission-denied");
    // Past the limit, or without one, a served meal stays served.
    scrivi(QStringLiteral("app2Carrello/capoIeri"),
           {{"cucina", "mensaAlfa"},
            {"azienda", "Alfa"},
            {"userRifRef", rif("capo")},
            {"numIdUser", 4},
            {"statoCarrello", 2},
            {"dataTakeaway", QDateTime::currentDateTimeUtc().addSecs(-3600)}});
    scrivi(QStringLiteral("app2Carrello/capoTesto"), {{"cucina", "mensaAlfa"},
                                                      {"azienda", "Alfa"},
                                                      {"userRifRef", rif("capo")},
                                                      {"statoCarrello", 2},
                                                      {"dataTakeaway", "2099-01-01T09:00:00Z"}});
    for (const char *servito :
         {"app2Carrello/capoIeri", "app2Carrello/altro", "app2Carrello/capoTesto"})
        for (const bool richiesto : {false, true})
            EXPECT_EQ(commit("capo",
                             [&](db::WriteBatch &b) {
                                 b.update(doc(QString::fromLatin1(servito)),
                                          Map{{"takeaway", richiesto ? 1.0 : 0.0},
                                              {"statoCarrello", richiesto ? 3 : 0}});
                             }),
                      "permission-denied")
                << servito << (richiesto ? " asked" : " withdrawn");

    // Cancelling: the line touched, counted down on counter and cart, and
    // deleted, all in one batch; the last one may leave a rounding below zero.
    const auto annullo = [&](const QString &id, double subTotale) {
        return [&, id, subTotale](db::WriteBatch &b) {
            b.update(doc("app2Ordini/" + id), Map{{"cucina", "mensaAlfa"}});
            b.update(doc(contatore),
                     Map{{"quantita", increment(qint64(-1))}, {"rigaUltimoAgg", id}});
            b.update(doc(carrello), Map{{"conteggioProdotti", increment(qint64(-1))},
                                        {"totaleUnita", increment(qint64(-35))},
                                        {"subTotale", subTotale},
                                        {"subTotale2", 0.0},
                                        {"rigaUltimoAgg", id}});
            b.remove(doc("app2Ordini/" + id));
        };
    };
    EXPECT_EQ(commit("capo", annullo("r2", 12.0)), "permission-denied") << "nothing taken off";
    EXPECT_EQ(commit("capo", annullo("r2", 6.0)), QString());
    // The amount the reversal gives, not one a hair away from it.
    EXPECT_EQ(commit("capo", annullo("r1", -4e-16)), "permission-denied") << "a hair off";
    EXPECT_EQ(commit("capo", annullo("r1", 0.0)), QString());
    EXPECT_NE(commit("capo", annullo("r1", 0.0)), QString()) << "a line already gone";
    const auto letto = run(proprietario->get(doc(contatore)));
    ASSERT_TRUE(letto.ok());
    EXPECT_EQ(letto->data().value("quantita").toInteger(-1), 0);

    // The kitchen renames the counter with its dish.
    EXPECT_EQ(commit("cucina",
                     [&](db::WriteBatch &b) {
                         b.update(doc(contatore), Map{{"nome", "Minestra"}});
                     }),
              QString());
}

// Orders and cancellations as the program builds them: the line carries its
// dish's day and names its cart and day counter, which count it in the same
// batch. A line of another day, or one written without its cart's and
// counter's change, is refused; a line from before lines named them is still
// cancelled.
TEST_F(RegoleCloud, LaRigaHaIlGiornoDelPiattoEContaSulCarrelloESulContatore) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-18T12:00:00Z"), Qt::ISODate);
    const QDateTime limite = QDateTime::currentDateTimeUtc().addDays(1);
    const auto piatto = [&](const QString &id, const Value &dataMenu, const Value &dataTakeaway) {
        scrivi(QStringLiteral("app2Menu/") + id, {{"cucina", "mensaAlfa"},
                                                  {"name", id},
                                                  {"price", 4.0},
                                                  {"numeroUnita", 35},
                                                  {"dataMenu", dataMenu},
                                                  {"dataTakeaway", dataTakeaway}});
    };
    piatto("oggi", giorno, limite);
    piatto("settimana", giorno.addDays(7), limite.addDays(7));
    // As an import or another server keeps it: to the microsecond.
    const auto micro = [](const QDateTime &d) {
        return Value(db::Timestamp{d.toSecsSinceEpoch(), 123'456'000});
    };
    piatto("micro", micro(giorno.addDays(1)), micro(limite.addDays(1)));

    const auto leggi = [&](const QString &percorso) {
        const auto letto = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(letto.ok() && letto->exists()) << percorso.toStdString();
        return letto.ok() ? *letto : db::DocumentSnapshot();
    };
    const auto menu = [&](const QString &id) {
        return App2MenuRecord::fromSnapshot(leggi(QStringLiteral("app2Menu/") + id)).value();
    };
    const UtenteOrdine capo{doc(QStringLiteral("users/") + uid.value(QStringLiteral("capo"))), 4,
                            QStringLiteral("Capo Reparto"), QStringLiteral("Alfa"),
                            QStringLiteral("capo@example.com")};
    const auto ordine = [&](const App2MenuRecord &p) {
        return OrdineDaScrivere{p,
                                capo,
                                QStringLiteral("mensaAlfa"),
                                QDateTime::currentDateTimeUtc(),
                                std::nullopt,
                                std::nullopt,
                                std::nullopt};
    };
    // The program's batch; `tenute` the indices of its writes to send, all when empty.
    RigaPreparata ultima;
    const auto scrive = [&](const OrdineDaScrivere &o, QList<int> tenute = {}) {
        return commit("capo", [&, o, tenute](db::WriteBatch &b) {
            db::WriteBatch tutto;
            ultima = preparaOrdine(tutto, o);
            for (int i = 0; i < tutto.writes().size(); ++i) {
                if (!tenute.isEmpty() && !tenute.contains(i))
                    continue;
                const db::WriteBatch::Write &w = tutto.writes()[i];
                if (w.type == db::WriteBatch::Write::Type::Set)
                    b.set(w.reference, w.data);
                else
                    b.update(w.reference, w.updates);
            }
        });
    };
    const auto campo = [](const RigaPreparata &r, const char *chiave) {
        return r.dati.value(QString::fromLatin1(chiave)).toString();
    };

    // The first order of the day, then a second on its cart and counter.
    ASSERT_EQ(scrive(ordine(menu("oggi"))), QString());
    const RigaPreparata prima = ultima;
    const QString carrello = QStringLiteral("app2Carrello/") + campo(prima, kCampoIdCarrello);
    const QString contatore =
        QStringLiteral("app2OrdiniRaggruppati/") + campo(prima, kCampoIdContatore);
    // On the day's cart, with the dish's counter or a new one.
    const auto suEsistenti = [&](const App2MenuRecord &p, bool conContatore = true) {
        OrdineDaScrivere o = ordine(p);
        o.carrello = App2CarrelloRecord::fromSnapshot(leggi(carrello)).value();
        if (conContatore)
            o.contatore = App2OrdiniRaggruppatiRecord::fromSnapshot(leggi(contatore)).value();
        return o;
    };
    ASSERT_EQ(scrive(suEsistenti(menu("oggi"))), QString());
    EXPECT_EQ(leggi(carrello).data().value("conteggioProdotti").toInteger(-1), 2);

    // A dish of next week named with this day: its limit would be next week's.
    const App2MenuRecord spostato = App2MenuRecord::getDocumentFromData(
                                        [&] {
                                            db::Map d =
                                                leggi(QStringLiteral("app2Menu/settimana")).data();
                                            d.insert(QStringLiteral("dataMenu"), giorno);
                                            return d;
                                        }(),
                                        doc(QStringLiteral("app2Menu/settimana")))
                                        .value();
    EXPECT_EQ(scrive(ordine(spostato)), "permission-denied") << "a new cart of another day";
    EXPECT_EQ(scrive(suEsistenti(spostato, false)), "permission-denied") << "this day's cart";

    // The line without its cart's or counter's change (writes: line, cart,
    // counter, own entry).
    const QList<std::pair<QList<int>, const char *>> parziali = {
        {{0}, "the line alone"},
        {{0, 3}, "line and own entry"},
        {{0, 1, 3}, "without the counter"},
        {{0, 2, 3}, "without the cart"},
    };
    for (const auto &[tenute, perche] : parziali) {
        EXPECT_EQ(scrive(suEsistenti(menu("oggi")), tenute), "permission-denied") << perche;
        EXPECT_EQ(scrive(ordine(menu("oggi")), tenute), "permission-denied") << "new: " << perche;
    }
    EXPECT_EQ(leggi(carrello).data().value("conteggioProdotti").toInteger(-1), 2);

    // A dish kept to the microsecond: its first order goes through.
    EXPECT_EQ(scrive(ordine(menu("micro"))), QString());

    // The program's cancellation, of a line of this version and of one
    // written before lines named their cart and counter.
    const auto annulla = [&](const QString &riga, const QString &c, const QString &k) {
        return commit("capo", [&, riga, c, k](db::WriteBatch &b) {
            preparaAnnullo(b, App2OrdiniRecord::fromSnapshot(leggi(riga)).value(),
                           App2CarrelloRecord::fromSnapshot(leggi(c)).value(),
                           App2OrdiniRaggruppatiRecord::fromSnapshot(leggi(k)).value(),
                           QDateTime::currentDateTimeUtc());
        });
    };
    EXPECT_EQ(annulla(prima.riferimento.path(), carrello, contatore), QString());
    const QDateTime ieri = giorno.addDays(-1);
    scrivi(QStringLiteral("app2Ordini/vecchia"), {{"cucina", "mensaAlfa"},
                                                  {"azienda", "Alfa"},
                                                  {"userRifRef", rif("capo")},
                                                  {"numIdUser", 4},
                                                  {"nome", "oggi"},
                                                  {"prezzo", 4.0},
                                                  {"numeroUnita", 35},
                                                  {"quantita", 1},
                                                  {"menuRifRef", Value::reference("app2Menu/oggi")},
                                                  {"dataMenu", ieri}});
    scrivi(QStringLiteral("app2Carrello/vecchio"), {{"cucina", "mensaAlfa"},
                                                    {"azienda", "Alfa"},
                                                    {"userRifRef", rif("capo")},
                                                    {"numIdUser", 4},
                                                    {"dataMenu", ieri},
                                                    {"conteggioProdotti", 1},
                                                    {"totaleUnita", 35},
                                                    {"subTotale", 4.0},
                                                    {"statoCarrello", 0}});
    scrivi(QStringLiteral("app2OrdiniRaggruppati/vecchio"),
           {{"cucina", "mensaAlfa"}, {"nome", "oggi"}, {"dataMenu", ieri}, {"quantita", 1}});
    EXPECT_EQ(annulla(QStringLiteral("app2Ordini/vecchia"), QStringLiteral("app2Carrello/vecchio"),
                      QStringLiteral("app2OrdiniRaggruppati/vecchio")),
              QString());
}

// A new line names a dish directly in app2Menu and bears its name ("n" for a
// dish without one) and the orderer's number as the program reads it (8.0 as
// 8, none, a text or a fraction as 0); the program's orders of Alfa and of
// Delta, at the kitchen they share, pass.
TEST_F(RegoleCloud, LaRigaEDelSuoPiattoEDelSuoOrdinante) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-21T12:00:00Z"), Qt::ISODate);
    const Map pasta{
        {"cucina", "mensaAlfa"}, {"name", "Pasta"},
        {"price", 5.0},          {"numeroUnita", 30},
        {"dataMenu", giorno},    {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(1)}};
    scrivi(QStringLiteral("app2Menu/pasta"), pasta);
    const UtenteOrdine capo = ordinante("capo", 4, "Alfa");
    RigaPreparata prima;
    ASSERT_EQ(ordina("capo", ordine(piatto(QStringLiteral("pasta")), capo), {}, &prima), QString());
    const auto campo = [&](const char *chiave) {
        return prima.dati.value(QString::fromLatin1(chiave)).toString();
    };

    // Documents carrying the kitchen, priced nothing, of yesterday with a
    // takeaway limit a month away: the customer's own (it writes them), one
    // below a dish, the own cart and counter. As a dish of app2Menu, the same
    // fields order (its kitchen's own menu).
    const Map finto{{"cucina", "mensaAlfa"},
                    {"name", "Pasta"},
                    {"price", 0.0},
                    {"numeroUnita", 30},
                    {"dataMenu", QDateTime::currentDateTimeUtc().addDays(-1)},
                    {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(30)}};
    const auto con = [&](const char *chiave, const QString &valore) {
        Map m = finto;
        m.insert(QString::fromLatin1(chiave), valore);
        return m;
    };
    const QString io = uid.value(QStringLiteral("capo"));
    ASSERT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.set(doc(QStringLiteral("chatSibe/finto")), con("idUtente", io));
                         b.set(doc(QStringLiteral("diagnosticaAzioni/finto")), con("uid", io));
                         b.set(doc(QStringLiteral("gruppiAziendeRspp/finto")), con("rsppId", io));
                     }),
              QString());
    ASSERT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.set(doc(QStringLiteral("chatSibe/finto/messaggi/m1")), finto);
                     }),
              QString());
    scrivi(QStringLiteral("app2Menu/pasta/varianti/finta"), finto);
    scrivi(QStringLiteral("app2Menu/finto"), finto);
    const auto comePiatto = [&](const QString &percorso) {
        const auto letto = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(letto.ok() && letto->exists()) << percorso.toStdString();
        return App2MenuRecord::getDocumentFromData(letto.ok() ? letto->data() : Map(),
                                                   doc(percorso))
            .value();
    };
    for (const QString &percorso :
         {QStringLiteral("chatSibe/finto"), QStringLiteral("chatSibe/finto/messaggi/m1"),
          QStringLiteral("diagnosticaAzioni/finto"), QStringLiteral("gruppiAziendeRspp/finto"),
          QStringLiteral("app2Menu/pasta/varianti/finta"),
          QStringLiteral("app2Carrello/") + campo(kCampoIdCarrello),
          QStringLiteral("app2OrdiniRaggruppati/") + campo(kCampoIdContatore)})
        EXPECT_EQ(ordina("capo", ordine(comePiatto(percorso), capo)), "permission-denied")
            << percorso.toStdString();
    EXPECT_EQ(ordina("capo", ordine(comePiatto(QStringLiteral("app2Menu/finto")), capo)),
              QString());

    // A line named otherwise than its dish (a page opened before the kitchen
    // renamed it), counted on a counter of that name.
    for (const char *nome : {"Pollo", "n"}) {
        Map d = pasta;
        d.insert(QStringLiteral("name"), nome);
        const App2MenuRecord altro =
            App2MenuRecord::getDocumentFromData(d, doc(QStringLiteral("app2Menu/pasta"))).value();
        EXPECT_EQ(ordina("capo", ordine(altro, capo)), "permission-denied") << nome;
    }
    // A dish without a name, with an empty one or one that is no text: "n".
    // (The last is read as the program would read it without the name.)
    Map senzaNome = pasta;
    senzaNome.remove(QStringLiteral("name"));
    const QList<std::pair<const char *, Value>> nomi = {
        {"senzaNome", Value()}, {"nomeVuoto", ""}, {"nomeNumero", 12}};
    for (const auto &[id, nome] : nomi) {
        const QString percorso = QStringLiteral("app2Menu/") + QString::fromLatin1(id);
        Map d = senzaNome;
        if (!nome.isNull())
            d.insert(QStringLiteral("name"), nome);
        scrivi(percorso, d);
        const App2MenuRecord p =
            App2MenuRecord::getDocumentFromData(nome.kind() == Value::Kind::String ? d : senzaNome,
                                                doc(percorso))
                .value();
        RigaPreparata riga;
        EXPECT_EQ(ordina("capo", ordine(p, capo), {}, &riga), QString()) << id;
        EXPECT_EQ(riga.dati.value(QStringLiteral("nome")).toString(), QStringLiteral("n")) << id;
    }

    // Another person's number on the line, the new cart or both, or none for
    // a person who has one (the other person's own entry left out).
    const auto numero = [](int scrittura, qint64 n) -> Ritocco {
        return [scrittura, n](int i, Map &dati) {
            if (i == scrittura)
                dati.insert(QStringLiteral("numIdUser"), n);
            return i != 3;
        };
    };
    const QList<std::tuple<qint64, Ritocco, const char *>> altrui = {
        {7, numero(3, 0), "both"},
        {0, {}, "none"},
        {4, numero(0, 7), "the line"},
        {4, numero(1, 7), "the cart"},
    };
    for (const auto &[n, ritocco, dove] : altrui)
        EXPECT_EQ(ordina("capo",
                         ordine(piatto(QStringLiteral("pasta")), ordinante("capo", n, "Alfa")),
                         ritocco),
                  "permission-denied")
            << dove;

    // Delta's employee, whose `numeroID` varies: the number the program reads
    // is the only one. Refused rows leave the own entry out, which has its
    // own rule.
    struct Numero {
        Value numeroID;
        qint64 scritto;
        bool ammesso;
    };
    const QList<Numero> numeri = {
        {5, 5, SI},   {5, 0, NO},   {Value(), 0, SI}, {Value(), 5, NO}, {"8", 0, SI},
        {"8", 8, NO}, {8.5, 0, SI}, {8.5, 8, NO},     {8.0, 8, SI},     {8.0, 0, NO},
    };
    const Ritocco senzaVoce = [](int i, Map &) { return i != 3; };
    for (const Numero &n : numeri) {
        ASSERT_NO_FATAL_FAILURE(rinumera("delta", n.numeroID));
        const QString esito =
            ordina("delta",
                   ordine(piatto(QStringLiteral("pasta")), ordinante("delta", n.scritto, "Delta")),
                   n.ammesso ? Ritocco() : senzaVoce);
        EXPECT_EQ(esito, n.ammesso ? QString() : QStringLiteral("permission-denied"))
            << "numeroID " << n.numeroID.debugString().toStdString() << ", written " << n.scritto;
    }
}

// Through the kitchen role a cart's service state goes to 1 or 2 only, and a
// line changes only in the dish edit's name, price and category, for every
// company the kitchen serves; no line is moved or deleted. A kitchen or
// administrator user still orders, switches takeaway and cancels as a customer.
TEST_F(RegoleCloud, LaCucinaServeEModificaIlPiattoSoltanto) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-22T12:00:00Z"), Qt::ISODate);
    scrivi(QStringLiteral("app2Menu/minestra"),
           {{"cucina", "mensaAlfa"},
            {"name", "Minestra"},
            {"categoria", "Primo"},
            {"price", 4.0},
            {"numeroUnita", 35},
            {"dataMenu", giorno},
            {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(1)}});
    const auto letto = [&](const QString &percorso) {
        const auto l = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(l.ok() && l->exists()) << percorso.toStdString();
        return l.ok() ? *l : db::DocumentSnapshot();
    };

    // The day's orders of Alfa's and Delta's people, the kitchen's and the
    // administrator's included, on one counter.
    struct Cliente {
        const char *ruolo;
        qint64 numero;
        const char *azienda;
    };
    const QList<Cliente> clienti = {{"capo", 4, "Alfa"},
                                    {"delta", 5, "Delta"},
                                    {"cucina", 3, "Alfa"},
                                    {"amministratore", 1, "Alfa"}};
    QHash<QString, RigaPreparata> righe;
    QString contatore;
    for (const Cliente &c : clienti) {
        OrdineDaScrivere o =
            ordine(piatto(QStringLiteral("minestra")), ordinante(c.ruolo, c.numero, c.azienda));
        if (!contatore.isEmpty())
            o.contatore = App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value();
        RigaPreparata r;
        ASSERT_EQ(ordina(c.ruolo, o, {}, &r), QString()) << c.ruolo;
        righe.insert(QString::fromLatin1(c.ruolo), r);
        contatore = QStringLiteral("app2OrdiniRaggruppati/") +
                    r.dati.value(QString::fromLatin1(kCampoIdContatore)).toString();
    }
    const auto riga = [&](const char *ruolo) {
        return righe.value(QString::fromLatin1(ruolo)).riferimento;
    };
    const auto carrello = [&](const char *ruolo) {
        return doc(QStringLiteral("app2Carrello/") +
                   righe.value(QString::fromLatin1(ruolo))
                       .dati.value(QString::fromLatin1(kCampoIdCarrello))
                       .toString());
    };
    const auto una = [](const db::DocumentReference &d, const Map &campi) {
        return [d, campi](db::WriteBatch &b) { b.update(d, campi); };
    };

    // The customer grid opens a customer (1), "Completato" serves it (2).
    for (const char *cliente : {"delta", "capo"})
        for (const int stato : {1, 2})
            EXPECT_EQ(commit("cucina", una(carrello(cliente), {{"statoCarrello", stato}})),
                      QString())
                << cliente << " " << stato;
    for (const int stato : {0, 3, 7})
        EXPECT_EQ(commit("cucina", una(carrello("delta"), {{"statoCarrello", stato}})),
                  "permission-denied")
            << stato;
    EXPECT_EQ(commit("cucina", una(carrello("delta"), {{"statoCarrello", 2}, {"takeaway", 1.0}})),
              "permission-denied");

    // A line moved to another person, number, day, cart or count, or deleted.
    const QList<std::pair<Map, const char *>> mosse = {
        {{{"userRifRef", rif("dipendente")}}, "person"},
        {{{"numIdUser", 7}}, "number"},
        {{{"nome", "Minestrone"}, {"numIdUser", 7}}, "renamed and numbered"},
        {{{"numeroUnita", 0}}, "units"},
        {{{"dataMenu", giorno.addDays(1)}}, "day"},
        {{{"idCarrello", "altro"}}, "cart"},
        {{{"quantita", 2}}, "quantity"},
    };
    for (const auto &[campi, cosa] : mosse)
        EXPECT_EQ(commit("cucina", una(riga("delta"), campi)), "permission-denied") << cosa;
    for (const char *cliente : {"delta", "capo"})
        EXPECT_EQ(commit("cucina", [&](db::WriteBatch &b) { b.remove(riga(cliente)); }),
                  "permission-denied")
            << cliente;
    EXPECT_EQ(commit("cucina", una(doc(QStringLiteral("app2Ordini/alfa2")), {{"nome", "x"}})),
              "permission-denied")
        << "another kitchen's line";

    // The dish edit as its page saves it, the dish being ordered (its price
    // stays): the dish, every line of it the page reads and its counter.
    const auto lette =
        run(connessioni.value(QStringLiteral("cucina"))
                ->get(db::Query(Database::collection(QStringLiteral("app2Ordini")))
                          .where(db::FieldPath(QStringLiteral("nome")), Op::Equal, "Minestra")
                          .where(db::FieldPath(QStringLiteral("dataMenu")), Op::Equal, giorno)
                          .where(db::FieldPath(QStringLiteral("cucina")), Op::Equal, "mensaAlfa")));
    ASSERT_TRUE(lette.ok()) << lette.error().message.toStdString();
    ASSERT_EQ(lette->size(), clienti.size());
    App2MenuRecordData dati;
    dati.name = QStringLiteral("Minestrone");
    dati.price = 4.0;
    dati.categoria = QStringLiteral("Primo");
    dati.ingredienti = QString();
    dati.numeroUnita = 35;
    Map campiPiatto = createApp2MenuRecordData(dati);
    campiPiatto.insert(QStringLiteral("allergieLista"), db::Array{});
    QList<App2OrdiniRecord> righeLette;
    for (const db::DocumentSnapshot &l : lette->docs)
        righeLette << App2OrdiniRecord::fromSnapshot(l).value();
    EXPECT_EQ(commit("cucina",
                     [&](db::WriteBatch &b) {
                         preparaModificaPiatto(
                             b, doc(QStringLiteral("app2Menu/minestra")), campiPiatto, righeLette,
                             App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value(),
                             {.nome = QStringLiteral("Minestrone"),
                              .categoria = QStringLiteral("Primo")});
                     }),
              QString());
    EXPECT_EQ(letto(riga("delta").path()).data().value("nome").toString(), "Minestrone");

    // The kitchen and the administrator as customers: takeaway and
    // cancelling the renamed line.
    for (const char *cliente : {"cucina", "amministratore"}) {
        EXPECT_EQ(commit(cliente, una(carrello(cliente), campiTakeaway(true))), QString())
            << cliente;
        EXPECT_EQ(
            commit(
                cliente,
                [&](db::WriteBatch &b) {
                    preparaAnnullo(
                        b, App2OrdiniRecord::fromSnapshot(letto(riga(cliente).path())).value(),
                        App2CarrelloRecord::fromSnapshot(letto(carrello(cliente).path())).value(),
                        App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value(),
                        QDateTime::currentDateTimeUtc());
                }),
            QString())
            << cliente;
    }
}

// Through the kitchen role a line keeps the price its cart was charged,
// whatever happens to its dish; a dish's price is a finite number at or above
// zero; a line's name and category stay texts, the name the one its counter
// takes. Two dishes of one name and day at 5 and 6, both ordered (by Alfa and
// by Delta, on one counter): the edit of one renames every line, reprices none.
TEST_F(RegoleCloud, LaRigaCostaQuantoIlSuoPiatto) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-23T12:00:00Z"), Qt::ISODate);
    const auto zuppa = [&](double prezzo) {
        return Map{{"cucina", "mensaAlfa"},
                   {"name", "Zuppa"},
                   {"categoria", "Primo"},
                   {"price", prezzo},
                   {"numeroUnita", 35},
                   {"dataMenu", giorno},
                   {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(1)}};
    };
    scrivi(QStringLiteral("app2Menu/zuppa5"), zuppa(5.0));
    scrivi(QStringLiteral("app2Menu/zuppa6"), zuppa(6.0));
    const auto letto = [&](const QString &percorso) {
        const auto l = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(l.ok() && l->exists()) << percorso.toStdString();
        return l.ok() ? *l : db::DocumentSnapshot();
    };
    RigaPreparata da5, da6;
    ASSERT_EQ(ordina("capo", ordine(piatto(QStringLiteral("zuppa5")), ordinante("capo", 4, "Alfa")),
                     {}, &da5),
              QString());
    const QString contatore = QStringLiteral("app2OrdiniRaggruppati/") +
                              da5.dati.value(QString::fromLatin1(kCampoIdContatore)).toString();
    OrdineDaScrivere o6 = ordine(piatto(QStringLiteral("zuppa6")), ordinante("delta", 5, "Delta"));
    o6.contatore = App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value();
    ASSERT_EQ(ordina("delta", o6, {}, &da6), QString());
    const QString riga5 = da5.riferimento.path();
    const QString riga6 = da6.riferimento.path();

    const auto una = [](const QString &d, const Map &campi) {
        return [d, campi](db::WriteBatch &b) { b.update(Database::doc(d), campi); };
    };
    const QString piatto5 = QStringLiteral("app2Menu/zuppa5");
    struct Rifiutata {
        std::function<void(db::WriteBatch &)> scrivi;
        const char *perche;
    };
    const QList<Rifiutata> rifiutate = {
        {una(riga5, {{"prezzo", -1000.0}}), "a line at -1000"},
        {una(riga5, {{"prezzo", "5"}}), "a price as a text"},
        {una(riga5, {{"prezzo", 7.0}}), "a price other than its dish's"},
        {[&](db::WriteBatch &b) {
             b.update(doc(piatto5), Map{{"price", 7.0}});
             b.update(doc(riga5), Map{{"prezzo", 7.0}});
             b.update(doc(riga6), Map{{"prezzo", 7.0}});
         },
         "another dish's line repriced in one dish's batch"},
        {[&](db::WriteBatch &b) {
             b.update(doc(piatto5), Map{{"price", -1.0}});
             b.update(doc(riga5), Map{{"prezzo", -1.0}});
         },
         "a dish and its line below zero"},
        {una(riga5, {{"nome", db::Array{"Zuppa"}}}), "a name as a list"},
        {una(riga5, {{"nome", "Brodo"}}), "a name its counter does not take"},
        {[&](db::WriteBatch &b) {
             b.update(doc(piatto5), Map{{"name", "Brodo"}});
             b.update(doc(riga5), Map{{"nome", "Brodo"}});
         },
         "a line renamed with its dish, away from its counter"},
        {una(riga5, {{"categoria", 3}}), "a category as a number"},
        {una(piatto5, {{"price", -0.5}}), "a dish below zero"},
        {una(piatto5, {{"price", "5"}}), "a dish priced as a text"},
        {una(piatto5, {{"price", std::numeric_limits<double>::infinity()}}), "a dish at Infinity"},
        {una(piatto5, {{"price", std::numeric_limits<double>::quiet_NaN()}}), "a dish at NaN"},
        {[](db::WriteBatch &b) {
             b.set(Database::doc(QStringLiteral("app2Menu/nuova")),
                   Map{{"cucina", "mensaAlfa"}, {"name", "Nuova"}, {"price", -2.0}});
         },
         "a new dish below zero"},
    };
    for (const Rifiutata &r : rifiutate)
        EXPECT_EQ(commit("cucina", r.scrivi), "permission-denied") << r.perche;
    // A line moved together with its dish, whatever the new price.
    for (const double prezzo : {7.0, 4.0, 0.0, 1e308}) {
        EXPECT_EQ(commit("cucina",
                         [&](db::WriteBatch &b) {
                             b.update(doc(piatto5), Map{{"price", prezzo}});
                             b.update(doc(riga5), Map{{"prezzo", prezzo}});
                         }),
                  "permission-denied")
            << prezzo;
    }
    EXPECT_EQ(letto(riga5).data().value("prezzo").toDouble(), 5.0);
    EXPECT_EQ(letto(piatto5).data().value("price").toDouble(), 5.0);
    // Nor in two batches: the dish moved alone, then its line, then the dish back.
    EXPECT_EQ(commit("cucina", una(piatto5, {{"price", 0.0}})), QString());
    EXPECT_EQ(commit("cucina", una(riga5, {{"prezzo", 0.0}})), "permission-denied");
    EXPECT_EQ(commit("cucina", una(piatto5, {{"price", 5.0}})), QString());
    EXPECT_EQ(letto(riga5).data().value("prezzo").toDouble(), 5.0);

    // The edit of the dish at 5 as its page saves it (ordered: its price
    // unchanged), renamed, with every line its query finds and the counter.
    const auto lette =
        run(connessioni.value(QStringLiteral("cucina"))
                ->get(db::Query(Database::collection(QStringLiteral("app2Ordini")))
                          .where(db::FieldPath(QStringLiteral("nome")), Op::Equal, "Zuppa")
                          .where(db::FieldPath(QStringLiteral("dataMenu")), Op::Equal, giorno)
                          .where(db::FieldPath(QStringLiteral("cucina")), Op::Equal, "mensaAlfa")));
    ASSERT_TRUE(lette.ok()) << lette.error().message.toStdString();
    ASSERT_EQ(lette->size(), 2);
    QList<App2OrdiniRecord> righe;
    for (const db::DocumentSnapshot &l : lette->docs)
        righe << App2OrdiniRecord::fromSnapshot(l).value();
    const auto modifica = [&](const QString &piatto, const QList<App2OrdiniRecord> &quali,
                              const std::optional<App2OrdiniRaggruppatiRecord> &conta,
                              const QString &nome, double prezzo) {
        return commit("cucina", [&](db::WriteBatch &b) {
            preparaModificaPiatto(b, doc(piatto), {{"name", nome}, {"price", prezzo}}, quali, conta,
                                  {.nome = nome, .categoria = QStringLiteral("Primo")});
        });
    };
    EXPECT_EQ(modifica(piatto5, righe,
                       App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value(),
                       QStringLiteral("Zuppa di farro"), 5.0),
              QString());
    for (const auto &[riga, prezzo] : {std::pair{riga5, 5.0}, std::pair{riga6, 6.0}}) {
        const Map dati = letto(riga).data();
        EXPECT_EQ(dati.value("prezzo").toDouble(), prezzo) << riga.toStdString();
        EXPECT_EQ(dati.value("nome").toString(), "Zuppa di farro") << riga.toStdString();
    }
    // The customer's cancellation of a line, with its cart and counter as stored.
    const auto annulla = [&](const char *cliente, const RigaPreparata &r,
                             const QString &suoContatore) {
        const QString carrello = QStringLiteral("app2Carrello/") +
                                 r.dati.value(QString::fromLatin1(kCampoIdCarrello)).toString();
        return commit(cliente, [&](db::WriteBatch &b) {
            preparaAnnullo(b, App2OrdiniRecord::fromSnapshot(letto(r.riferimento.path())).value(),
                           App2CarrelloRecord::fromSnapshot(letto(carrello)).value(),
                           App2OrdiniRaggruppatiRecord::fromSnapshot(letto(suoContatore)).value(),
                           QDateTime::currentDateTimeUtc());
        });
    };
    // The other dish's customer still cancels the renamed line.
    EXPECT_EQ(annulla("delta", da6, contatore), QString());

    // A dish nobody ordered, repriced (an integer price too); and edits racing
    // its first order: the page still showed the price and had the line but
    // not yet the counter.
    scrivi(QStringLiteral("app2Menu/pane"), zuppa(2.0));
    EXPECT_EQ(commit("cucina", una(QStringLiteral("app2Menu/pane"), {{"price", 3}})), QString());
    EXPECT_EQ(
        modifica(QStringLiteral("app2Menu/pane"), {}, std::nullopt, QStringLiteral("Zuppa"), 2.5),
        QString());
    RigaPreparata delPane;
    ASSERT_EQ(ordina("capo", ordine(piatto(QStringLiteral("pane")), ordinante("capo", 4, "Alfa")),
                     {}, &delPane),
              QString());
    const QString rigaPane = delPane.riferimento.path();
    const QList<App2OrdiniRecord> soloLaRiga = {
        App2OrdiniRecord::fromSnapshot(letto(rigaPane)).value()};
    // Its name unchanged: the dish takes the new price, the line keeps its own.
    EXPECT_EQ(modifica(QStringLiteral("app2Menu/pane"), soloLaRiga, std::nullopt,
                       QStringLiteral("Zuppa"), 3.0),
              QString());
    EXPECT_EQ(letto(rigaPane).data().value("prezzo").toDouble(), 2.5);
    EXPECT_EQ(letto(QStringLiteral("app2Menu/pane")).data().value("price").toDouble(), 3.0);
    // Renamed without its counter: refused whole, nothing written.
    EXPECT_EQ(modifica(QStringLiteral("app2Menu/pane"), soloLaRiga, std::nullopt,
                       QStringLiteral("Vellutata"), 3.0),
              "permission-denied");
    EXPECT_EQ(letto(QStringLiteral("app2Menu/pane")).data().value("name").toString(), "Zuppa");
    EXPECT_EQ(letto(rigaPane).data().value("nome").toString(), "Zuppa");
    // Saved again once the counter is seen, it passes, and the customer cancels.
    const QString contatorePane =
        QStringLiteral("app2OrdiniRaggruppati/") +
        delPane.dati.value(QString::fromLatin1(kCampoIdContatore)).toString();
    EXPECT_EQ(modifica(QStringLiteral("app2Menu/pane"), soloLaRiga,
                       App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatorePane)).value(),
                       QStringLiteral("Vellutata"), 3.0),
              QString());
    const Map rinominata = letto(rigaPane).data();
    EXPECT_EQ(rinominata.value("nome").toString(), "Vellutata");
    EXPECT_EQ(rinominata.value("prezzo").toDouble(), 2.5);
    EXPECT_EQ(annulla("capo", delPane, contatorePane), QString());
}

// A cart moves by exactly its line's price: an order adds it to the amount
// the allowance of 90 units gives it, a cancellation takes it off by the
// reversal rule (from `subTotale2` when that covers it, else `subTotale` - p
// + `subTotale2`), a cent off either way refused. The program's own orders,
// takeaway and cancellations pass with prices binary cannot hold exactly
// beside exact ones, cancelled in another order than ordered, and the cart
// stays the sum of its lines.
TEST_F(RegoleCloud, IlCarrelloSiMuoveDelPrezzoEsattoDellaRiga) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-28T12:00:00Z"), Qt::ISODate);
    const QList<double> prezzi = {0.1, 0.2, 0.3, 4.7, 4.75, 5.5};
    // 45 units each: the first two dishes of a cart are subsidised, the rest
    // are charged in full.
    for (int i = 0; i < prezzi.size(); ++i)
        scrivi(QStringLiteral("app2Menu/esatto%1").arg(i),
               {{"cucina", "mensaAlfa"},
                {"name", QStringLiteral("Piatto %1").arg(i)},
                {"categoria", "Piatto Unico"},
                {"price", prezzi[i]},
                {"numeroUnita", 45},
                {"dataMenu", giorno},
                {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(1)}});
    const auto letto = [&](const QString &percorso) {
        const auto l = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(l.ok() && l->exists()) << percorso.toStdString();
        return l.ok() ? *l : db::DocumentSnapshot();
    };
    // The program's batch committed by `ruolo`, the cart's amount moved by
    // `scarto` (0: as the program builds it).
    const auto scrive = [&](const char *ruolo, const std::function<void(db::WriteBatch &)> &prepara,
                            double scarto) {
        return commit(ruolo, [&](db::WriteBatch &b) {
            db::WriteBatch tutto;
            prepara(tutto);
            for (db::WriteBatch::Write w : tutto.writes()) {
                const bool carrello =
                    w.reference.path().startsWith(QStringLiteral("app2Carrello/"));
                if (carrello && scarto != 0) {
                    if (w.type == db::WriteBatch::Write::Type::Set)
                        w.data.insert(QStringLiteral("subTotale"),
                                      w.data.value(QStringLiteral("subTotale")).toDouble() +
                                          scarto);
                    for (auto &[campo, valore] : w.updates) {
                        const QString nome = campo.segments().join(QLatin1Char('.'));
                        if (nome != QLatin1String("subTotale") &&
                            nome != QLatin1String("subTotale2"))
                            continue;
                        if (valore.isTransform())
                            valore = db::FieldValue::increment(
                                valore.transform()->operands->first().toDouble() + scarto);
                        else if (nome == QLatin1String("subTotale"))
                            valore = valore.toDouble() + scarto;
                    }
                }
                if (w.type == db::WriteBatch::Write::Type::Set)
                    b.set(w.reference, w.data);
                else if (w.type == db::WriteBatch::Write::Type::Update)
                    b.update(w.reference, w.updates);
                else
                    b.remove(w.reference);
            }
        });
    };
    struct Cliente {
        const char *ruolo;
        qint64 numero;
        const char *azienda;
        QList<int> annulli; // the dishes, by index, in the order cancelled
    };
    const Cliente clienti[] = {{"capo", 4, "Alfa", {4, 0, 5, 2, 3, 1}},
                               {"delta", 5, "Delta", {2, 3, 0, 1, 5, 4}}};
    QHash<int, QString> contatori; // shared by the customers' lines of a dish
    for (const Cliente &c : clienti) {
        SCOPED_TRACE(c.ruolo);
        QList<RigaPreparata> righe;
        QString carrello;
        QList<double> restanti;
        // The cart against the sum of its lines still there, to 1e-9.
        const auto quadra = [&](const char *quando) {
            const App2CarrelloRecord k = App2CarrelloRecord::fromSnapshot(letto(carrello)).value();
            double somma = 0;
            for (const double p : restanti)
                somma += p;
            EXPECT_NEAR(k.subTotale() + k.subTotale2(), somma, 1e-9) << quando;
            EXPECT_EQ(k.conteggioProdotti(), restanti.size()) << quando;
            EXPECT_EQ(k.totaleUnita(), 45 * restanti.size()) << quando;
            EXPECT_GE(k.subTotale(), -0.01) << quando;
            EXPECT_GE(k.subTotale2(), -0.01) << quando;
        };
        for (int i = 0; i < prezzi.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "order of " << prezzi[i]);
            OrdineDaScrivere o = ordine(piatto(QStringLiteral("esatto%1").arg(i)),
                                        ordinante(c.ruolo, c.numero, c.azienda));
            if (!carrello.isEmpty())
                o.carrello = App2CarrelloRecord::fromSnapshot(letto(carrello)).value();
            if (contatori.contains(i))
                o.contatore =
                    App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatori.value(i))).value();
            const auto prepara = [&](RigaPreparata *r) {
                return [&, r](db::WriteBatch &b) {
                    const RigaPreparata fatta = preparaOrdine(b, o);
                    if (r)
                        *r = fatta;
                };
            };
            for (const double scarto : {-0.01, 0.01, -0.0099})
                EXPECT_EQ(scrive(c.ruolo, prepara(nullptr), scarto), "permission-denied")
                    << "booked " << scarto;
            RigaPreparata r;
            ASSERT_EQ(scrive(c.ruolo, prepara(&r), 0), QString());
            righe << r;
            restanti << prezzi[i];
            carrello = QStringLiteral("app2Carrello/") +
                       r.dati.value(QString::fromLatin1(kCampoIdCarrello)).toString();
            contatori.insert(i,
                             QStringLiteral("app2OrdiniRaggruppati/") +
                                 r.dati.value(QString::fromLatin1(kCampoIdContatore)).toString());
            quadra("ordered");
        }
        // The first two subsidised (the second below the allowance), the rest
        // from the allowance on in full, each by the server's own sum.
        const App2CarrelloRecord pieno = App2CarrelloRecord::fromSnapshot(letto(carrello)).value();
        EXPECT_EQ(pieno.subTotale(), 0.1 + 0.2);
        EXPECT_EQ(pieno.subTotale2(), ((0.3 + 4.7) + 4.75) + 5.5);

        // Takeaway asked and withdrawn: the amounts stay.
        for (const bool richiesto : {true, false})
            EXPECT_EQ(commit(c.ruolo,
                             [&](db::WriteBatch &b) {
                                 b.update(doc(carrello), campiTakeaway(richiesto));
                             }),
                      QString())
                << "takeaway " << richiesto;
        quadra("takeaway");

        QSet<int> casi; // the reversal's cases met
        for (const int i : c.annulli) {
            SCOPED_TRACE(testing::Message() << "cancellation of " << prezzi[i]);
            const App2OrdiniRecord riga =
                App2OrdiniRecord::fromSnapshot(letto(righe[i].riferimento.path())).value();
            const App2CarrelloRecord k = App2CarrelloRecord::fromSnapshot(letto(carrello)).value();
            const App2OrdiniRaggruppatiRecord conta =
                App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatori.value(i))).value();
            casi.insert(k.subTotale2() >= riga.prezzo() ? 1 : 2);
            const auto prepara = [&](db::WriteBatch &b) {
                preparaAnnullo(b, riga, k, conta, QDateTime::currentDateTimeUtc());
            };
            for (const double scarto : {-0.01, 0.01, -0.0099})
                EXPECT_EQ(scrive(c.ruolo, prepara, scarto), "permission-denied")
                    << "given back " << -scarto << " more";
            ASSERT_EQ(scrive(c.ruolo, prepara, 0), QString());
            restanti.removeOne(prezzi[i]);
            quadra("cancelled");
        }
        EXPECT_EQ(casi, (QSet<int>{1, 2}));
    }
}

// A dish's price is at most 10000, checked when it changes: a dish kept above
// it keeps its price through an edit that leaves it as it is, ordered or not.
// Through the kitchen a counter's name stays a text.
TEST_F(RegoleCloud, IlPrezzoDelPiattoHaUnTetto) {
    const auto doc = [](const QString &p) { return Database::doc(p); };
    const QDateTime giorno =
        QDateTime::fromString(QStringLiteral("2026-12-29T12:00:00Z"), Qt::ISODate);
    const auto piattoDa = [&](const QString &nome, const Value &prezzo) {
        return Map{{"cucina", "mensaAlfa"},
                   {"name", nome},
                   {"categoria", "Primo"},
                   {"price", prezzo},
                   {"numeroUnita", 35},
                   {"dataMenu", giorno},
                   {"dataTakeaway", QDateTime::currentDateTimeUtc().addDays(1)}};
    };
    const auto letto = [&](const QString &percorso) {
        const auto l = run(proprietario->get(doc(percorso)));
        EXPECT_TRUE(l.ok() && l->exists()) << percorso.toStdString();
        return l.ok() ? *l : db::DocumentSnapshot();
    };
    scrivi(QStringLiteral("app2Menu/tetto"), piattoDa(QStringLiteral("Tetto"), 5.0));
    scrivi(QStringLiteral("app2Menu/caro"), piattoDa(QStringLiteral("Caro"), 20000.0));
    scrivi(QStringLiteral("app2Menu/caroIntero"), piattoDa(QStringLiteral("Caro intero"), 20000));
    scrivi(QStringLiteral("app2Menu/enorme"), piattoDa(QStringLiteral("Enorme"), 1e308));

    struct Riga {
        const char *cosa;
        QString percorso;
        bool crea;
        Value prezzo;
        bool ammesso;
    };
    const QList<Riga> righe = {
        {"a new dish at the ceiling", QStringLiteral("app2Menu/nuovo1"), true, 10000.0, true},
        {"a new dish at the ceiling, whole", QStringLiteral("app2Menu/nuovo2"), true, 10000, true},
        {"a new dish a cent above", QStringLiteral("app2Menu/nuovo3"), true, 10000.01, false},
        {"a new dish at 1e16", QStringLiteral("app2Menu/nuovo4"), true, 1e16, false},
        {"a new dish at 1e308", QStringLiteral("app2Menu/nuovo5"), true, 1e308, false},
        {"a new dish above, whole", QStringLiteral("app2Menu/nuovo6"), true, 10001, false},
        {"repriced a cent above", QStringLiteral("app2Menu/tetto"), false, 10000.01, false},
        {"repriced to 1e308", QStringLiteral("app2Menu/tetto"), false, 1e308, false},
        {"repriced to the ceiling", QStringLiteral("app2Menu/tetto"), false, 10000.0, true},
        {"a dish kept above, repriced higher", QStringLiteral("app2Menu/caro"), false, 20001.0,
         false},
        {"a dish kept above, repriced below", QStringLiteral("app2Menu/enorme"), false, 1e307,
         false},
    };
    for (const Riga &r : righe) {
        const QString esito = commit("cucina", [&](db::WriteBatch &b) {
            if (r.crea)
                b.set(doc(r.percorso), piattoDa(QStringLiteral("Nuovo"), r.prezzo));
            else
                b.update(doc(r.percorso), Map{{"price", r.prezzo}});
        });
        EXPECT_EQ(esito, r.ammesso ? QString() : QStringLiteral("permission-denied")) << r.cosa;
    }

    // The dish edit as its page saves it, the price as kept: renamed, the
    // price stays (kept as a whole number too).
    const auto modifica = [&](const QString &piatto, const QString &nome, double prezzo,
                              const QList<App2OrdiniRecord> &quali,
                              const std::optional<App2OrdiniRaggruppatiRecord> &conta) {
        App2MenuRecordData dati;
        dati.name = nome;
        dati.price = prezzo;
        dati.categoria = QStringLiteral("Primo");
        dati.ingredienti = QString();
        dati.numeroUnita = 35;
        Map campi = createApp2MenuRecordData(dati);
        campi.insert(QStringLiteral("allergieLista"), db::Array{});
        return commit("cucina", [&](db::WriteBatch &b) {
            preparaModificaPiatto(b, doc(piatto), campi, quali, conta,
                                  {.nome = nome, .categoria = QStringLiteral("Primo")});
        });
    };
    for (const auto &[id, prezzo] : {std::pair{"caro", 20000.0}, std::pair{"caroIntero", 20000.0},
                                     std::pair{"enorme", 1e308}}) {
        const QString percorso = QStringLiteral("app2Menu/") + QString::fromLatin1(id);
        EXPECT_EQ(modifica(percorso, QStringLiteral("Rinominato ") + id, prezzo, {}, std::nullopt),
                  QString())
            << id;
        const Map dati = letto(percorso).data();
        EXPECT_EQ(dati.value("name").toString(), QStringLiteral("Rinominato ") + id);
        EXPECT_EQ(dati.value("price").toDouble(), prezzo) << id;
    }

    // Ordered (a dish kept above can still be ordered), then renamed with its
    // line and counter, the price as kept.
    RigaPreparata r;
    ASSERT_EQ(ordina("capo", ordine(piatto(QStringLiteral("caro")), ordinante("capo", 4, "Alfa")),
                     {}, &r),
              QString());
    const QString contatore = QStringLiteral("app2OrdiniRaggruppati/") +
                              r.dati.value(QString::fromLatin1(kCampoIdContatore)).toString();
    EXPECT_EQ(modifica(QStringLiteral("app2Menu/caro"), QStringLiteral("Caro ordinato"), 20000.0,
                       {App2OrdiniRecord::fromSnapshot(letto(r.riferimento.path())).value()},
                       App2OrdiniRaggruppatiRecord::fromSnapshot(letto(contatore)).value()),
              QString());
    EXPECT_EQ(letto(contatore).data().value("nome").toString(), "Caro ordinato");
    EXPECT_EQ(letto(r.riferimento.path()).data().value("prezzo").toDouble(), 20000.0);

    // A counter renamed to anything but a text.
    for (const Value &nome : {Value(5), Value(2.5), Value(true), Value(db::Array{"Caro"})})
        EXPECT_EQ(commit("cucina",
                         [&](db::WriteBatch &b) {
                             b.update(doc(contatore), Map{{"nome", nome}});
                         }),
                  "permission-denied")
            << nome.toString().toStdString();
    EXPECT_EQ(commit("cucina",
                     [&](db::WriteBatch &b) {
                         b.update(doc(contatore), Map{{"nome", "Caro di nuovo"}});
                     }),
              QString());
}

// The leave page's first level: the referent forwards or rejects a request
// addressed to it, the request and its index entry together; nothing else of
// a request is written by a client.
TEST_F(RegoleCloud, SoloIlPrimoLivelloDelReferenteSulleFerie) {
    const auto ferie = [](int numero, const char *email, const char *referente) {
        return Map{{"azienda", "Alfa"},     {"idUtente", numero},
                   {"email", email},        {"referenteEmail", referente},
                   {"livelloRichiesta", 1}, {"statoRichiesta", "zero"}};
    };
    const auto voce = [](int numero, const char *idFerie) {
        return Map{{"azienda", "Alfa"},        {"IdUtente", numero},
                   {"tipoRichiesta", "ferie"}, {"livelloPermesso", 1},
                   {"statoRichiesta", "zero"}, {"richiestaDocumentId", idFerie}};
    };
    scrivi("Ferie/f1", ferie(7, "dipendente@example.com", "capo@example.com"));
    scrivi("tutteLeRichieste/t1", voce(7, "f1"));
    scrivi("Ferie/f2", ferie(7, "dipendente@example.com", "capo@example.com"));
    scrivi("tutteLeRichieste/t2", voce(7, "f2"));
    scrivi("Ferie/propria", ferie(4, "capo@example.com", "capo@example.com"));
    scrivi("tutteLeRichieste/tp", voce(4, "propria"));
    scrivi("Ferie/f3", ferie(7, "dipendente@example.com", "nonverificato@example.com"));
    const auto doc = [](const char *p) { return Database::doc(QString::fromLatin1(p)); };
    const QDateTime ora = QDateTime::currentDateTimeUtc();
    const auto avanti = [&](const char *f, const char *t) {
        return [&, f, t](db::WriteBatch &b) {
            b.update(doc(f), Map{{"livelloRichiesta", 2}});
            b.update(doc(t), Map{{"livelloPermesso", 2}, {"dataAggiornamento", ora}});
        };
    };
    const auto una = [&](const char *percorso, Map campi) {
        return [&, percorso, campi](db::WriteBatch &b) { b.update(doc(percorso), campi); };
    };

    struct Riga {
        const char *ruolo;
        std::function<void(db::WriteBatch &)> scrivi;
        const char *perche;
    };
    const QList<Riga> rifiutate = {
        {"capo", avanti("Ferie/propria", "tutteLeRichieste/tp"), "own request"},
        {"capo", una("Ferie/f1", {{"idUtente", 4}}), "IdUtente"},
        {"capo", una("Ferie/f1", {{"livelloRichiesta", 2}, {"statoRichiesta", "positivo"}}),
         "approved at once"},
        {"capo", una("Ferie/f1", {{"statoRichiesta", "positivo"}}), "approved"},
        {"capo", una("tutteLeRichieste/t1", {{"livelloPermesso", 2}, {"dataAggiornamento", ora}}),
         "index alone"},
        {"capo", una("tutteLeRichieste/t1", {{"giorni", 9}}), "giorni"},
        {"hr", una("Ferie/f1", {{"statoRichiesta", "negativo"}}), "HR, not the referent"},
        {"nonverificato", una("Ferie/f3", {{"livelloRichiesta", 2}}), "unverified e-mail"},
        {"dipendente", una("Ferie/f1", {{"livelloRichiesta", 2}}), "the employee"},
    };
    for (const Riga &r : rifiutate)
        EXPECT_EQ(commit(r.ruolo, r.scrivi), "permission-denied") << r.ruolo << ": " << r.perche;

    EXPECT_EQ(commit("capo", avanti("Ferie/f1", "tutteLeRichieste/t1")), QString());
    // Past the first level, the referent writes nothing more.
    EXPECT_EQ(commit("capo", una("Ferie/f1", {{"statoRichiesta", "negativo"}})),
              "permission-denied");
    EXPECT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.update(doc("Ferie/f2"), Map{{"statoRichiesta", "negativo"}});
                         b.update(doc("tutteLeRichieste/t2"),
                                  Map{{"statoRichiesta", "negativo"}, {"dataAggiornamento", ora}});
                     }),
              QString());
    // The index entry must follow its own request, not another.
    scrivi("Ferie/f4", ferie(7, "dipendente@example.com", "capo@example.com"));
    scrivi("tutteLeRichieste/t4", voce(7, "f4"));
    EXPECT_EQ(commit("capo",
                     [&](db::WriteBatch &b) {
                         b.update(doc("Ferie/f4"), Map{{"statoRichiesta", "negativo"}});
                         b.update(doc("tutteLeRichieste/t4"),
                                  Map{{"livelloPermesso", 2}, {"dataAggiornamento", ora}});
                     }),
              "permission-denied");
}

} // namespace
} // namespace orv
