// Pages open routes by name ("pushNamed"): a name the route table does not
// know fails only when a user taps. Every name written in the application's
// sources must be a route of the table.
#include "tessel_flow/router/rotte.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

TEST(RottePerNome, EveryRouteAPageOpensByNameIsInTheTable) {
    QFile elenco(QStringLiteral(ORVANTO_APP_SORGENTI));
    ASSERT_TRUE(elenco.open(QIODevice::ReadOnly | QIODevice::Text));
    static const QRegularExpression kApertura(
        QStringLiteral("(?:push|go)Named\\(\\s*QStringLiteral\\(\"([^\"]*)\"\\)"));
    QStringList sconosciute;
    int aperture = 0;
    while (!elenco.atEnd()) {
        const QString riga = QString::fromUtf8(elenco.readLine()).trimmed();
        const QString percorso = riga.section(QLatin1Char(' '), 1);
        if (!percorso.endsWith(QLatin1String(".cpp")))
            continue;
        QFile file(QStringLiteral(ORVANTO_APP_DIR) + QLatin1Char('/') + percorso);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << percorso.toStdString();
        const QString testo = QString::fromUtf8(file.readAll());
        for (auto m = kApertura.globalMatch(testo); m.hasNext();) {
            const QString nome = m.next().captured(1);
            ++aperture;
            if (!descrizioneRotta(nome))
                sconosciute << percorso + QStringLiteral(": ") + nome;
        }
    }
    // A broken pattern or list would pass with nothing found.
    EXPECT_GT(aperture, 25);
    EXPECT_TRUE(sconosciute.isEmpty()) << sconosciute.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace orv::test
