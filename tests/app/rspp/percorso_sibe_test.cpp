/*
 * Takes two PDFs from upload through classification, correction and confirmation, and back to the
 * archive. The fixture's scripted confirmation plays the server: it files the choice sent by the
 * review page as a document and marks the proposal confirmed. The test corrects one proposal,
 * waits until each edit is in the stored record, and only then confirms, so the choice sent can be
 * compared with the edits. One proposal ends as an archive row and the other stays in the review
 * count.
 */
#include "tests/app/rspp/carica_con_sibe_test.h"

#include "rspp/archivista/revisione_archivista_page.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

namespace orv::test {
namespace {

// The real start-up: a safety officer hands two PDFs to Sibe from the archive,
// corrects one proposal on the review page and confirms it into the archive.
class PercorsoSibeTest : public CaricaConSibeTest {
protected:
    // The server files the confirmed choice as an archive document and closes
    // the proposal.
    Risposta conferma(const QJsonObject &args) {
        // The proposal id becomes the document id too, which is why the archive row is later
        // looked up as "doc_" followed by the same id.
        const QString id = args.value("propostaId").toString();
        // The fields come from the choice in the call and not from the stored proposal, so the
        // archived document reflects what the page sent.
        const QJsonObject s = args.value("scelta").toObject();
        documento(id, s.value("azienda").toString(), s.value("userId").toString(),
                  s.value("categoria").toString(), s.value("sottocategoria").toString(),
                  s.value("titolo").toString(), {{"fileName", id + QStringLiteral(".pdf")}});
        // With this proposal confirmed, one of the two is left, which is the 1 in the badge text
        // at the end.
        unisci(QStringLiteral("documentiProposti/") + id, {{"stato", "confermato"}});
        return successo(QJsonObject{{"ok", true}});
    }
};

TEST_F(PercorsoSibeTest, DueDocumentiCaricatiUnoCorrettoEConfermato) {
    m_uid = rspp({{"aziendeGestiteRspp", QStringList{"Acme"}}, {"privacy", true}});
    // The "ordine" values set the order of the dropdown: this category is option 0 and the next
    // one is option 1, the one picked during the correction.
    categoria(QStringLiteral("valutazione_rischi"), QStringLiteral("Valutazione rischi"), true,
              {{"ordine", 1}});
    categoria(QStringLiteral("riunioni_certificazioni"),
              QStringLiteral("Riunioni e certificazioni"), true, {{"ordine", 2}});
    rispondi(QStringLiteral("confermaDocumentoProposto"),
             [this](const QJsonObject &args) { return conferma(args); });

    avviaProgramma(1280);
    accediDalLogin(kRspp);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_rspp")); }));
    clicca(QStringLiteral("nav_rspp"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());

    clicca(QStringLiteral("pill_carica_con_sibe"));
    ASSERT_TRUE(attendi([&] { return popup(); }));
    scegli({scelto(QStringLiteral("dvr.pdf"), pdf(QStringLiteral("dvr"))),
            scelto(QStringLiteral("verbale.pdf"), pdf(QStringLiteral("verbale")))});
    // Both files must be classified before the review page opens, since both rows are expected
    // there.
    ASSERT_TRUE(attendiTestata(QStringLiteral("Sibe ha finito: 2 su 2 pronti")));
    clicca(QStringLiteral("rivedi_carica"));

    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
    ASSERT_TRUE(attendi([this] {
        return trova(QStringLiteral("riga_prop_1")) && trova(QStringLiteral("riga_prop_2"));
    }));
    // The two files may be classified in either order, and proposal ids follow the order of the
    // calls. If the first call named verbale.pdf, its proposal is prop_1; if dvr.pdf came first,
    // verbale.pdf is prop_2.
    const QString id =
        chiamate(QStringLiteral("classificaDocumenti"))[0].args.value("nomeFile").toString() ==
                QStringLiteral("verbale.pdf")
            ? QStringLiteral("prop_1")
            : QStringLiteral("prop_2");
    salvaPng(QStringLiteral("percorso_sibe_revisione"));

    // The category, then the title, which is saved after 600 ms without typing.
    clicca(QStringLiteral("categoria_") + id);
    clicca(QStringLiteral("dropdown_option_1"));
    settle();
    // Waits on the stored record, not on the widget, so the category is saved before the title is
    // typed.
    ASSERT_TRUE(attendi([&] {
        return leggi(QStringLiteral("documentiProposti/") + id)
                   .value("proposta")
                   .toMap()
                   .value("categoria") == QStringLiteral("riunioni_certificazioni");
    }));
    digita(QStringLiteral("titolo_") + id, QStringLiteral("Verbale riunione periodica"));
    // The test clock is moved by hand, so the save delay passes without a real wait.
    m_clock.advance(600ms);
    ASSERT_TRUE(attendi([&] {
        return leggi(QStringLiteral("documentiProposti/") + id)
                   .value("proposta")
                   .toMap()
                   .value("titolo") == QStringLiteral("Verbale riunione periodica");
    }));
    // Only the presence of the update time is checked, not its value.
    EXPECT_TRUE(leggi(QStringLiteral("documentiProposti/") + id).contains("aggiornatoIl"));

    clicca(QStringLiteral("conferma_") + id);
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("riga_") + id); }));
    const QList<Chiamata> conferme = chiamate(QStringLiteral("confermaDocumentoProposto"));
    // Exactly one call, asserted before the first one is indexed.
    ASSERT_EQ(conferme.size(), 1);
    const QJsonObject scelta = conferme[0].args.value("scelta").toObject();
    EXPECT_EQ(scelta.value("categoria").toString(), QStringLiteral("riunioni_certificazioni"));
    EXPECT_EQ(scelta.value("titolo").toString(), QStringLiteral("Verbale riunione periodica"));
    // The company wasn't edited: Acme is the only one this officer follows.
    EXPECT_EQ(scelta.value("azienda").toString(), QStringLiteral("Acme"));

    clicca(QStringLiteral("revisione_indietro"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    tocca(QStringLiteral("scheda_documenti"));
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("doc_") + id); }));
    // Two proposals less the confirmed one leave one to review.
    ASSERT_TRUE(attendi([&] {
        return testo(QStringLiteral("badge_da_rivedere_testo")) == QStringLiteral("1 da rivedere");
    }));
    salvaPng(QStringLiteral("percorso_sibe_archivio"));
}

} // namespace
} // namespace orv::test
