// The layer rule inside app/: shared folders and area libraries never include
// a page. Which library holds which file comes from the build
// (app_sorgenti.txt, written at configure time), so a page is told from a
// library by what the build links, not by guessing from names.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// Layers 2 to 5 of ARCHITECTURE.md: the shell and kit, records and backend,
// typed actions and shared components.
const QStringList kCartelleCondivise = {
    QStringLiteral("tessel_flow/"), QStringLiteral("app_state/"),   QStringLiteral("backend/"),
    QStringLiteral("auth/"),        QStringLiteral("custom_code/"), QStringLiteral("components/"),
    QStringLiteral("componenti_a/")};
// The only code that knows every page.
const QStringList kCartelleAvvio = {QStringLiteral("main/"),
                                    QStringLiteral("tessel_flow/router/routes/")};

bool livelliIniziaCon(const QString &percorso, const QStringList &cartelle) {
    for (const QString &c : cartelle)
        if (percorso.startsWith(c))
            return true;
    return false;
}

bool livelliCondiviso(const QString &percorso) {
    return livelliIniziaCon(percorso, kCartelleCondivise) &&
           !livelliIniziaCon(percorso, kCartelleAvvio);
}

// A page widget's file: "…_widget", "…_page", "…_pagina", "pagina_…".
const QRegularExpression &livelliFilePagina() {
    static const QRegularExpression re(
        QStringLiteral("^(?:(.+)_(?:widget|page|pagina)|pagina_(.+))\\.(?:h|cpp)$"));
    return re;
}

enum class Livello { Avvio, Condiviso, LibreriaArea, Pagina };

QString livelliNome(Livello l) {
    switch (l) {
    case Livello::Avvio:
        return QStringLiteral("start-up");
    case Livello::Pagina:
        return QStringLiteral("page");
    case Livello::Condiviso:
        return QStringLiteral("shared");
    case Livello::LibreriaArea:
        return QStringLiteral("area library");
    }
    return {};
}

struct MappaSorgenti {
    QHash<QString, QString> libreriaDi; // file (from app/) -> library
    QHash<QString, Livello> livelloDi;  // library -> layer
    QSet<QString> cartellePagina;       // area sub-folders of one page
    QStringList doppi;                  // files two libraries compile
};

MappaSorgenti livelliLeggiMappa(const QString &elenco) {
    MappaSorgenti m;
    QFile file(elenco);
    if (!file.open(QIODevice::ReadOnly))
        return m;
    QHash<QString, QStringList> fileDi;
    for (const QByteArray &riga : file.readAll().split('\n')) {
        const QList<QByteArray> parti = riga.trimmed().split(' ');
        if (parti.size() != 2 || parti[1].startsWith(".."))
            continue; // generated files live outside app/
        const QString lib = QString::fromUtf8(parti[0]);
        const QString percorso = QString::fromUtf8(parti[1]);
        if (m.libreriaDi.contains(percorso) && percorso.endsWith(QLatin1String(".cpp")))
            m.doppi << percorso;
        m.libreriaDi.insert(percorso, lib);
        fileDi[lib] << percorso;
    }
    QSet<QString> nomiPagine; // a page's name without its suffix and "_"
    for (auto it = fileDi.cbegin(); it != fileDi.cend(); ++it) {
        bool avvio = false, condiviso = true, pagina = false;
        for (const QString &f : it.value()) {
            avvio = avvio || livelliIniziaCon(f, kCartelleAvvio);
            condiviso = condiviso && livelliCondiviso(f);
            const auto match = livelliFilePagina().match(QFileInfo(f).fileName());
            if (!livelliIniziaCon(f, kCartelleCondivise) && match.hasMatch()) {
                pagina = true;
                QString nome = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
                nomiPagine << nome.remove(QLatin1Char('_'));
                if (f.count(QLatin1Char('/')) >= 2)
                    m.cartellePagina << QFileInfo(f).path() + QLatin1Char('/');
            }
        }
        m.livelloDi.insert(it.key(), avvio       ? Livello::Avvio
                                     : condiviso ? Livello::Condiviso
                                     : pagina    ? Livello::Pagina
                                                 : Livello::LibreriaArea);
    }
    // A sub-folder of an area named for one of its pages holds that page's pieces.
    for (const QString &f : m.libreriaDi.keys()) {
        if (livelliIniziaCon(f, kCartelleCondivise) || f.count(QLatin1Char('/')) < 2)
            continue;
        const QString cartella = QFileInfo(f).path();
        QString nome = QFileInfo(cartella).fileName();
        if (nomiPagine.contains(nome.remove(QLatin1Char('_'))))
            m.cartellePagina << cartella + QLatin1Char('/');
    }
    return m;
}

TEST(LivelliAppTest, SharedFoldersAndAreaLibrariesNeverIncludeAPage) {
    const QString radice = QStringLiteral(ORVANTO_APP_DIR);
    const MappaSorgenti mappa = livelliLeggiMappa(QStringLiteral(ORVANTO_APP_SORGENTI));
    static const QRegularExpression kInclude(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                             QRegularExpression::MultilineOption);
    QStringList colpevoli;
    int letti = 0;
    for (auto it = mappa.libreriaDi.cbegin(); it != mappa.libreriaDi.cend(); ++it) {
        const Livello livello = mappa.livelloDi.value(it.value());
        if (livello != Livello::Condiviso && livello != Livello::LibreriaArea)
            continue;
        QFile file(radice + QLatin1Char('/') + it.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.key().toStdString();
        ++letti;
        const QString testo = QString::fromUtf8(file.readAll());
        for (auto m = kInclude.globalMatch(testo); m.hasNext();) {
            const QString incluso = m.next().captured(1);
            const QString lib = mappa.libreriaDi.value(incluso);
            if (!lib.isEmpty()) {
                const Livello suo = mappa.livelloDi.value(lib);
                if (suo == Livello::Avvio || suo == Livello::Pagina) {
                    colpevoli << QStringLiteral("%1 includes %2 (%3 of %4)")
                                     .arg(it.key(), incluso, livelliNome(suo), lib);
                    continue;
                }
            }
            if (livello == Livello::Condiviso)
                for (const QString &cartella : mappa.cartellePagina)
                    if (incluso.startsWith(cartella))
                        colpevoli << QStringLiteral("%1 includes %2 (folder of a page)")
                                         .arg(it.key(), incluso);
        }
    }
    // A wrong or stale list would pass with nothing read.
    EXPECT_GT(mappa.livelloDi.size(), 80);
    EXPECT_GT(letti, 400);
    EXPECT_TRUE(
        mappa.cartellePagina.contains(QStringLiteral("amministrazione/time_h_rsetting_v2/")));
    EXPECT_TRUE(mappa.doppi.isEmpty()) << mappa.doppi.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(colpevoli.isEmpty()) << colpevoli.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace orv::test
