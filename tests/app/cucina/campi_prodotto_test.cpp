/*
 * Checks how the form of a dish turns into the fields that are stored, and how an existing dish is
 * copied to other days. Price text goes through leggiPrezzo, errorePrezzo decides whether it may
 * be stored, and campiProdotto builds the whole field map or nothing. For a copy,
 * valoriDuplicazione turns a record back into form values, and partizionaGiorniDuplicazione splits
 * the chosen days into those to create and those to skip. Everything works on values in memory,
 * with days expressed in Rome time.
 */
#include "backend/schema/util/firestore_util.h"
#include "cucina_operatori/chef_crea_piatto_v2/campi_prodotto.h"
#include "cucina_operatori/chef_crea_piatto_v2/duplicazione_piatto.h"
#include "cucina_operatori/chef_crea_piatto_v2/valori_duplicazione.h"
#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Dates are built in the Rome zone and not in the machine's own, so expected hours do not shift
// with where the tests run. Without an hour it is midnight.
QDateTime rome(int y, int mo, int d, int h = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, 0), core::romeTimeZone());
}

TEST(CampiProdotto, UnitaPerCategoria) {
    struct Caso {
        std::optional<QString> categoria;
        int unita;
    };
    // The match is exact, case included: "antipasto" is not "Antipasto" and gets the fallback 35,
    // as do an empty and a missing category. Bevande yields 0, a real value distinct from the
    // fallback.
    const Caso casi[] = {{QStringLiteral("Antipasto"), 15},
                         {QStringLiteral("antipasto"), 35},
                         {QStringLiteral("Contorno"), 15},
                         {QStringLiteral("Dolce"), 20},
                         {QStringLiteral("Bevande"), 0},
                         {QStringLiteral("Piatto Unico"), 45},
                         {QStringLiteral("Primo"), 35},
                         {QStringLiteral("Secondo"), 35},
                         {QString(), 35},
                         {std::nullopt, 35}};
    for (const Caso &c : casi)
        EXPECT_EQ(_numeroUnitaPerCategoria(c.categoria), c.unita)
            << c.categoria.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(CampiProdotto, TestiDelPrezzo) {
    struct Caso {
        const char *testo;
        std::optional<double> prezzo;
    };
    // An empty optional marks text that is not a price. Only a point separates decimals: outer
    // blanks and exponents are read, while a comma, a currency sign or a thousands separator
    // rejects the whole text. "1e999" is well formed but too large for a double, so it is rejected
    // as well.
    const Caso casi[] = {{"5.50", 5.5},    {"5", 5.0},   {" 5.5 ", 5.5}, {"-1.5e1", -15.0},
                         {".5", 0.5},      {"5,50", {}}, {"€5.50", {}},  {"5.50€", {}},
                         {"1,234.50", {}}, {"", {}},     {"   ", {}},    {"abc", {}},
                         {"5.5.5", {}},    {"1e999", {}}};
    for (const Caso &c : casi)
        EXPECT_EQ(leggiPrezzo(QString::fromUtf8(c.testo)), c.prezzo) << c.testo;
}

// Both limits are inclusive, 0 and 10000, and are tested on the number read, not on its spelling:
// "1e4" passes, "1.00001e4" is 10000.1 and does not. "-0" passes because negative zero is not less
// than zero. "1e999" counts as unreadable, not as too high, since no number comes out of it.
TEST(CampiProdotto, PrezziCheNonSiScrivono) {
    struct Caso {
        const char *testo;
        std::optional<QString> errore;
    };
    const QString illeggibile = QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50");
    const QString negativo = QStringLiteral("Il prezzo non può essere negativo");
    const QString oltre = QStringLiteral("Il prezzo non può superare 10000 €");
    // Up to 10000 € a price is what the kitchen asks; an exponent is still read.
    const Caso casi[] = {{"5.50", {}},           {"0", {}},
                         {"1000", {}},           {"1e3", {}},
                         {"1000.01", {}},        {"2500", {}},
                         {"10000", {}},          {"1e4", {}},
                         {"10000.00", {}},       {"-0", {}},
                         {"10000.01", oltre},    {"1e300", oltre},
                         {"1e16", oltre},        {"1.00001e4", oltre},
                         {"-5", negativo},       {"-1.5e1", negativo},
                         {"-1000.01", negativo}, {"1e999", illeggibile},
                         {"abc", illeggibile},   {"", illeggibile}};
    for (const Caso &c : casi) {
        // The message and the built fields must agree: for every text, campiProdotto gives a map
        // exactly when errorePrezzo gives no message.
        EXPECT_EQ(errorePrezzo(QString::fromUtf8(c.testo)), c.errore) << c.testo;
        // Nothing is built from a price that cannot be written.
        EXPECT_EQ(campiProdotto(rome(2026, 1, 7, 10), QStringLiteral("Pasta"), QString(),
                                QString::fromUtf8(c.testo), std::nullopt, std::nullopt,
                                std::nullopt, QStringLiteral("K1"))
                      .has_value(),
                  !c.errore)
            << c.testo;
    }
}

// A dish kept above the ceiling keeps its price on an edit: that price, and
// only that, is taken; another above the ceiling is not.
TEST(CampiProdotto, PrezzoOltreIlTettoGiaScritto) {
    const QString oltre = QStringLiteral("Il prezzo non può superare 10000 €");
    struct Caso {
        double attuale;
        const char *testo;
        std::optional<QString> errore;
    };
    // The exception compares numbers, so a kept 20000 accepts both "20000" and "2e4" but not
    // "20000.5". It lifts only the ceiling: a negative price is still refused, and a lower one
    // such as 9.5 follows the ordinary rule.
    const Caso casi[] = {{20000, "20000", {}},
                         {20000, "2e4", {}},
                         {1e308, "1e308", {}},
                         {20000, "20000.5", oltre},
                         {20000, "30000", oltre},
                         {5.5, "20000", oltre},
                         {20000, "-1", QStringLiteral("Il prezzo non può essere negativo")},
                         {20000, "9.5", {}}};
    // The second argument is the price already stored; the calls without it, in the test above,
    // apply the ceiling with no exception.
    for (const Caso &c : casi)
        EXPECT_EQ(errorePrezzo(QString::fromUtf8(c.testo), c.attuale), c.errore) << c.testo;
    // The text the edit page opens with reads back as the very price kept.
    for (const double kept : {20000.0, 12345.67, 1e16, 1e308})
        EXPECT_EQ(errorePrezzo(testoPrezzo(kept), kept), std::nullopt) << kept;
}

TEST(CampiProdotto, CampiDiUnPiattoNuovo) {
    const std::optional<db::Map> campi = campiProdotto(
        rome(2026, 1, 5, 18), QStringLiteral("Pasta"), QStringLiteral("Al sugo"),
        QStringLiteral("5.50"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("K1"));
    ASSERT_TRUE(campi);
    // keys() comes back in alphabetical order, hence the order of this list. A category or diet
    // that was not given leaves its key out, whereas missing allergens are still written, as null.
    EXPECT_EQ(campi->keys(),
              (QStringList{"allergieLista", "cucina", "dataMenu", "dataOrdinabile", "dataTakeaway",
                           "giornoMenu", "ingredienti", "name", "numeroUnita", "price"}));
    EXPECT_TRUE(campi->value("allergieLista").isNull());
    // No category was given, so the unit count is the fallback of 35.
    EXPECT_EQ(campi->value("numeroUnita"), db::Value(35));
    EXPECT_EQ(campi->value("price"), db::Value(5.5));
    // The hour passed in, 18, is dropped and each date gets its own: for Monday 5 January the menu
    // is at 13, takeaway at 9, and ordering refers to Friday 2 January at 14, skipping back over
    // the weekend.
    EXPECT_EQ(campi->value("dataMenu"), db::Value(rome(2026, 1, 5, 13)));
    EXPECT_EQ(campi->value("dataTakeaway"), db::Value(rome(2026, 1, 5, 9)));
    EXPECT_EQ(campi->value("dataOrdinabile"), db::Value(rome(2026, 1, 2, 14)));
    EXPECT_EQ(campi->value("giornoMenu"), db::Value("Monday"));

    // With every optional value present the extra keys appear, the category decides the units
    // (Dolce gives 20) and the allergens become an array in the given order.
    const std::optional<db::Map> pieni =
        campiProdotto(rome(2026, 1, 6), QStringLiteral("Torta"), QString(), QStringLiteral("3"),
                      QStringLiteral("Dolce"), QStringLiteral("Vegetariano"),
                      QStringList{"Glutine", "Uova e derivati"}, QStringLiteral("K1"));
    ASSERT_TRUE(pieni);
    EXPECT_EQ(pieni->value("categoria"), db::Value("Dolce"));
    EXPECT_EQ(pieni->value("abitudiniAlimentari"), db::Value("Vegetariano"));
    EXPECT_EQ(pieni->value("numeroUnita"), db::Value(20));
    EXPECT_EQ(pieni->value("allergieLista"),
              db::Value(db::Array{db::Value("Glutine"), db::Value("Uova e derivati")}));

    // A comma in the price is enough to get no map at all, even though the other values are valid.
    EXPECT_FALSE(campiProdotto(rome(2026, 1, 6), QStringLiteral("X"), QString(),
                               QStringLiteral("5,50"), std::nullopt, std::nullopt, std::nullopt,
                               QStringLiteral("K1")));
}

// Builds a record in memory on a fixed reference; nothing is read from a database.
App2MenuRecord piatto(QVariantMap dati) {
    return App2MenuRecord(db::DocumentReference(QStringLiteral("app2Menu/p")), dati);
}

TEST(CampiProdotto, ValoriDuplicazione) {
    EXPECT_FALSE(valoriDuplicazione(std::nullopt));
    struct Caso {
        QVariant prezzo;
        const char *testo;
    };
    // The price becomes the short text a person would type, without trailing zeros: 5.0 gives "5"
    // and 4.75 gives "4.75". An invalid QVariant stands for a dish with no price field, which
    // gives an empty text.
    const Caso casi[] = {{5.0, "5"},   {5.5, "5.5"}, {4.75, "4.75"},
                         {12.0, "12"}, {0.1, "0.1"}, {QVariant(), ""}};
    for (const Caso &c : casi) {
        QVariantMap dati{{"name", "Pasta"}};
        if (c.prezzo.isValid())
            dati.insert("price", c.prezzo);
        const auto v = valoriDuplicazione(piatto(dati));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->prezzo, QString::fromLatin1(c.testo)) << c.testo;
        if (c.prezzo.isValid()) {
            // The text must read back as exactly the same number, so a copied dish cannot change
            // price, not even for 0.1, which binary cannot hold exactly.
            EXPECT_EQ(leggiPrezzo(v->prezzo), c.prezzo.toDouble()) << c.testo;
        }
    }
    // Stored and form names differ: ingredienti fills descrizione and abitudiniAlimentari fills
    // dieta. An empty category becomes no category, while an absent name becomes an empty text.
    const auto vuoti = valoriDuplicazione(
        piatto({{"categoria", ""}, {"abitudiniAlimentari", "Onnivoro"}, {"ingredienti", "Sugo"}}));
    EXPECT_EQ(vuoti->nome, QString());
    EXPECT_EQ(vuoti->descrizione, QStringLiteral("Sugo"));
    EXPECT_FALSE(vuoti->categoria);
    EXPECT_EQ(vuoti->dieta, QStringLiteral("Onnivoro"));
    EXPECT_TRUE(vuoti->allergeni.isEmpty());
}

TEST(Duplicazione, PartizioneETesti) {
    // A QSet has no defined order, so the ascending days expected below come from the function
    // itself: 7, 5 and 6 January give 6 and 7 to create and 5 to skip.
    const QSet<QDateTime> giorni{rome(2026, 1, 7), rome(2026, 1, 5), rome(2026, 1, 6)};
    const auto [daCreare, esistenti] = partizionaGiorniDuplicazione(
        giorni, [](const QDateTime &g) { return g == rome(2026, 1, 5); });
    EXPECT_EQ(daCreare, (QList<QDateTime>{rome(2026, 1, 6), rome(2026, 1, 7)}));
    EXPECT_EQ(esistenti, (QList<QDateTime>{rome(2026, 1, 5)}));
    // The count passed is that of the days still to be created, not of those listed; the wording
    // stays plural even for 1.
    EXPECT_EQ(domandaGiorniSaltati(QStringLiteral("Pasta"), esistenti, 2),
              QStringLiteral("\"Pasta\" esiste già il 05/01: quei giorni verranno saltati. "
                             "Creare negli altri 2 giorni?"));
    EXPECT_EQ(
        domandaGiorniSaltati(QStringLiteral("Pasta"), {rome(2026, 1, 5), rome(2026, 12, 31)}, 1),
        QStringLiteral("\"Pasta\" esiste già il 05/01, 31/12: quei giorni verranno "
                       "saltati. Creare negli altri 1 giorni?"));
    EXPECT_EQ(avvisoGiaInTuttiIGiorni(QStringLiteral("Pasta")),
              QStringLiteral("\"Pasta\" esiste già in tutti i giorni selezionati"));
    // When every day is already taken, the list to create is empty and all three days land in the
    // other one.
    const auto [nessuno, tutti] =
        partizionaGiorniDuplicazione(giorni, [](const QDateTime &) { return true; });
    EXPECT_TRUE(nessuno.isEmpty());
    EXPECT_EQ(tutti.size(), 3);
}

} // namespace
} // namespace orv
