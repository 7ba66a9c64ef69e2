/*
 * Checks the e-mail field's validation through a table of addresses, each with the message the
 * field should show. Every row goes through both the message function and the yes/no function, so
 * the two cannot drift apart. The required-field check used for the password is tested separately.
 */
#include "utente_profilo/validazione_email.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// `nome` becomes the last part of the test's name, so it may hold only letters, digits and
// underscores and must be unique. An absent `messaggio` means that the address is accepted.
struct CasoEmail {
    const char *nome;
    QString testo;
    std::optional<QString> messaggio;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it the
// struct would be printed as raw bytes.
void PrintTo(const CasoEmail &c, std::ostream *os) {
    *os << c.nome;
}

const QString kObbligatorio = QStringLiteral("Campo Obbligatorio");
const QString kNonValido = QStringLiteral("Indirizzo non valido");

class ValidazioneEmail : public ::testing::TestWithParam<CasoEmail> {};

TEST_P(ValidazioneEmail, MessaggioDelCampo) {
    const CasoEmail &c = GetParam();
    EXPECT_EQ(messaggioCampoEmail(c.testo), c.messaggio);
    // An address is valid exactly when it has no message. The empty text has one too, so it counts
    // as not valid.
    EXPECT_EQ(indirizzoEmailValido(c.testo), !c.messaggio.has_value());
}

// The rows come mostly in pairs around a limit. Spaces at the ends are not trimmed but refused. A
// quoted local part may hold a comma or an escaped quote, but not a space. In a bracketed address
// 255 passes and 256 does not, and 01 fails for its leading zero. The last part may instead be a
// label, a colon and a text, as long as the label does not end with a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Casi, ValidazioneEmail,
    ::testing::Values(
        CasoEmail{"vuoto", QString(), kObbligatorio},
        CasoEmail{"semplice", QStringLiteral("anna@example.com"), std::nullopt},
        CasoEmail{"maiuscole", QStringLiteral("Anna.Rossi@Example.COM"), std::nullopt},
        CasoEmail{"segni_atomo", QStringLiteral("a!#$%&'*+/=?^_`{|}~-b@x.it"), std::nullopt},
        CasoEmail{"punti_nel_locale", QStringLiteral("a.b.c@x.it"), std::nullopt},
        CasoEmail{"punto_doppio", QStringLiteral("a..b@x.it"), kNonValido},
        CasoEmail{"punto_iniziale", QStringLiteral(".a@x.it"), kNonValido},
        CasoEmail{"citato", QStringLiteral("\"a,b\"@x.it"), std::nullopt},
        CasoEmail{"citato_con_spazio", QStringLiteral("\"a b\"@x.it"), kNonValido},
        CasoEmail{"citato_con_escape", QStringLiteral("\"a\\\"b\"@x.it"), std::nullopt},
        CasoEmail{"spazio_prima", QStringLiteral(" anna@example.com"), kNonValido},
        CasoEmail{"spazio_dopo", QStringLiteral("anna@example.com "), kNonValido},
        CasoEmail{"dominio_senza_punto", QStringLiteral("anna@example"), kNonValido},
        CasoEmail{"etichetta_con_trattino", QStringLiteral("a@my-host.example.it"), std::nullopt},
        CasoEmail{"trattino_iniziale", QStringLiteral("a@-host.it"), kNonValido},
        CasoEmail{"trattino_finale", QStringLiteral("a@host-.it"), kNonValido},
        CasoEmail{"senza_chiocciola", QStringLiteral("anna.example.com"), kNonValido},
        CasoEmail{"due_chiocciole", QStringLiteral("a@b@x.it"), kNonValido},
        CasoEmail{"lettera_accentata", QStringLiteral("ànna@x.it"), kNonValido},
        CasoEmail{"letterale_ip", QStringLiteral("a@[192.168.0.255]"), std::nullopt},
        CasoEmail{"letterale_ip_oltre_255", QStringLiteral("a@[192.168.0.256]"), kNonValido},
        CasoEmail{"letterale_zero_iniziale", QStringLiteral("a@[192.168.01.1]"), kNonValido},
        CasoEmail{"letterale_con_etichetta", QStringLiteral("a@[1.2.3.IPv6:abc]"), std::nullopt},
        CasoEmail{"letterale_etichetta_trattino", QStringLiteral("a@[1.2.3.tag-:x]"), kNonValido}),
    [](const auto &info) { return std::string(info.param.nome); });

// Only an empty text is refused: three spaces pass, because blanks are not trimmed from a
// password.
TEST(ValidazioneCampo, PasswordSoloObbligatoria) {
    EXPECT_EQ(messaggioCampoObbligatorio(QString()), kObbligatorio);
    EXPECT_EQ(messaggioCampoObbligatorio(QStringLiteral("   ")), std::nullopt);
}

} // namespace
