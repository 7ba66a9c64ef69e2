// The admin tool's `cart-companies` on the embedded database file: older
// carts and order lines get their user's company once, nothing else changes.
#include "platform/db/embedded.h"
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using orv::test::run;
namespace admin = orv::admin;
namespace db = orv::db;

// Each test gets its own temporary directory and so its own database file, removed with the
// fixture. The tool runs in this process through runCommand, and its two text outputs stay in
// `output` and `errors` until the next call of comando.
class CartCompaniesTest : public ::testing::Test {
protected:
    QString database() const { return dir.filePath(QStringLiteral("data.sqlite")); }

    // Returns the tool's exit code. The strings are emptied before the streams are attached to
    // them, so a check after the call sees the text of that run alone; the input stays empty, so a
    // question would get no answer.
    int comando(const QStringList &argomenti) {
        output.clear();
        errors.clear();
        QString input;
        QTextStream in(&input), out(&output), err(&errors);
        return run(admin::runCommand(argomenti, in, out, err));
    }

    // Fills the database through the tool's own `import`, so the data takes the same way in as a
    // real file. It returns void because ASSERT_ macros need that; a failure in it ends this
    // helper and is recorded for the test.
    void importa(const QByteArray &json) {
        const QString file = dir.filePath(QStringLiteral("dati.json"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        // Closed before the command runs, since the command opens the file by name and must find
        // the buffered bytes already written.
        f.close();
        ASSERT_EQ(comando({QStringLiteral("import"), database(), file}), 0) << errors.toStdString();
    }

    // The text of a field; "(assente)" when the document has none.
    QString campo(const QString &percorso, const QString &nome) {
        // Opened anew at each call, so the answer is what the command left in the file and not
        // something an older handle remembers. The checks are EXPECT_ because the method returns a
        // value.
        auto aperto = db::openEmbeddedDatabase(database());
        EXPECT_TRUE(aperto.ok());
        auto doc = run(aperto.value()->get(db::DocumentReference(percorso)));
        EXPECT_TRUE(doc.ok());
        const db::Map dati = doc->data();
        return dati.contains(nome) ? dati.value(nome).toString() : QStringLiteral("(assente)");
    }

    QTemporaryDir dir;
    QString output, errors;
};

TEST_F(CartCompaniesTest, OlderCartsAndLinesGetTheirUsersCompanyOnce) {
    // Three of the four carts and lines lack "azienda": vecchio and vecchia belong to u1 (Borea),
    // altro to u2 (Acme). The cart nuovo already has it and must not be counted.
    importa(R"({"documents": [
  {"path": "users/u1", "fields": {"azienda": "Borea", "numeroID": 1}},
  {"path": "users/u2", "fields": {"azienda": "Acme", "numeroID": 1}},
  {"path": "app2Carrello/vecchio", "fields": {"cucina": "K2", "userRifRef": {"$reference": "users/u1"},
   "statoCarrello": 2}},
  {"path": "app2Ordini/vecchia", "fields": {"cucina": "K2", "userRifRef": {"$reference": "users/u1"},
   "nome": "Zuppa"}},
  {"path": "app2Carrello/nuovo", "fields": {"cucina": "K1", "azienda": "Acme",
   "userRifRef": {"$reference": "users/u2"}}},
  {"path": "app2Carrello/altro", "fields": {"cucina": "K1", "userRifRef": {"$reference": "users/u2"}}}
], "accounts": []})");

    ASSERT_EQ(comando({QStringLiteral("cart-companies"), database()}), 0) << errors.toStdString();
    // The space after the number is part of the match: without it a count of 30 would pass as 3.
    EXPECT_TRUE(output.contains(QStringLiteral("Azienda data a 3 ")));
    EXPECT_EQ(campo(QStringLiteral("app2Carrello/vecchio"), QStringLiteral("azienda")),
              QStringLiteral("Borea"));
    EXPECT_EQ(campo(QStringLiteral("app2Ordini/vecchia"), QStringLiteral("azienda")),
              QStringLiteral("Borea"));
    EXPECT_EQ(campo(QStringLiteral("app2Carrello/altro"), QStringLiteral("azienda")),
              QStringLiteral("Acme"));
    // The other fields of an updated cart must survive, so the company has to be added to the
    // document and not written in its place.
    EXPECT_EQ(campo(QStringLiteral("app2Carrello/vecchio"), QStringLiteral("cucina")),
              QStringLiteral("K2"));

    // Run again: nothing left to do, and a company set meanwhile is kept.
    ASSERT_EQ(comando({QStringLiteral("cart-companies"), database()}), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Azienda data a 0 ")));
    // The 4 are the three filled by the first run plus nuovo, which had its company from the
    // import.
    EXPECT_TRUE(output.contains(QStringLiteral("(4 l'avevano già)")));
    EXPECT_EQ(campo(QStringLiteral("app2Carrello/nuovo"), QStringLiteral("azienda")),
              QStringLiteral("Acme"));
}

// A cart whose user is gone or has no company cannot be counted for any
// company: the run says which, and fails, so that nothing is silently missing.
TEST_F(CartCompaniesTest, ACartWithoutAKnownCompanyIsNamed) {
    // The two carts fail in different ways: users/via does not exist, while users/senza exists
    // without "azienda". The order line has a good user, to show what happens to the rest of such
    // a run.
    importa(R"({"documents": [
  {"path": "users/senza", "fields": {"numeroID": 3}},
  {"path": "users/u1", "fields": {"azienda": "Borea"}},
  {"path": "app2Carrello/orfano", "fields": {"cucina": "K2", "userRifRef": {"$reference": "users/via"}}},
  {"path": "app2Carrello/senza", "fields": {"cucina": "K2", "userRifRef": {"$reference": "users/senza"}}},
  {"path": "app2Ordini/buona", "fields": {"cucina": "K2", "userRifRef": {"$reference": "users/u1"}}}
], "accounts": []})");

    EXPECT_EQ(comando({QStringLiteral("cart-companies"), database()}), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("app2Carrello/orfano"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("app2Carrello/senza"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("2 senza azienda"))) << errors.toStdString();
    EXPECT_EQ(campo(QStringLiteral("app2Carrello/orfano"), QStringLiteral("azienda")),
              QStringLiteral("(assente)"));
    // The run ends with 1, yet the line that could be resolved has its company: one unresolved
    // cart does not hold back the others.
    EXPECT_EQ(campo(QStringLiteral("app2Ordini/buona"), QStringLiteral("azienda")),
              QStringLiteral("Borea"));

    // A mistyped file is not made anew.
    EXPECT_EQ(
        comando({QStringLiteral("cart-companies"), dir.filePath(QStringLiteral("no.sqlite"))}), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no.sqlite"))));
}

} // namespace
