/*
 * Checks when a round picture shows the photo and when it falls back to the icon. Each case
 * prepares a fake fetcher, builds the widget and waits until loading has finished, then compares
 * the outcome, the number of requests and the size.
 */
#include "components/foto_rotonda/foto_rotonda.h"

#include "custom_code/actions/action_services.h"
#include "platform/desktop/http_fetcher.h"
#include "tessel_flow/theme/theme_fonts.h"
#include "tests/support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The image is 30 by 10, so a loaded photo also proves that its shape does not alter the 40 by 40
// widget.
QByteArray png() {
    QImage img(30, 10, QImage::Format_RGB32);
    img.fill(QColor(0x1A, 0x9D, 0xD9));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

struct CasoFoto {
    const char *nome;
    QString indirizzo;
    std::optional<core::Result<QByteArray>> risposta; // none: nothing registered (404)
    bool foto;
    int richieste;
};

void PrintTo(const CasoFoto &c, std::ostream *os) {
    *os << c.nome;
}

class FotoRotondaTest : public ::testing::TestWithParam<CasoFoto> {
protected:
    void SetUp() override {
        loadThemeFonts();
        // Has to be in place before the widget is built, since the widget gets its address in the
        // constructor.
        m_http = std::make_shared<desktop::FakeHttpFetcher>();
        setHttpFetcher(m_http);
    }
    void TearDown() override { setHttpFetcher(nullptr); }
    std::shared_ptr<desktop::FakeHttpFetcher> m_http;
};

TEST_P(FotoRotondaTest, FotoOIcona) {
    const CasoFoto &c = GetParam();
    if (c.risposta)
        m_http->set(QUrl(c.indirizzo), *c.risposta);
    FotoRotonda f(c.indirizzo, 40, FFIcon{QStringLiteral("person"), 48, Qt::gray});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.caricamentoFinito(); }, 2000));
    EXPECT_EQ(f.mostraFoto(), c.foto);
    // An empty address must finish without a request, and a failure must not be retried.
    EXPECT_EQ(m_http->requested().size(), c.richieste);
    EXPECT_EQ(f.size(), QSize(40, 40));
    test::salvaPng(&f, QStringLiteral("foto_rotonda_") + QLatin1String(c.nome));
}

// Case names become test names and picture file names, so they keep to letters and underscores.
// "non_immagine" downloads well but cannot be decoded, so it ends with the icon after one request.
INSTANTIATE_TEST_SUITE_P(
    Casi, FotoRotondaTest,
    ::testing::Values(CasoFoto{"caricata", QStringLiteral("https://foto.example/a.png"),
                               core::Result(png()), true, 1},
                      CasoFoto{"vuoto", QString(), std::nullopt, false, 0},
                      CasoFoto{"non_trovata", QStringLiteral("https://foto.example/b.png"),
                               std::nullopt, false, 1},
                      CasoFoto{"non_immagine", QStringLiteral("https://foto.example/c.png"),
                               core::Result(QByteArray("<html>")), false, 1},
                      CasoFoto{
                          "errore_rete", QStringLiteral("https://foto.example/d.png"),
                          core::Result<QByteArray>(core::Error{QStringLiteral("unavailable"), {}}),
                          false, 1}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
