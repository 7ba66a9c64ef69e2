#include "components/accesso_menu/accesso_rotte.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "platform/auth/account_store.h"
#include "tessel_flow/router/nav.h"
#include "tests/app/support/pagina_test.h"
#include "tools/orvanto-admin/admin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

struct Ruolo {
    const char *nome;
    const char *email;
    // Routes the role must be able to open (besides those every user opens).
    QStringList proprie;
};

// The README's sample, imported as a newcomer does, then every route that
// each role of it may open: none may be left waiting.
class CampioneTest : public PaginaTest, public ::testing::WithParamInterface<Ruolo> {
protected:
    void importa() {
        QFile campione(QStringLiteral(ORVANTO_SAMPLE_IMPORT));
        ASSERT_TRUE(campione.open(QIODevice::ReadOnly)) << ORVANTO_SAMPLE_IMPORT;
        auto archivio = auth::AccountStore::open(m_dir.filePath(QStringLiteral("orvanto.sqlite")));
        ASSERT_TRUE(archivio.ok()) << archivio.error().message.toStdString();
        // The same rule for every account: the fixture's password.
        const auto esito = esegui(admin::importInto(
            *m_db, *archivio.value(), campione.readAll(),
            [](const QString &) { return std::optional<QString>(QString::fromLatin1(kPassword)); },
            auth::PasswordHashCost::minimum()));
        ASSERT_TRUE(esito.ok()) << esito.error().message.toStdString();
    }

    // What still waits on the window: progress circles, waiting areas by
    // name, a page still on its splash or loading its documents.
    QStringList attese() const {
        QStringList out;
        RoutePage *pagina = m_app->router()->currentPage();
        if (pagina && pagina->showingSplash())
            out << QStringLiteral("splash");
        if (pagina && (pagina->awaitingAccess() || pagina->loadingDocuments()))
            out << QStringLiteral("documenti");
        static const QRegularExpression nome(QStringLiteral("spinner|attesa|caricamento|loading"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression classe(QStringLiteral("Cerchio|AttesaStandard|Spinner"));
        for (QWidget *finestra : QApplication::topLevelWidgets()) {
            if (!finestra->isVisible())
                continue;
            for (QWidget *w : finestra->findChildren<QWidget *>()) {
                // A failure text ("errore_caricamento") is an answer, not a wait.
                if (!w->isVisible() || w->objectName().startsWith(QLatin1String("errore")))
                    continue;
                if (nome.match(w->objectName()).hasMatch() ||
                    classe.match(QString::fromLatin1(w->metaObject()->className())).hasMatch() ||
                    qobject_cast<QProgressBar *>(w))
                    out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') +
                               w->objectName();
            }
        }
        return out;
    }

    // Waits up to 2 s (on the program's clock and on the machine's) until
    // nothing waits; gives what still does.
    QStringList attendiQuiete() {
        QElapsedTimer orologio;
        orologio.start();
        QStringList ancora;
        for (int passo = 0;; ++passo) {
            settle();
            ancora = attese();
            if (ancora.isEmpty() || orologio.elapsed() >= 2000)
                return ancora;
            if (passo < 20)
                m_clock.advance(std::chrono::milliseconds(100));
            QTest::qWait(20);
        }
    }
};

TEST_P(CampioneTest, OgniRottaDelRuoloSiApreSenzaAttesaRimasta) {
    const Ruolo &ruolo = GetParam();
    importa();
    avvia(1280);
    accedi(QString::fromLatin1(ruolo.email));
    // The kitchen rules read the company-to-kitchen map.
    ASSERT_TRUE(QTest::qWaitFor([] { return CucineAziende::instance().mappaCaricata(); }, 5000));
    settle();

    QStringList aperte;
    QStringList ferme;
    for (const DescrizioneRotta &r : tabellaRotte()) {
        if (r.nome == QLatin1String("_initialize") || r.nome == QLatin1String("utenteLogin"))
            continue;
        if (!regolaSoddisfattaCorrente(r.regola))
            continue;
        m_app->router()->goNamed(r.nome);
        const QStringList ancora = attendiQuiete();
        if (!ancora.isEmpty())
            ferme << r.nome + QStringLiteral(": ") + ancora.join(QStringLiteral(", "));
        aperte << r.nome;
    }
    EXPECT_TRUE(ferme.isEmpty()) << "still waiting after 2 s:\n"
                                 << ferme.join(QLatin1Char('\n')).toStdString();
    for (const QString &propria : ruolo.proprie)
        EXPECT_TRUE(aperte.contains(propria)) << propria.toStdString();
    m_app->router()->goNamed(QStringLiteral("timeHomeV2"));
    attendiQuiete();
    salvaPng(QStringLiteral("campione_") + QString::fromLatin1(ruolo.nome));
}

// The employee picker lists the active people who clock in: with the sample
// written as the server writes users, HR finds every one of them.
TEST_F(CampioneTest, IlSelettoreDeiDipendentiTrovaLePersoneDelCampione) {
    importa();
    avvia(1280);
    accedi(QStringLiteral("giulia.neri@example.com"));
    m_app->router()->goNamed(QStringLiteral("timeHRTimbratureV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("scegli_persona")); }, 5000))
        << "the company is chosen by itself (the group names it)";
    clicca(QStringLiteral("scegli_persona"));
    for (int numero = 1; numero <= 8; ++numero) {
        const QString nome = QStringLiteral("scelta_persona_%1").arg(numero);
        EXPECT_TRUE(QTest::qWaitFor([&] { return trova(nome) != nullptr; }, 5000))
            << nome.toStdString();
    }
    salvaPng(QStringLiteral("campione_scelta_dipendente"));
}

INSTANTIATE_TEST_SUITE_P(
    Ruoli, CampioneTest,
    ::testing::Values(
        Ruolo{"dipendente", "mario.rossi@example.com", {QStringLiteral("timeHomeV2")}},
        Ruolo{"capo_reparto", "carla.verdi@example.com", {QStringLiteral("timeQuadriFerieV2")}},
        Ruolo{"quadro", "luca.bianchi@example.com", {QStringLiteral("timeQuadriTrasferteV2")}},
        Ruolo{"hr",
              "giulia.neri@example.com",
              {QStringLiteral("timeHRTimbratureV2"), QStringLiteral("hRDipendentiSearchV2"),
               QStringLiteral("timeHRsettingV2"), QStringLiteral("listaPastiV2")}},
        Ruolo{"cucina",
              "paolo.conti@example.com",
              {QStringLiteral("ChefMenuV2"), QStringLiteral("ChefListaClientiV2")}},
        Ruolo{"rspp", "sara.gallo@example.com", {QStringLiteral("RsppHome2")}},
        Ruolo{"datore", "franco.ferri@example.com", {QStringLiteral("RsppHome2")}},
        Ruolo{"amministratore",
              "anna.russo@example.com",
              {QStringLiteral("GestioneListe"), QStringLiteral("GestioneCucine"),
               QStringLiteral("CreaAzienda")}}),
    [](const ::testing::TestParamInfo<Ruolo> &info) { return std::string(info.param.nome); });

} // namespace
