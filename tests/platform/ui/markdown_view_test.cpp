/*
 * Checks how a Markdown view turns its source into a QTextDocument, and how a side drawer opens
 * and closes over a host widget. The view tests build a view from a string, then inspect the
 * document, the interaction flags or the height it reports. One of them sets up a local TCP server
 * and a real picture file, to see that drawing the view loads neither. The drawer test clicks at
 * fixed points, so it depends on its 600 by 400 host.
 */
#include "platform/ui/markdown_view.h"
#include "platform/ui/side_drawer.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// The character format of the first fragment holding `testo`.
std::optional<QTextCharFormat> formatoDi(const QTextDocument *doc, const QString &testo) {
    // A fragment is a run of text sharing one format, so `testo` must lie wholly inside one run: a
    // phrase that is half bold would not be found. The caller gets nullopt when no run holds it.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(testo))
                return it.fragment().charFormat();
        }
    }
    return std::nullopt;
}

TEST(MarkdownView, TitoliGrassettoCorsivoCodiceELink) {
    MarkdownView vista(QStringLiteral("# Titolo\n\nUn testo **forte**, *inclinato* e `codice`.\n\n"
                                      "Vedi [il sito](https://example.org/pagina)."));
    const QTextDocument *doc = vista.document();
    const auto titolo = formatoDi(doc, QStringLiteral("Titolo"));
    const auto forte = formatoDi(doc, QStringLiteral("forte"));
    const auto inclinato = formatoDi(doc, QStringLiteral("inclinato"));
    const auto codice = formatoDi(doc, QStringLiteral("codice"));
    const auto link = formatoDi(doc, QStringLiteral("il sito"));
    ASSERT_TRUE(titolo && forte && inclinato && codice && link);
    EXPECT_GE(titolo->fontWeight(), QFont::Bold);
    EXPECT_GE(forte->fontWeight(), QFont::Bold);
    EXPECT_TRUE(inclinato->fontItalic());
    EXPECT_FALSE(forte->fontItalic());
    // QFontInfo describes the font the system really matched, not the one asked for, so this needs
    // a fixed-pitch font on the machine.
    EXPECT_TRUE(QFontInfo(codice->font()).fixedPitch())
        << QFontInfo(codice->font()).family().toStdString();
    EXPECT_FALSE(QFontInfo(forte->font()).fixedPitch());
    // Drawn as a link, but never followed: read-only, selectable, no link interaction.
    EXPECT_TRUE(link->isAnchor());
    EXPECT_EQ(link->anchorHref(), QStringLiteral("https://example.org/pagina"));
    EXPECT_TRUE(vista.isReadOnly());
    EXPECT_TRUE(vista.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(vista.textInteractionFlags() & Qt::LinksAccessibleByMouse);
    EXPECT_FALSE(vista.textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
}

TEST(MarkdownView, HtmlResoComeTesto) {
    MarkdownView vista(QStringLiteral("<img src=\"https://example.org/x.png\"> e "
                                      "<script>alert(1)</script> e <b>no</b>"));
    // Tags parsed as HTML would be gone from the plain text, so finding them there shows they were
    // kept as characters.
    const QString testo = vista.document()->toPlainText();
    EXPECT_TRUE(testo.contains(QStringLiteral("<img src=\"https://example.org/x.png\">")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("<script>alert(1)</script>")));
    EXPECT_TRUE(testo.contains(QStringLiteral("<b>no</b>")));
}

TEST(MarkdownView, NessunaRisorsaCaricata) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connessioni = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connessioni; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString locale = dir.filePath(QStringLiteral("foto.png"));
    QImage immagine(40, 40, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    ASSERT_TRUE(immagine.save(locale));
    const QUrl remota(QStringLiteral("http://127.0.0.1:%1/x.png").arg(server.serverPort()));
    const QUrl file = QUrl::fromLocalFile(locale);

    MarkdownView vista(QStringLiteral("![remota](%1)\n\n![locale](%2)\n\n![relativa](foto.png)")
                           .arg(remota.toString(), file.toString()));
    // The base URL gives the relative name a real file to point to, so an empty result below is
    // not due to a missing picture.
    vista.document()->setBaseUrl(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
    vista.resize(300, 300);
    vista.show();
    // grab() forces a layout and a paint, when images would be asked for; the wait then runs the
    // event loop so that a late connection would still be counted.
    static_cast<void>(vista.grab());
    QTest::qWait(300);
    EXPECT_EQ(connessioni, 0);
    EXPECT_FALSE(server.hasPendingConnections());
    for (const QUrl &url : {remota, file, QUrl(QStringLiteral("foto.png"))}) {
        const QVariant risorsa = vista.document()->resource(QTextDocument::ImageResource, url);
        EXPECT_TRUE(risorsa.isNull() || !risorsa.isValid()) << url.toString().toStdString();
    }
}

TEST(MarkdownView, AltezzaSecondoLaLarghezza) {
    // Splitting on an empty string gives single letters, which the join sets apart with spaces.
    // The line can then wrap at many places, and needs more height at width 80 than at 800.
    MarkdownView vista(QString(60, QLatin1Char('a')).split(QString()).join(QLatin1Char(' ')));
    EXPECT_TRUE(vista.hasHeightForWidth());
    EXPECT_GT(vista.heightForWidth(80), vista.heightForWidth(800));
    EXPECT_GT(vista.heightForWidth(800), 0);
}

TEST(SideDrawer, SiApreDaSinistraESiChiudeCliccandoFuori) {
    QWidget host;
    host.resize(600, 400);
    auto *drawer = new SideDrawer(&host);
    auto *contenuto = new QWidget;
    drawer->setContent(contenuto);
    host.show();
    EXPECT_FALSE(drawer->isVisible());
    drawer->open();
    EXPECT_TRUE(drawer->isOpen());
    // The drawer covers the whole host while its panel takes the left 280 pixels, so of the clicks
    // below x = 100 falls on the panel and x = 500 on the barrier.
    EXPECT_EQ(drawer->geometry(), host.rect());
    EXPECT_EQ(drawer->panel()->geometry(), QRect(0, 0, 280, 400));
    EXPECT_EQ(contenuto->parentWidget(), drawer->panel());
    // A click on the panel keeps it open; one on the barrier closes it.
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(drawer->isOpen());
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(500, 100));
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_FALSE(drawer->isVisible());
    // The content stays with the drawer while closed.
    EXPECT_EQ(drawer->content(), contenuto);
    drawer->open();
    drawer->close();
    EXPECT_FALSE(drawer->isOpen());
}

} // namespace
} // namespace orv::ui
