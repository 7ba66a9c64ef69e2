/*
 * Puts the assistant's pills on the archive page's action line. installaAzioniSibe() wraps the
 * line's shared hook; when the page builds its line, the hook works out the companies in scope and
 * whether identical files are discarded, then adds the pills. A tap or a file drop on the upload
 * pill starts the same upload with the values captured at build time, and the badge leads to the
 * review page. The actions hold a guarded pointer to the page and do nothing once it is gone.
 */
#include "rspp/pill_carica_con_sibe.h"

#include "components/navigazione/componenti_condivisi.h"
#include "rspp/archivista/carica_con_sibe.h"
#include "rspp/azioni_archivio.h"
#include "rspp/dati_archivio.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace orv {

namespace {

const QColor kGialloScelto = QColor::fromRgba(0xFFFBE38B);

// Shared look of both pills. The label is named after the pill, as in "badge_da_rivedere_testo",
// and the icon may be null, which widens the left margin from 10 to 12.
RiquadroPopup *pillola(const QString &nome, QColor fondo, QWidget *icona, const QString &testo,
                       QWidget *parent) {
    auto *p = new RiquadroPopup(fondo, Qt::black, 1.5, RiquadroPopup::kPillola, parent);
    p->setObjectName(nome);
    p->setFixedHeight(32);
    p->setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(icona ? 10 : 12, 0, 12, 0);
    l->setSpacing(6);
    if (icona) {
        icona->setParent(p);
        l->addWidget(icona);
    }
    auto *t = new QLabel(testo, p);
    t->setTextFormat(Qt::PlainText);
    t->setObjectName(nome + QStringLiteral("_testo"));
    QFont f = TesselFlowTheme::of(p)->bodyMedium().toFont();
    f.setPointSizeF(13);
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    return p;
}

} // namespace

// One company on the list is enough to keep identical files for the whole upload. With aziende {A,
// B} and B on the list the answer is false; with no companies it is true.
bool _scartaIdentici(const QStringList &aziende, const QSet<QString> &aziendeCaricaIdentici) {
    for (const QString &a : aziende) {
        if (aziendeCaricaIdentici.contains(a))
            return false;
    }
    return true;
}

// Outside an archive page widgetDi() would answer with the window, so di() is asked first and the
// parent itself serves as the fallback.
QWidget *pillCaricaConSibe(QWidget *parent, QStringList aziende, ArchivioNoto archivio,
                           bool scartaIdentici, int daRivedere) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pillole_sibe"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    // The page, not the pill: a rebuild of the page replaces the pill.
    const QPointer<QWidget> pagina(PaginaArchivio::di(parent) ? PaginaArchivio::widgetDi(parent)
                                                              : parent);

    const auto tema = TesselFlowTheme::of(parent);
    RiquadroPopup *carica =
        pillola(QStringLiteral("pill_carica_con_sibe"), Qt::white,
                iconaWidget(FFIcon{QStringLiteral("auto_awesome"), 16, tema->tealPrimaryV2()}),
                QStringLiteral("Carica con Sibe"), box);
    carica->setAzione([pagina, aziende, archivio, scartaIdentici] {
        if (pagina)
            avviaCaricaConSibe(pagina, aziende, archivio, scartaIdentici);
    });
    auto *bersaglio = new desktop::FileDropTarget(carica);
    // A drop differs from a tap only in passing the items on; an empty drop starts nothing.
    QObject::connect(
        bersaglio, &desktop::FileDropTarget::itemsDropped, carica,
        [pagina, aziende, archivio, scartaIdentici](const QList<desktop::DroppedItem> &elementi) {
            // The popup reads them, off the UI thread.
            if (pagina && !elementi.isEmpty())
                avviaCaricaConSibe(pagina, aziende, archivio, scartaIdentici, elementi);
        });
    l->addWidget(carica);

    // With nothing to review there is no badge, rather than one showing 0.
    if (daRivedere > 0) {
        RiquadroPopup *badge =
            pillola(QStringLiteral("badge_da_rivedere"), kGialloScelto, nullptr,
                    QString::number(daRivedere) + QStringLiteral(" da rivedere"), box);
        badge->setAzione([pagina] {
            if (!pagina)
                return;
            if (AppRouter *router = AppRouter::of(pagina))
                router->pushNamed(QStringLiteral("RevisioneArchivista"));
        });
        l->addWidget(badge);
    }
    return box;
}

void installaAzioniSibe() {
    AzioniArchivio &azioni = azioniArchivio();
    // A copy taken before the hook is replaced. A reference would make the new hook call itself
    // without end.
    auto prima = azioni.lineaAzioni;
    azioni.lineaAzioni = [prima](QBoxLayout *linea, QWidget *parent,
                                 const DatiPaginaArchivio &dati) {
        // The earlier hook may be empty, and calling an empty std::function throws. Each install
        // wraps the last one, so a second call to installaAzioniSibe() would add the pills twice.
        if (prima)
            prima(linea, parent, dati);
        PaginaArchivio *pagina = PaginaArchivio::di(parent);
        // The earlier hook has already run here, so its widgets stay even where the pills are left
        // out.
        if (!pagina || dati.soloDatore)
            return;
        // The line's own spacing is the gap of 8 before the pills.
        const QStringList aziende = aziendeScelta(dati.aziendeAmbito, dati.aziendeArchivio);
        const bool scarta =
            _scartaIdentici(aziende, pagina->datiArchivio()->config().aziendeCaricaIdentici);
        linea->addWidget(pillCaricaConSibe(parent, aziende, dati.archivioNoto, scarta,
                                           pagina->badgeDaRivedere()));
    };
}

} // namespace orv
