/*
 * Tests the record classes that turn stored documents into typed getters, and the builders that
 * produce the maps to store. The field lists that come with the schema header drive one table test
 * per record class: the macros expand a list into calls to the expect helpers, which take their
 * stored, expected and wrong values from Sample by kind. Further tests compare stored keys and
 * builder keys with lists typed out by hand, so a changed key shows up even where the field lists
 * agree with themselves. The last tests pin record identity, copying, missing documents and the
 * rules of single fields. Nothing is shared between tests except constants and helpers, so they
 * can run in any order.
 */
#include "backend/schema/index.h"

#include <gtest/gtest.h>

using namespace orv;
namespace kind = orv::schema::kind;

namespace {

// The two constants differ by 3600 in their first member, so a list that swapped or repeated its
// entries would not match the DateTimeList sample.
const db::Timestamp kTs{1767225600, 0};
const db::Timestamp kTs2{1767229200, 0};

// Takes an initializer list so that a sample can mix literals: in arr({1, "x"}) each element
// becomes a db::Value by itself, which is what lets a list hold one element of the wrong kind.
db::Value arr(std::initializer_list<db::Value> values) {
    return db::Value(db::Array(values));
}

// Entries may hold nested results of map or arr, as in map({{"giorno", kTs}}), because each one is
// already a db::Value when it gets here.
db::Value map(std::initializer_list<std::pair<QString, db::Value>> entries) {
    db::Map m;
    for (const auto &e : entries)
        m.insert(e.first, e.second);
    return db::Value(m);
}

// Per kind: a stored value with what the getter must give for it, and a stored value of the
// wrong kind with whether it makes the document unreadable (else it reads as absent).
template <typename Kind> struct Sample;
// Sample has no general body, so a field list that uses a kind without a specialisation here stops
// compiling instead of going untested. For Text a number is not turned into its text: 5 makes the
// document unreadable.
template <> struct Sample<kind::Text> {
    static db::Value stored() { return "testo"; }
    static QString expected() { return "testo"; }
    static db::Value wrong() { return 5; }
    static constexpr bool wrongFails = true;
};
// What counts is whether the number is whole, not how it is stored: 7.0 reads as 7, while 7.5 is
// neither rounded nor cut but fails the document. The whole-number maps further down treat
// fractions differently.
template <> struct Sample<kind::Whole> {
    static db::Value stored() { return 7.0; }
    static qint64 expected() { return 7; }
    static db::Value wrong() { return 7.5; }
    static constexpr bool wrongFails = true;
};
// A whole number widens to a double, so 8 reads as 8.0. A bool must not pass as a number, although
// C++ itself would convert true to 1.0.
template <> struct Sample<kind::Decimal> {
    static db::Value stored() { return 8; }
    static double expected() { return 8.0; }
    static db::Value wrong() { return true; }
    static constexpr bool wrongFails = true;
};
// The reverse of the Decimal case: the number 1 must not be taken for true.
template <> struct Sample<kind::Bool> {
    static db::Value stored() { return true; }
    static bool expected() { return true; }
    static db::Value wrong() { return 1; }
    static constexpr bool wrongFails = true;
};
// A date written as text is rejected, not parsed, even in a well-formed ISO shape.
template <> struct Sample<kind::DateTime> {
    static db::Value stored() { return kTs; }
    static QDateTime expected() { return kTs.toDateTime(); }
    static db::Value wrong() { return "2026-01-01"; }
    static constexpr bool wrongFails = true;
};
// The right and wrong values carry the same path, users/r1; only the stored type differs. A plain
// string must therefore not be promoted to a reference.
template <> struct Sample<kind::Ref> {
    static db::Value stored() { return db::Value::reference("users/r1"); }
    static db::DocumentReference expected() { return db::DocumentReference("users/r1"); }
    static db::Value wrong() { return "users/r1"; }
    static constexpr bool wrongFails = true;
};
// One bad element spoils the list and with it the document: the null after "a" is not skipped, so
// no shortened list can pass unnoticed.
template <> struct Sample<kind::TextList> {
    static db::Value stored() { return arr({"a", "b"}); }
    static QStringList expected() { return {"a", "b"}; }
    static db::Value wrong() { return arr({"a", db::Value()}); }
    static constexpr bool wrongFails = true;
};
// Elements follow the rule of single whole numbers, so 2.0 arrives as 2, and the text "x" beside a
// good 1 fails the document.
template <> struct Sample<kind::WholeList> {
    static db::Value stored() { return arr({1, 2.0}); }
    static QList<qint64> expected() { return {1, 2}; }
    static db::Value wrong() { return arr({1, "x"}); }
    static constexpr bool wrongFails = true;
};
template <> struct Sample<kind::DateTimeList> {
    static db::Value stored() { return arr({kTs, kTs2}); }
    static QList<QDateTime> expected() { return {kTs.toDateTime(), kTs2.toDateTime()}; }
    static db::Value wrong() { return arr({"x"}); }
    static constexpr bool wrongFails = true;
};
// Elements are not checked against a type but converted all the way down: the timestamp inside the
// first map becomes a QDateTime and the 1 in the second a qint64, which the comparison with
// QVariantMap needs. A value that is no list at all reads as absent instead of failing.
template <> struct Sample<kind::AnyList> {
    static db::Value stored() { return arr({map({{"giorno", kTs}}), map({{"n", 1}})}); }
    static QVariantList expected() {
        return {QVariantMap{{"giorno", kTs.toDateTime()}}, QVariantMap{{"n", qint64(1)}}};
    }
    static db::Value wrong() { return map({{"a", 1}}); }
    static constexpr bool wrongFails = false;
};
// Entries are filtered one by one instead of failing the document. Of the four stored, rspp stays
// 2, medico is dropped because its count is 0, rls is cut from 1.9 to 1, and datore is dropped
// because it is text.
template <> struct Sample<kind::CountMap> {
    static db::Value stored() {
        return map({{"rspp", 2}, {"medico", 0}, {"rls", 1.9}, {"datore", "x"}});
    }
    static QMap<QString, qint64> expected() { return {{"rspp", 2}, {"rls", 1}}; }
    static db::Value wrong() { return arr({1, 2}); }
    static constexpr bool wrongFails = false;
};
// Fractions are cut toward zero, so 7.9 gives 7 and -2.5 gives -2, not -3. Negative numbers are
// kept, and the text "6" is dropped, not parsed, without harm to the other entries.
template <> struct Sample<kind::WholeMap> {
    static db::Value stored() { return map({{"A", 12}, {"B", "6"}, {"C", 7.9}, {"D", -2.5}}); }
    static QMap<QString, qint64> expected() { return {{"A", 12}, {"C", 7}, {"D", -2}}; }
    static db::Value wrong() { return "12"; }
    static constexpr bool wrongFails = false;
};
// Only entries whose value is text survive: a stays, while b with the number 1 is left out and not
// turned into "1".
template <> struct Sample<kind::TextMap> {
    static db::Value stored() { return map({{"a", "fonte"}, {"b", 1}}); }
    static QMap<QString, QString> expected() { return {{"a", "fonte"}}; }
    static db::Value wrong() { return arr({"a"}); }
    static constexpr bool wrongFails = false;
};
// Reads good text exactly as Text does and differs only on a wrong type: 5 makes this one field
// absent and leaves the rest of the document readable.
template <> struct Sample<kind::LenientText> {
    static db::Value stored() { return "testo"; }
    static QString expected() { return "testo"; }
    static db::Value wrong() { return 5; }
    static constexpr bool wrongFails = false;
};

// Builds a document that exists, even when data is an empty map. A missing document is a different
// thing, made with std::nullopt in the RecordPattern test.
db::DocumentSnapshot snapshot(const QString &path, const db::Map &data) {
    return db::DocumentSnapshot(db::DocumentReference(path), data);
}

// For documents that are expected to be readable. The path is built from the class's own
// collection, so the id alone decides identity among records of one class. ADD_FAILURE is used
// because GoogleTest allows the fatal ASSERT macros only in functions that return void.
template <typename R> R read(const db::Map &data, const QString &id = "doc1") {
    core::Result<R> r = R::fromSnapshot(snapshot(R::collection().path() + "/" + id, data));
    if (!r.ok())
        ADD_FAILURE() << r.error().message.toStdString();
    return r.value();
}

// Hands back the Result itself and reports nothing, for tests where failing to read is the
// expected outcome or has to be inspected.
template <typename R> core::Result<R> tryRead(const db::Map &data) {
    return R::fromSnapshot(snapshot(R::collection().path() + "/doc1", data));
}

// Each field's checks are calls into these: written out in the test body, they made this file
// take minutes to compile with the sanitizers.
template <typename Kind, typename V> void expectDefault(bool has, const V &value, const char *key) {
    // GoogleTest reports the line of this helper, which is the same for all fields, so the
    // streamed key is what tells which field failed. The same holds for the other two helpers.
    EXPECT_FALSE(has) << key;
    EXPECT_EQ(value, Kind::fallback()) << key;
}

// Checks the has-method as well as the value, since a sample equal to the kind's fallback could
// not show by its value alone that the key was really read.
template <typename Kind, typename V> void expectFull(bool has, const V &value, const char *key) {
    EXPECT_TRUE(has) << key;
    EXPECT_EQ(value, Sample<Kind>::expected()) << key;
}

// Takes the has-method as a member pointer so that one template serves every field of every class.
// Class and Kind are given explicitly by WRONG_CHECK. The document holds just this one key, so a
// failure can only come from it.
template <typename Class, typename Kind>
void expectWrong(const char *key, bool (Class::*has)() const) {
    db::Map bad;
    bad.insert(QString::fromLatin1(key), Sample<Kind>::wrong());
    const auto result = tryRead<Class>(bad);
    // The kind decides which of two contracts applies: either the read fails with an error that
    // names the key, or it succeeds and the field counts as absent.
    if (Sample<Kind>::wrongFails) {
        EXPECT_FALSE(result.ok()) << key;
        // EXPECT_FALSE does not stop the function, so the error is looked at only when there is
        // one.
        if (!result.ok()) {
            // The quotes are part of what is searched for: without them, a message about
            // "superioreEmail" would also satisfy the check for superiore.
            const QString quoted = QStringLiteral("\"%1\"").arg(QLatin1String(key));
            EXPECT_TRUE(result.error().message.contains(quoted)) << key;
        }
    } else {
        // Fatal, because value() is used on the next line. It leaves only this helper, so the
        // remaining fields of the table are still checked.
        ASSERT_TRUE(result.ok()) << key;
        EXPECT_FALSE((result.value().*has)()) << key;
    }
}

// The field lists call the macro they are given with these five arguments, so all four check
// macros must accept the full set even where they use only some. For email the expansion calls
// r.hasEmail() and r.email(), so a record named r must be in scope. The semicolon belongs to the
// expansion, since the lists put the calls one after another.
#define DEFAULT_CHECK(name, Name, key, Kind, flag)                                                 \
    expectDefault<kind::Kind>(r.has##Name(), r.name(), key);
// Writes into a map named full. All samples go into the same document before it is read once, so a
// field that picked up its neighbour's key would show.
#define FULL_PUT(name, Name, key, Kind, flag) full.insert(key, Sample<kind::Kind>::stored());
// Works on the record f that was read from the map filled by FULL_PUT; both take their values from
// the same Sample, which keeps the stored and the expected side in step.
#define FULL_CHECK(name, Name, key, Kind, flag)                                                    \
    expectFull<kind::Kind>(f.has##Name(), f.name(), key);
// Relies on the alias Class from the surrounding test body to form the member pointer, for example
// &Class::hasEmail.
#define WRONG_CHECK(name, Name, key, Kind, flag)                                                   \
    expectWrong<Class, kind::Kind>(key, &Class::has##Name);

// Defaults on an empty document, every value on a full one, and every known key read and
// type-tested, for one record class.
#define RECORD_TABLE_TEST(RecordClass, FIELDS)                                                     \
    TEST(RecordKinds, RecordClass) {                                                               \
        using Class = RecordClass;                                                                 \
        {                                                                                          \
            const Class r = read<Class>({});                                                       \
            FIELDS(DEFAULT_CHECK)                                                                  \
        }                                                                                          \
        {                                                                                          \
            db::Map full;                                                                          \
            FIELDS(FULL_PUT)                                                                       \
            full.insert("chiaveSconosciuta", "x");                                                 \
            const Class f = read<Class>(full);                                                     \
            FIELDS(FULL_CHECK)                                                                     \
            EXPECT_EQ(f.snapshotData().value("chiaveSconosciuta").toString(), "x");                \
        }                                                                                          \
        FIELDS(WRONG_CHECK)                                                                        \
    }

// The class name also becomes the test name, so it has to be a plain identifier, which the
// using-directive for orv makes possible. Besides the known fields, each test adds a key that the
// class does not know: it must neither disturb the read nor vanish from snapshotData(). A new
// record class needs its own line here and a row in the key test below.
RECORD_TABLE_TEST(UsersRecord, ORV_USERS_RECORD_FIELDS)
RECORD_TABLE_TEST(InfoUtentiRecord, ORV_INFO_UTENTI_RECORD_FIELDS)
RECORD_TABLE_TEST(ListeRecord, ORV_LISTE_RECORD_FIELDS)
RECORD_TABLE_TEST(TimbratureRecord, ORV_TIMBRATURE_RECORD_FIELDS)
RECORD_TABLE_TEST(TimeComputoGiornalieroRecord, ORV_TIME_COMPUTO_GIORNALIERO_RECORD_FIELDS)
RECORD_TABLE_TEST(TutteLeRichiesteRecord, ORV_TUTTE_LE_RICHIESTE_RECORD_FIELDS)
RECORD_TABLE_TEST(RichiesteRecord, ORV_RICHIESTE_RECORD_FIELDS)
RECORD_TABLE_TEST(RichiesteTimbratureRecord, ORV_RICHIESTE_TIMBRATURE_RECORD_FIELDS)
RECORD_TABLE_TEST(RichiestaTrasfertaRecord, ORV_RICHIESTA_TRASFERTA_RECORD_FIELDS)
RECORD_TABLE_TEST(FerieRecord, ORV_FERIE_RECORD_FIELDS)
RECORD_TABLE_TEST(DocumentiRecord, ORV_DOCUMENTI_RECORD_FIELDS)
RECORD_TABLE_TEST(DocCategorieRecord, ORV_DOC_CATEGORIE_RECORD_FIELDS)
RECORD_TABLE_TEST(AziendePubblicheRecord, ORV_AZIENDE_PUBBLICHE_RECORD_FIELDS)
RECORD_TABLE_TEST(GruppiAziendeRsppRecord, ORV_GRUPPI_AZIENDE_RSPP_RECORD_FIELDS)
RECORD_TABLE_TEST(App2MenuRecord, ORV_APP2_MENU_RECORD_FIELDS)
RECORD_TABLE_TEST(App2OrdiniRecord, ORV_APP2_ORDINI_RECORD_FIELDS)
RECORD_TABLE_TEST(App2OrdiniRaggruppatiRecord, ORV_APP2_ORDINI_RAGGRUPPATI_RECORD_FIELDS)
RECORD_TABLE_TEST(App2CarrelloRecord, ORV_APP2_CARRELLO_RECORD_FIELDS)

QStringList words(const char *text) {
    // Skipping empty parts makes doubled or trailing spaces harmless. A missing space does matter:
    // adjacent literals are joined by the compiler, so two keys at a line break would fuse into
    // one unless the first literal ends with a space.
    return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts);
}

// One row pairs what a record class reports about itself with the same facts typed out by hand;
// name only labels a failure.
struct KeysCase {
    const char *name;
    QString collection;
    QStringList keys;
    QStringList expectedCollection;
    QStringList expectedKeys;
};

} // namespace

// The stored keys and collections, written out independently of the record classes.
TEST(RecordKeys, CollectionsAndStoredKeysInReadingOrder) {
    // Spelling and letter case must be copied as stored, because they vary between collections:
    // Ferie holds idUtente, tutteLeRichieste IdUtente and richiestaTrasferta IDutente. Do not make
    // them uniform. The order counts too, as list equality compares position by position, so
    // moving a field within a class's list means moving it here.
    const std::vector<KeysCase> cases = {
        {"users",
         UsersRecord::collection().path(),
         UsersRecord::storedKeys(),
         {"users"},
         words(
             "email display_name uid created_time phone_number numeroID intolleranze "
             "abitudiniAlimentari dataStringa livelloGestione listaAllergie "
             "modificatoDaAmministrazione grado privacy dataPrivacy photo_url gruppo saltaGrado "
             "lettera superioreEmail superiore quadroEmail quadro azienda multiAziend aziendeGrup "
             "noTimb fcmToken lastTokenUpdate platform superioreRef quadroRef pendingCount name "
             "surname consensoSibe onOff dataConsensoSibe timbPausAuto straordinarioForfe "
             "orarioPersonalizzato ingressoFlex ingressoFlexM oreLavoroStandard inizioGiornata "
             "fineGiornata pausaPranzo snapPausaP inizioPausaP finePausaP pausaMax pausaMaxM "
             "aziendeGestiteRspp accountCollegati isRspp figureEsterne aziendeSeguiteMedico "
             "incaricoAl datoreDi accountServizio puoUsareSibe mansioneOperativa")},
        {"infoUtenti",
         InfoUtentiRecord::collection().path(),
         InfoUtentiRecord::storedKeys(),
         {"infoUtenti"},
         words("idUtente nomeUtente ultimoAccesso listaAllergie modificatoDsAmministrazione email "
               "livelloGestione grado gruppo saltaGrado lettera superioreEmail superiore "
               "quadroEmail quadro azienda noTimb superioreRef quadroRef name surname "
               "abitudiniAlimentari intolleranze")},
        {"liste",
         ListeRecord::collection().path(),
         ListeRecord::storedKeys(),
         {"liste"},
         words("allergeni apportoCalorico numeroID email grado gruppo lettera livelli1 livelli2e3 "
               "clusterM snapM azienda permStraord tagliaPerm cWorked clusterFerie ferieStraord "
               "tagliaFerie orarioInizio orarioFine giornoStandardOre pausaMax pausaMaxM "
               "aziendeGrup chiusureAziendali pausaPranzo inizioPausaP finePausaP snapPausaP "
               "permAuto sabatoStraordinario domenicaStraordinario approvatore trasfForfaFest "
               "emailHR tipologiaAssenze nfcAlertAttivo nfcSogliaGiorni sospendiEmailHRTimbrature "
               "sospendiEmailTutte sospendiEmailOreIncomplete sospendiEmailRichiestePendenti "
               "sospendiEmailRecapManager sospendiEmailRecapNfc sospendiEmailScadenzeDocumenti "
               "intervalloControlloNormativaMesi incarichiRichiesti incarichiEsclusi ateco "
               "atecoDescrizione tipoAttivita rischioFormazione sorveglianzaSanitariaPerTutti "
               "mansioniConSorveglianza documentiAttesi minimiIncarichi attestatiPerTutti "
               "gruppoTariffaInail voceTariffaInail indiceInfortunistico profiloAggiornatoIl "
               "profiloFonte controlloNormativoScaduto sospendiPromemoriaMensa pacchettoRspp "
               "caricaAncheIdentici tipo datoreLavoroUid")},
        {"Timbrature",
         TimbratureRecord::collection().path(),
         TimbratureRecord::storedKeys(),
         {"Timbrature"},
         words("nomeUtente idUtente data timbratureGiornata numeroTimbrature codiceDocTimbratura "
               "timbratureRichieste statoTimbrature dataAggiornamento gruppo dataTimb azienda")},
        {"timeComputoGiornaliero",
         TimeComputoGiornalieroRecord::collection().path(),
         TimeComputoGiornalieroRecord::storedKeys(),
         {"timeComputoGiornaliero"},
         words("nomeUtente IdUtente codiceTimbrComp dataAgg test realWM WM permitM realEffectiveM "
               "effectiveM overtimeM deficitM effectiveHM permitHM overtimeHM warnings azienda "
               "data timbrature stato numTimb richTimb wHM hasWarnings wsHM permits ferieHM "
               "inizioF fineF gruppo permitAutoHM timRimoAgg modificatoDa straordinarioNotturnoHM "
               "straordinarioDiurnoHM note realWorkedMinutes realEffectiveMinutes forfeHM "
               "assenzaGiustMinutes assenzaGiustTipo assenzaGiustHM assenzaGiustInizio "
               "assenzaGiustFine assenzaGiustProtocollo noteUtente orarioPersonalizzato "
               "orarioInizioPersonaleHM orarioFinePersonaleHM")},
        {"tutteLeRichieste",
         TutteLeRichiesteRecord::collection().path(),
         TutteLeRichiesteRecord::storedKeys(),
         {"tutteLeRichieste"},
         words("nomeUtente IdUtente orarioTimbratura tipoRichiesta azienda utenteEmail "
               "gruppoUtente permit dataPermit livelloPermesso codiceRichiesta statoRichiesta "
               "inizioFerie fineFerie dataAggiornamento capoRepEmail quadroEmail "
               "richiestaDocumentId inizioTrasferta fineTrasferta referenteEmail "
               "dataInizioAssenzaGiust dataFineAssenzaGiust tipoAssenzaGiust numeroProtocollo "
               "numeroDocumenti rivalutazioneRichiesta rivalutazioneMotivo rivalutazioneData")},
        {"Richieste",
         RichiesteRecord::collection().path(),
         RichiesteRecord::storedKeys(),
         {"Richieste"},
         words("nomeUtente idUtente Inizio fine dataRichiesta codiceRichiesta statoRichiesta "
               "durataPermesso livelloPermesso note email gruppo referenteEmail permit dataPermit "
               "azienda rivalutazioneRichiesta rivalutazioneMotivo rivalutazioneData")},
        {"richiesteTimbrature",
         RichiesteTimbratureRecord::collection().path(),
         RichiesteTimbratureRecord::storedKeys(),
         {"richiesteTimbrature"},
         words("nomeUtente idUtente dataRichiesta orarioTimbratura luogo statoRichiesta "
               "dataAggiornamento email gruppo referenteEmail azienda codiceTimbratura "
               "rivalutazioneRichiesta rivalutazioneMotivo rivalutazioneData")},
        {"richiestaTrasferta",
         RichiestaTrasfertaRecord::collection().path(),
         RichiestaTrasfertaRecord::storedKeys(),
         {"richiestaTrasferta"},
         words("IDutente nome cognome azienda fineTrasferta inizioTrasferta trasfertaEstero note "
               "dataAgg codiceRichiesta statoRichiesta referenteEmail quadroEmail dataRichiesta "
               "destinazione motivo approvatoreEmail approvatore cliente numeroCommessa ruolo "
               "rivalutazioneRichiesta rivalutazioneMotivo rivalutazioneData")},
        {"Ferie",
         FerieRecord::collection().path(),
         FerieRecord::storedKeys(),
         {"Ferie"},
         words("nomeUtente idUtente inizio fine dataRichiesta statoRichiesta note email gruppo "
               "livelloRichiesta referenteEmail quadroEmail azienda codiceFerie "
               "rivalutazioneRichiesta rivalutazioneMotivo rivalutazioneData")},
        {"documenti",
         DocumentiRecord::collection().path(),
         DocumentiRecord::storedKeys(),
         {"documenti"},
         words("azienda categoria sottocategoria titolo fileUrl fileName percorsoStorage hash "
               "dataCaricamento dataEmissione dataScadenza stato caricatoDa ruoloCaricamento "
               "ocrProcessato userId assenzaId")},
        {"docCategorie",
         DocCategorieRecord::collection().path(),
         DocCategorieRecord::storedKeys(),
         {"docCategorie"},
         words("categoria sottocategorie label ordine perAzienda senzaScadenza obbligatorie "
               "fascicolo incarichiPerTutte periodicitaMesi minimiAzienda fonti")},
        {"aziendePubbliche",
         AziendePubblicheRecord::collection().path(),
         AziendePubblicheRecord::storedKeys(),
         {"aziendePubbliche"},
         words("azienda rsppRiferimento tipo gestori")},
        {"gruppiAziendeRspp",
         GruppiAziendeRsppRecord::collection().path(),
         GruppiAziendeRsppRecord::storedKeys(),
         {"gruppiAziendeRspp"},
         words("rsppId nome aziende")},
        {"app2Menu",
         App2MenuRecord::collection().path(),
         App2MenuRecord::storedKeys(),
         {"app2Menu"},
         words("name price on_sale dataMenu categoria ingredienti numeroUnita abitudiniAlimentari "
               "allergie dataTakeaway dataOrdinabile allergieLista giornoMenu apportoCalorico "
               "cucina")},
        {"app2Ordini",
         App2OrdiniRecord::collection().path(),
         App2OrdiniRecord::storedKeys(),
         {"app2Ordini"},
         words("nome prezzo dataMenu dataCreazione userRifRef numIdUser menuRifRef quantita "
               "categoria ingredienti numeroUnita nomeUtente cucina")},
        {"app2OrdiniRaggruppati",
         App2OrdiniRaggruppatiRecord::collection().path(),
         App2OrdiniRaggruppatiRecord::storedKeys(),
         {"app2OrdiniRaggruppati"},
         words("nome dataMenu quantita ultimoAggiornamento ingredienti categoria cucina")},
        {"app2Carrello",
         App2CarrelloRecord::collection().path(),
         App2CarrelloRecord::storedKeys(),
         {"app2Carrello"},
         words("dataCreazione userRifRef numIdUser menuRifRef ordiniRifRef conteggioProdotti "
               "subTotale dataMenu orarioUltimoAgg statoCarrello takeaway totaleUnita subTotale2 "
               "nomeUtente dataTakeaway cucina")},
    };
    for (const KeysCase &c : cases) {
        // The expected side is a list with one entry, so the path is wrapped to match its type.
        EXPECT_EQ(QStringList{c.collection}, c.expectedCollection) << c.name;
        EXPECT_EQ(c.keys, c.expectedKeys) << c.name;
    }
}

// A builder may cover fewer keys than its record reads: users, for instance, reads listaAllergie
// and aziendeGrup but its builder does not write them.
TEST(RecordKeys, EachBuilderWritesItsKeySet) {
    // Where a builder covers all keys of its record, the expected side is storedKeys() itself,
    // which the previous test already holds against a written list. Elsewhere the shorter set is
    // spelled out, again in order.
    const std::vector<std::tuple<const char *, QStringList, QStringList>> cases = {
        {"users", UsersRecordData::keys(),
         words("email display_name uid created_time phone_number numeroID intolleranze "
               "abitudiniAlimentari dataStringa livelloGestione modificatoDaAmministrazione grado "
               "privacy dataPrivacy photo_url gruppo saltaGrado lettera superioreEmail superiore "
               "quadroEmail quadro azienda multiAziend noTimb fcmToken lastTokenUpdate platform "
               "superioreRef quadroRef pendingCount name surname consensoSibe onOff "
               "dataConsensoSibe timbPausAuto straordinarioForfe orarioPersonalizzato ingressoFlex "
               "ingressoFlexM oreLavoroStandard inizioGiornata fineGiornata pausaPranzo snapPausaP "
               "inizioPausaP finePausaP pausaMax pausaMaxM isRspp accountServizio puoUsareSibe")},
        {"infoUtenti", InfoUtentiRecordData::keys(),
         words("idUtente nomeUtente ultimoAccesso modificatoDsAmministrazione email "
               "livelloGestione grado gruppo saltaGrado lettera superioreEmail superiore "
               "quadroEmail quadro azienda noTimb superioreRef quadroRef name surname")},
        {"liste", ListeRecordData::keys(),
         words("clusterM snapM azienda permStraord tagliaPerm cWorked clusterFerie ferieStraord "
               "tagliaFerie orarioInizio orarioFine giornoStandardOre pausaMax pausaMaxM "
               "pausaPranzo inizioPausaP finePausaP snapPausaP permAuto sabatoStraordinario "
               "domenicaStraordinario approvatore trasfForfaFest emailHR")},
        {"Timbrature", TimbratureRecordData::keys(),
         words("nomeUtente idUtente data numeroTimbrature codiceDocTimbratura statoTimbrature "
               "dataAggiornamento gruppo dataTimb azienda")},
        {"timeComputoGiornaliero", TimeComputoGiornalieroRecordData::keys(),
         words("nomeUtente IdUtente codiceTimbrComp dataAgg test realWM WM permitM realEffectiveM "
               "effectiveM overtimeM deficitM effectiveHM permitHM overtimeHM azienda data stato "
               "numTimb wHM hasWarnings wsHM ferieHM inizioF fineF gruppo permitAutoHM "
               "straordinarioNotturnoHM straordinarioDiurnoHM note realWorkedMinutes "
               "realEffectiveMinutes forfeHM assenzaGiustMinutes assenzaGiustTipo assenzaGiustHM "
               "assenzaGiustInizio assenzaGiustFine assenzaGiustProtocollo noteUtente")},
        {"tutteLeRichieste", TutteLeRichiesteRecordData::keys(),
         TutteLeRichiesteRecord::storedKeys()},
        {"Ferie", FerieRecordData::keys(), FerieRecord::storedKeys()},
        {"documenti", DocumentiRecordData::keys(), DocumentiRecord::storedKeys()},
        {"gruppiAziendeRspp", GruppiAziendeRsppRecordData::keys(), words("rsppId nome")},
        {"app2Menu", App2MenuRecordData::keys(),
         words("name price on_sale dataMenu categoria ingredienti numeroUnita abitudiniAlimentari "
               "allergie dataTakeaway dataOrdinabile giornoMenu cucina")},
        {"app2Ordini", App2OrdiniRecordData::keys(), App2OrdiniRecord::storedKeys()},
        {"app2OrdiniRaggruppati", App2OrdiniRaggruppatiRecordData::keys(),
         App2OrdiniRaggruppatiRecord::storedKeys()},
        {"app2Carrello", App2CarrelloRecordData::keys(), App2CarrelloRecord::storedKeys()},
    };
    // Nothing here is fatal, so one run reports every builder whose keys differ.
    for (const auto &[name, keys, expected] : cases)
        EXPECT_EQ(keys, expected) << name;
}

// Fields that are not given leave no key behind, not even one with a null value, so a builder
// called with nothing yields an empty map.
TEST(RecordBuilders, WriteOnlyTheGivenValuesAndPassTransforms) {
    EXPECT_TRUE(createUsersRecordData().isEmpty());
    EXPECT_TRUE(createFerieRecordData({}).isEmpty());

    const db::Map users = createUsersRecordData({.displayName = "Ada", .photoUrl = "http://p"});
    EXPECT_EQ(users.keys(), (QStringList{"display_name", "photo_url"}));

    const QDateTime when = kTs.toDateTime();
    // Eight fields are named but only six keys come out: the invalid createdTime and the empty
    // optional onOff both count as not given. Designated initialisers must follow the order in
    // which the members are declared, so a new one has to go in at its place.
    const db::Map mixed = createUsersRecordData({
        .createdTime = QDateTime(), // an invalid date-time counts as absent
        .grado = 2,
        .lastTokenUpdate = db::FieldValue::serverTimestamp(),
        .superioreRef = db::DocumentReference("users/capo"),
        .pendingCount = db::FieldValue::increment(1),
        .onOff = std::optional<bool>(),
        .oreLavoroStandard = 7.5,
        .inizioPausaP = when,
    });
    // Comparing the whole map proves both that the six values are right and that no seventh key
    // slipped in. The server timestamp and the increment must come through as they were handed
    // over, while the reference and the date-time turn into their stored forms.
    db::Map expected;
    expected.insert("grado", 2);
    expected.insert("lastTokenUpdate", db::FieldValue::serverTimestamp());
    expected.insert("superioreRef", db::Value::reference("users/capo"));
    expected.insert("pendingCount", db::FieldValue::increment(1));
    expected.insert("oreLavoroStandard", 7.5);
    expected.insert("inizioPausaP", kTs);
    EXPECT_EQ(mixed, expected);

    db::Map ferie;
    ferie.insert("statoRichiesta", "negativo");
    EXPECT_EQ(createFerieRecordData({.statoRichiesta = "negativo"}), ferie);
    EXPECT_EQ(createApp2CarrelloRecordData({.orarioUltimoAgg = when}).keys(),
              QStringList{"orarioUltimoAgg"});
    EXPECT_EQ(createTimbratureRecordData({.dataAggiornamento = when, .dataTimb = when}).keys(),
              (QStringList{"dataAggiornamento", "dataTimb"}));
    // The member is called idUtente but the key written is IdUtente, the spelling this collection
    // uses.
    EXPECT_EQ(createTimeComputoGiornalieroRecordData({.idUtente = 12}).value("IdUtente"),
              db::Value(12));
    EXPECT_EQ(createApp2OrdiniRaggruppatiRecordData({.quantita = db::FieldValue::increment(-1)})
                  .value("quantita"),
              db::FieldValue::increment(-1));
    // False is a value like any other and must be written; only an unset field is left out.
    EXPECT_EQ(createApp2MenuRecordData({.onSale = false}).keys(), QStringList{"on_sale"});
}

// Identity is the class plus the document path, and the data plays no part: a and b hold different
// emails but share users/u1 and are equal, while c has the data of a under another id and is not.
TEST(RecordPattern, IdentityTextFormAndMissingDocuments) {
    db::Map first;
    first.insert("email", "a@b.it");
    first.insert("extra", 1);
    db::Map second;
    second.insert("email", "other@b.it");
    const UsersRecord a = read<UsersRecord>(first, "u1");
    const UsersRecord b = read<UsersRecord>(second, "u1");
    const UsersRecord c = read<UsersRecord>(first, "u2");
    EXPECT_EQ(a, b);
    // Equal records must hash alike, or QHash and QSet would treat them as different entries.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == c);
    // Built straight from a reference, which permits a path from another class's collection. With
    // the path the same as that of a, only the class is left to tell the two apart.
    const InfoUtentiRecord sameIdOtherClass(db::DocumentReference("users/u1"), {});
    EXPECT_FALSE(a.equals(sameIdOtherClass));
    EXPECT_TRUE(a.equals(b));
    // The text form shows the stored data, so extra appears although the class has no field for
    // it.
    EXPECT_EQ(a.toString(), "UsersRecord(reference: users/u1, data: {email: a@b.it, extra: 1})");

    // No data at all means that the document does not exist. This has to give an error, whereas an
    // empty map reads as a record full of defaults.
    const core::Result<UsersRecord> missing = UsersRecord::fromSnapshot(
        db::DocumentSnapshot(db::DocumentReference("users/x"), std::nullopt));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, "not-found");

    // Dotted stored keys fold into maps of the data; a record still reads its own keys.
    db::Map dotted;
    dotted.insert("grado", 2.0);
    dotted.insert("a.b", 1);
    const UsersRecord d = read<UsersRecord>(dotted);
    EXPECT_EQ(d.grado(), 2);
    EXPECT_EQ(d.snapshotData().value("a").toMap().value("b").toLongLong(), 1);

    // A round trip without a snapshot: the builder's map is read back directly, and the identity
    // comes only from the reference passed along.
    const core::Result<UsersRecord> fromData = UsersRecord::getDocumentFromData(
        createUsersRecordData({.email = "n@b.it"}), db::DocumentReference("users/n"));
    ASSERT_TRUE(fromData.ok());
    EXPECT_EQ(fromData.value().email(), "n@b.it");
    EXPECT_EQ(fromData.value().reference().path(), "users/n");

    // A copy reads as its original, also once the original is gone; a record
    // moved from reads as one without keys instead of failing.
    UsersRecord moved = read<UsersRecord>(first, "u3");
    // Declared outside the block, so that it outlives original, which is destroyed at the closing
    // brace before the copy is read.
    std::optional<UsersRecord> copy;
    {
        const UsersRecord original = read<UsersRecord>(first, "u3");
        copy = original;
    }
    EXPECT_EQ(copy->email(), "a@b.it");
    const UsersRecord taken = std::move(moved);
    EXPECT_EQ(taken.email(), "a@b.it");
    EXPECT_FALSE(moved.hasEmail()); // NOLINT(bugprone-use-after-move): what it shows then
    EXPECT_EQ(moved.email(), QString());
}

TEST(RecordRules, FieldsWithReadingRulesOfTheirOwn) {
    db::Map liste;
    // An empty list is still a list, so the field counts as present. The array stored under
    // minimiIncarichi, in contrast, has the wrong shape for that field and reads as absent without
    // failing the document.
    liste.insert("chiusureAziendali", arr({}));
    liste.insert("minimiIncarichi", arr({1}));
    // Numbers cross over in both directions within one document: the whole 8 is read as 8.0, and
    // 15.0 as the whole number 15.
    liste.insert("giornoStandardOre", 8);
    liste.insert("clusterM", 15.0);
    const ListeRecord l = read<ListeRecord>(liste);
    EXPECT_TRUE(l.hasChiusureAziendali());
    EXPECT_TRUE(l.chiusureAziendali().isEmpty());
    EXPECT_FALSE(l.hasMinimiIncarichi());
    EXPECT_EQ(l.giornoStandardOre(), 8.0);
    EXPECT_EQ(l.clusterM(), 15);
    db::Map badIndex;
    // Text in this numeric field is not passed over: it makes the entire document unreadable.
    badIndex.insert("indiceInfortunistico", "alto");
    EXPECT_FALSE(tryRead<ListeRecord>(badIndex).ok());

    db::Map listAsText;
    // A single text in place of the list is neither wrapped into a list of one nor an error: the
    // field is absent and its getter gives an empty list.
    listAsText.insert("listaAllergie", "glutine");
    EXPECT_FALSE(read<UsersRecord>(listAsText).hasListaAllergie());
    EXPECT_TRUE(read<UsersRecord>(listAsText).listaAllergie().isEmpty());

    db::Map info;
    // This key differs by one letter from the class's own modificatoDsAmministrazione. It belongs
    // to users, and infoUtenti must not pick it up.
    info.insert("modificatoDaAmministrazione", kTs);
    info.insert("idUtente", 12.0);
    const InfoUtentiRecord i = read<InfoUtentiRecord>(info);
    EXPECT_FALSE(i.hasModificatoDsAmministrazione());
    EXPECT_EQ(i.idUtente(), 12);

    db::Map computo;
    // Neither key is among those this class reads, so their types cannot make the document
    // unreadable. The raw values remain reachable through snapshotData(), and idUtente, which was
    // not stored, falls back to 0.
    computo.insert("dataString", 5);
    computo.insert("isTurnoNotturno", "forse");
    const TimeComputoGiornalieroRecord t = read<TimeComputoGiornalieroRecord>(computo);
    EXPECT_EQ(t.idUtente(), 0);
    EXPECT_EQ(t.snapshotData().value("isTurnoNotturno").toString(), "forse");

    db::Map trasferta;
    // This class reads IDutente, so the 12 stored under idUtente is not found and the getter gives
    // 0.
    trasferta.insert("idUtente", 12);
    EXPECT_EQ(read<RichiestaTrasfertaRecord>(trasferta).idUtente(), 0);
    db::Map tutte;
    // Each document uses the spelling of its own collection, and both lead to a getter named
    // idUtente().
    tutte.insert("IdUtente", 12);
    db::Map ferie;
    ferie.insert("idUtente", 12);
    EXPECT_EQ(read<TutteLeRichiesteRecord>(tutte).idUtente(), read<FerieRecord>(ferie).idUtente());
    db::Map permesso;
    // The stored key here is Inizio with a capital; keys are matched by exact case, so the
    // lower-case one does not count.
    permesso.insert("inizio", kTs);
    EXPECT_FALSE(read<RichiesteRecord>(permesso).hasInizio());

    db::Map carrello;
    // In this class takeaway is a number and not a flag, so a stored 1 reads as 1.0.
    carrello.insert("takeaway", 1);
    EXPECT_EQ(read<App2CarrelloRecord>(carrello).takeaway(), 1.0);
    db::Map menu;
    menu.insert("price", 5);
    menu.insert("numeroUnita", 15.0);
    EXPECT_EQ(read<App2MenuRecord>(menu).price(), 5.0);
    EXPECT_EQ(read<App2MenuRecord>(menu).numeroUnita(), 15);
    EXPECT_TRUE(read<App2MenuRecord>(menu).apportoCalorico().isEmpty());
}

TEST(RecordRules, OperationsOfTheirOwn) {
    struct FileCase {
        const char *percorso;
        const char *url;
        bool haFile;
    };
    // Either field is enough for haFile(): the first row has only the URL, the second only the
    // storage path. The check after the loop covers a document in which neither key is stored.
    for (const FileCase &c : std::vector<FileCase>{
             {"", "http://f", true}, {"aziende/x/f.pdf", "", true}, {"", "", false}}) {
        db::Map doc;
        doc.insert("percorsoStorage", c.percorso);
        doc.insert("fileUrl", c.url);
        EXPECT_EQ(read<DocumentiRecord>(doc).haFile(), c.haFile) << c.percorso << c.url;
    }
    EXPECT_FALSE(read<DocumentiRecord>({}).haFile());

    db::Map categoria;
    // The lookup compares the whole text with its letter case, so "nomina rspp" does not match
    // "Nomina RSPP". Without a stored list nothing matches.
    categoria.insert("senzaScadenza", arr({"Nomina RSPP"}));
    const DocCategorieRecord cat = read<DocCategorieRecord>(categoria);
    EXPECT_TRUE(cat.nonScade("Nomina RSPP"));
    EXPECT_FALSE(cat.nonScade("nomina rspp"));
    EXPECT_FALSE(read<DocCategorieRecord>({}).nonScade("x"));

    // Only the exact lower-case word marks a studio; "Studio" does not, and neither does a
    // document without the tipo key.
    for (const auto &[tipo, studio] : std::vector<std::pair<const char *, bool>>{
             {"studio", true}, {"Studio", false}, {"", false}}) {
        db::Map azienda;
        azienda.insert("tipo", tipo);
        EXPECT_EQ(read<AziendePubblicheRecord>(azienda).isStudio(), studio) << tipo;
    }
    EXPECT_FALSE(read<AziendePubblicheRecord>({}).isStudio());
}
