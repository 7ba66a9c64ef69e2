/*
 * Builds the two warning pills of the archive page, one for roles without enough valid holders and
 * one for companies without a profile, with the dialog each opens. The counts are worked out
 * before the pill is made, and a pill with nothing to report is returned as nullptr, so callers
 * must check before adding it to a layout. Each pill captures a copy of its data and builds a new
 * dialog from it at every tap, so the dialog lists what the pill counted even if the archive has
 * changed since. Both dialogs share one frame of title, scrolling lines and close button.
 */
#include "rspp/pillole_avviso.h"

#include "rspp/menu_cartelle.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "rspp/popup_sollecito.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

// Plain text keeps a company name containing "<" or "&" from being read as markup. The line has no
// parent yet; popupElenco() puts it in a layout, which gives it one.
QLabel *riga(const QString &testo, const QString &nome = {}) {
    auto *l = new QLabel(testo);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

// A smaller line in the secondary colour, for the explanations between the listed entries. The
// colour is read once, when the line is built.
QLabel *nota(const QString &testo) {
    auto *l = riga(testo);
    QFont f = l->font();
    f.setPointSizeF(11);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("color: %1;").arg(TesselFlowTheme::of(nullptr)->secondaryText().name()));
    return l;
}

// A dialog of lines under a title, closed by "Chiudi".
CornicePopup *popupElenco(const QString &nome, const QString &titolo, QList<QWidget *> righe) {
    auto *t = new QLabel(titolo);
    t->setTextFormat(Qt::PlainText);
    QFont f = t->font();
    f.setPointSizeF(16);
    f.setBold(true);
    t->setFont(f);
    t->setAlignment(Qt::AlignCenter);
    auto *colonna = new QWidget;
    auto *cl = new QVBoxLayout(colonna);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    // Adding the lines to the column's layout makes the column their parent, so they are deleted
    // with it.
    for (QWidget *w : righe)
        cl->addWidget(w);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    cl->addStretch();
    auto *chiudi = new RiquadroPopup(Qt::white, Qt::black, 1.5, RiquadroPopup::kPillola);
    chiudi->setObjectName(QStringLiteral("chiudi"));
    chiudi->setFixedHeight(40);
    chiudi->setCursor(Qt::PointingHandCursor);
    auto *hl = new QHBoxLayout(chiudi);
    auto *etichetta = new QLabel(QStringLiteral("Chiudi"), chiudi);
    etichetta->setTextFormat(Qt::PlainText);
    etichetta->setAlignment(Qt::AlignCenter);
    hl->addWidget(etichetta);
    // The button's own action captures the button, so it holds a guarded pointer and not a raw
    // one.
    QPointer<RiquadroPopup> self(chiudi);
    chiudi->setAzione([self] {
        if (self)
            chiudiPopup(self);
    });
    // Only the column scrolls; the title and the close button stay in view however long the list
    // is.
    auto *popup = new CornicePopup({t, scorrimentoPopup(colonna, 420), chiudi}, 320, false);
    popup->setObjectName(nome);
    return popup;
}

QString lineaIncarico(const IncaricoScoperto &i) {
    return QStringLiteral("• ") + i.azienda + QStringLiteral(": ") + i.etichetta;
}

// A pill that opens its dialog over the page.
QWidget *pillola(QWidget *parent, const QString &nome, const QString &icona, const QString &testo,
                 QColor colore, std::function<QWidget *()> dialogo) {
    // The factory runs at the tap and not here, so an unused pill costs no dialog. The popup is
    // opened from the page because a rebuild may replace the pill's parent. The returned task is
    // dropped on purpose: nothing here waits for the dialog's result.
    auto *p = new PillolaAvviso(icona, testo, colore, parent);
    p->setObjectName(nome);
    p->setCursor(Qt::PointingHandCursor);
    QPointer<QWidget> contesto(parent);
    p->setAzione([contesto, dialogo] {
        if (contesto)
            static_cast<void>(mostraPopupRspp(paginaArchivioDi(contesto), dialogo()));
    });
    return p;
}

} // namespace

// Runs the same search twice over the same people and role settings, first for today and then for
// the horizon date, so the two results can differ only through the date. Today's list must be
// filled first, because it is an input of the second step.
IncarichiAvviso incarichiAvviso(const DatiPaginaArchivio &dati, const ConfigArchivio &config) {
    const QList<PersonaDocumenti> persone = personeArchivio(dati);
    const ConfigIncarichi incarichi = config.configIncarichi();
    IncarichiAvviso a;
    a.oggi = _incarichiScoperti(dati.aziendeAmbito, persone, dati.oggi, incarichi);
    a.presto =
        incarichiInScadenza(a.oggi, _incarichiScoperti(dati.aziendeAmbito, persone,
                                                       orizzonteIncarichi(dati.oggi), incarichi));
    return a;
}

QWidget *pillIncarichiScoperti(QWidget *parent, const IncarichiAvviso &incarichi, bool largo) {
    const int oggi = int(incarichi.oggi.size());
    const int presto = int(incarichi.presto.size());
    if (oggi == 0 && presto == 0)
        return nullptr;
    // One role uncovered today is enough for the red tint; the orange one means that roles are
    // only about to lapse.
    const QColor colore = oggi > 0 ? QColor(0xF8, 0xC8, 0xC8) : QColor(0xFF, 0xD3, 0xA6);
    // The narrow pill shows a single sum: 2 uncovered today and 1 soon give "3", in red.
    const QString testo = largo ? pillIncarichi(oggi, presto) : QString::number(oggi + presto);
    return pillola(parent, QStringLiteral("pill_incarichi_scoperti"),
                   QStringLiteral("person_outline"), testo, colore, [incarichi] {
                       QList<QWidget *> righe{nota(QStringLiteral(
                           "Nessuno in azienda ha un attestato valido per questi incarichi "
                           "(minimo da docCategorie)."))};
                       for (const IncaricoScoperto &i : incarichi.oggi) {
                           QString t = lineaIncarico(i);
                           // Tells too few holders from none at all: one holder where two are
                           // needed adds " (1 su 2)", while a role with no holder shows just its
                           // company and label.
                           if (i.titolari >= 1)
                               t += QStringLiteral(" (%1 su %2)").arg(i.titolari).arg(i.minimo);
                           righe << riga(t);
                       }
                       if (!incarichi.presto.isEmpty()) {
                           righe << nota(QStringLiteral("Entro 30 giorni restano senza titolare "
                                                        "(l'ultimo attestato valido scade):"));
                           // These rows carry an object name made of company and label, which the
                           // rows for today do not have.
                           for (const IncaricoScoperto &i : incarichi.presto)
                               righe << riga(lineaIncarico(i), QStringLiteral("in_scadenza_") +
                                                                   i.azienda + QLatin1Char('_') +
                                                                   i.etichetta);
                       }
                       return popupElenco(QStringLiteral("popup_incarichi_scoperti"),
                                          QStringLiteral("Incarichi senza titolare"), righe);
                   });
}

QWidget *pillProfiloMancante(QWidget *parent, const QStringList &aziende,
                             const QHash<QString, ProfiloAzienda> &profili, bool largo) {
    // An empty map means that no profile is known, not that every company lacks one. Without this
    // check the pill would report the whole scope as missing.
    if (profili.isEmpty())
        return nullptr;
    QSet<QString> conProfilo;
    // An entry in the map is not enough; the profile must also carry its update date. With A dated
    // and B undated, only A enters the set.
    for (auto it = profili.cbegin(); it != profili.cend(); ++it)
        if (it.value().profiloAggiornatoIl)
            conProfilo.insert(it.key());
    const QStringList mancanti = aziendeSenzaProfilo(aziende, conProfilo);
    if (mancanti.isEmpty())
        return nullptr;
    const QString numero = QString::number(mancanti.size());
    // The wide pill adds the words, the narrow one shows the bare number. The dialog gets the same
    // list that was counted, so the two agree.
    return pillola(parent, QStringLiteral("pill_profilo_mancante"), QStringLiteral("business"),
                   largo ? QStringLiteral("profilo mancante: ") + numero : numero,
                   QColor(0xE0, 0xE0, 0xE0), [mancanti] {
                       QList<QWidget *> righe{nota(QStringLiteral(
                           "Senza profilo l'archivio pretende da queste aziende gli stessi "
                           "documenti e incarichi di tutte le altre. Si compila in Gestione "
                           "gruppo aziende: Sibe lo propone dalla visura camerale e dal DVR."))};
                       for (const QString &a : mancanti)
                           righe << riga(QStringLiteral("• ") + a);
                       return popupElenco(QStringLiteral("popup_profilo_mancante"),
                                          QStringLiteral("Profilo azienda mancante"), righe);
                   });
}

} // namespace orv
