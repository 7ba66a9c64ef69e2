/*
 * Follows one choice from the folder dialog to the arguments of the server call, checking that a
 * reminder reaches only the company in the selected folder. The scripted reply is in place before
 * the program starts. The test then creates the folder, selects its chip, opens the reminder popup
 * and sends. The order counts, because the popup offers recipients from the companies selected
 * when it opens.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orv::test {
namespace {

class PercorsoCartelleTest : public ArchivioPaginaTest {};

// The real start-up: a safety officer following two companies, each with an
// HR user, makes a folder of one company, narrows to it and sends the reminder.
TEST_F(PercorsoCartelleTest, FolderThenReminderFromSignIn) {
    rspp({{"privacy", true}});
    dipendente(QStringLiteral("ugo"), QStringLiteral("Acme"), QStringLiteral("Ugo"),
               QStringLiteral("Hr"), 0,
               {{"livelloGestione", "QuadroHR"}, {"email", "ugo@acme.it"}});
    dipendente(QStringLiteral("bea"), QStringLiteral("Beta"), QStringLiteral("Bea"),
               QStringLiteral("Hr"), 0,
               {{"livelloGestione", "QuadroHR"}, {"email", "bea@beta.it"}});
    // The reply reports one reminder sent, in line with the single recipient named in the final
    // message.
    rispondi(QStringLiteral("inviaSollecitoRspp"), [](const QJsonObject &) {
        return successo(QJsonObject{{"inviate", 1}});
    });

    avviaProgramma(1280);
    accediDalLogin(kRspp);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_rspp")); }));
    clicca(QStringLiteral("nav_rspp"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());

    tocca(QStringLiteral("crea_gruppo"));
    tocca(QStringLiteral("menu_crea_cartella"));
    digita(QStringLiteral("nome_cartella"), QStringLiteral("Nord"));
    // Row 0 is Acme: its loose entry disappears below, and the call carries that company alone.
    tocca(QStringLiteral("riga_selezione_0"));
    tocca(QStringLiteral("bottone_rosso_popup"));
    RsppChipWidget *chip = nullptr;
    // The chip is looked up by its label because its object name isn't known beforehand. The
    // pointer is cleared on each pass, so it can only refer to a widget found in that pass.
    ASSERT_TRUE(attendi([&] {
        chip = nullptr;
        for (auto *c : m_app->window()->findChildren<RsppChipWidget *>())
            if (c->isVisible() && c->etichetta() == QStringLiteral("Nord"))
                chip = c;
        return chip != nullptr;
    }));
    EXPECT_EQ(messaggio(), QStringLiteral("Cartella \"Nord\" creata"));
    // A company placed in a folder leaves the loose ones.
    EXPECT_FALSE(trova(QStringLiteral("senzagruppo_Acme")));

    // The chip goes with each rebuild: keep its name.
    const QString nomeChip = chip->objectName();
    tocca(nomeChip);
    ASSERT_TRUE(attendiDati());
    EXPECT_EQ(sfondo(nomeChip), QColor(0xFB, 0xE3, 0x8B));

    tocca(QStringLiteral("pill_sollecito"));
    ASSERT_TRUE(trova(QStringLiteral("popup_sollecito")));
    EXPECT_EQ(sfondo(QStringLiteral("hr_ugo")), QColor(0xFB, 0xE3, 0x8B));
    // Bea belongs to Beta, outside the selected folder, so she isn't offered as a recipient.
    EXPECT_FALSE(trova(QStringLiteral("hr_bea")));
    tocca(QStringLiteral("sollecito_invia"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_sollecito")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Sollecito inviato a 1 destinatario"));

    // The new variable hides the method of the same name even in its own initialiser, hence
    // this->.
    const QList<Chiamata> chiamate = this->chiamate(QStringLiteral("inviaSollecitoRspp"));
    ASSERT_EQ(chiamate.size(), 1);
    const QJsonObject args = chiamate.first().args;
    // Four of the six arguments are checked below; the count makes the test fail if one is added
    // or dropped.
    EXPECT_EQ(args.size(), 6);
    EXPECT_EQ(args.value("aziende").toArray(), QJsonArray{"Acme"});
    EXPECT_EQ(args.value("destinatariUid").toArray(), QJsonArray{"ugo"});
    EXPECT_TRUE(args.value("includiCasellaHr").toBool());
    EXPECT_TRUE(args.value("copiaAlMittente").toBool());
    salvaPng(QStringLiteral("percorso_cartelle"));
}

} // namespace
} // namespace orv::test
