/*
 * Builds the menu that creates, deletes and edits company folders, and the plus button that opens
 * it. A tap on the button opens the menu over the archive page, with the folders captured when the
 * button was built and the companies current at the tap. An entry builds its dialog from the
 * menu's two lists, shows it, waits for it to close and then closes the menu. The entries' button
 * models belong to the menu's model, which must hold them before the entries are built. The lists
 * are copies, so a dialog that changes a folder does not update them.
 */
#include "rspp/menu_cartelle.h"

#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "rspp/componenti_archivio.h"
#include "rspp/dati_archivio.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/popup_cartelle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

namespace orv {

namespace {
constexpr qreal kOmbra = 4;
constexpr qreal kRaggio = 24;
} // namespace

QWidget *paginaArchivioDi(QWidget *w) {
    return PaginaArchivio::widgetDi(w);
}

void RsppMenuCartelleAziendeCompModel::initState(QWidget *) {
    rsppBottoneCreaModel1 = std::make_unique<RsppBottoneCreaModel>();
    rsppBottoneCreaModel2 = std::make_unique<RsppBottoneCreaModel>();
    rsppBottoneCreaModel3 = std::make_unique<RsppBottoneCreaModel>();
    rsppBottoneCreaModel4 = std::make_unique<RsppBottoneCreaModel>();
}

// Passes the disposal on to the button models without freeing them; the unique_ptrs do that when
// this model goes. The null check covers a dispose() without an earlier initState().
void RsppMenuCartelleAziendeCompModel::dispose() {
    for (TesselFlowModel *m : std::initializer_list<TesselFlowModel *>{
             rsppBottoneCreaModel1.get(), rsppBottoneCreaModel2.get(), rsppBottoneCreaModel3.get(),
             rsppBottoneCreaModel4.get()})
        if (m)
            m->dispose();
}

RsppMenuCartelleAziendeCompWidget::RsppMenuCartelleAziendeCompWidget(
    QList<GruppiAziendeRsppRecord> cartelle, QStringList aziende, QWidget *parent)
    : QWidget(parent)
    , m_cartelle(std::move(cartelle))
    , m_aziende(std::move(aziende)) {
    setObjectName(QStringLiteral("menu_cartelle"));
    setFixedWidth(320);
    auto *l = new QVBoxLayout(this);
    // The shadow takes 4 px on the right and at the bottom, so those margins are 20 against 16
    // elsewhere. Of the fixed 320 px, 284 are left for the entries.
    l->setContentsMargins(16, 16, 16 + int(kOmbra), 16 + int(kOmbra));
    l->setSpacing(10);

    auto *modello = createModel<RsppMenuCartelleAziendeCompModel>(this);
    QPointer<RsppMenuCartelleAziendeCompWidget> self(this);
    using Fabbrica = std::function<QWidget *(RsppMenuCartelleAziendeCompWidget *)>;
    // Adds one entry. The dialog comes from a factory called at the tap, not here, so no dialog
    // exists until its entry is used. The factory receives the menu as its argument and reads the
    // lists from it.
    const auto voce = [&](RsppBottoneCreaModel *m, const QString &nome, const QString &etichetta,
                          Fabbrica fabbrica) {
        QWidget *b = wrapWithModel(m, [&] {
            return new RsppBottoneCreaWidget(
                etichetta,
                [self, fabbrica]() -> QCoro::Task<void> {
                    if (!self)
                        co_return;
                    QWidget *dialogo = fabbrica(self);
                    QCoro::Task<QVariant> attesa = mostraPopupRspp(self, dialogo);
                    co_await attesa;
                    if (self)
                        chiudiPopup(self);
                },
                this);
        });
        b->setObjectName(nome);
        l->addWidget(b);
    };
    const auto nomi = [](const QList<GruppiAziendeRsppRecord> &cartelle) {
        QStringList n;
        for (const GruppiAziendeRsppRecord &c : cartelle)
            n << c.nome();
        return n;
    };
    // Creation takes the folder names alone, to refuse a duplicate; the other three dialogs need
    // the records, whose references they write to.
    voce(modello->rsppBottoneCreaModel1.get(), QStringLiteral("menu_crea_cartella"),
         QStringLiteral("crea una nuova cartella"), [nomi](RsppMenuCartelleAziendeCompWidget *m) {
             return new PopupCreaCartella(m->m_aziende, nomi(m->m_cartelle));
         });
    voce(modello->rsppBottoneCreaModel2.get(), QStringLiteral("menu_elimina_cartella"),
         QStringLiteral("elimina un folder"), [](RsppMenuCartelleAziendeCompWidget *m) {
             return new PopupEliminaCartella(m->m_cartelle);
         });
    voce(modello->rsppBottoneCreaModel3.get(), QStringLiteral("menu_aggiungi_aziende"),
         QStringLiteral("aggiungi al folder delle aziende"),
         [](RsppMenuCartelleAziendeCompWidget *m) {
             return new PopupAggiungiAziende(m->m_cartelle, m->m_aziende);
         });
    voce(modello->rsppBottoneCreaModel4.get(), QStringLiteral("menu_togli_aziende"),
         QStringLiteral("elimina dal folder delle aziende"),
         [](RsppMenuCartelleAziendeCompWidget *m) { return new PopupTogliAziende(m->m_cartelle); });
}

void RsppMenuCartelleAziendeCompWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the shadow and for the outline, which reaches 0.75 px outside the card. At
    // width 320 the card spans 1 to 315 and its shadow 5 to 319, so neither is clipped.
    const QRectF carta = QRectF(rect()).adjusted(1, 1, -kOmbra - 1, -kOmbra - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The shadow goes first, so that the white card covers all of it but the offset edge.
    p.drawRoundedRect(carta.translated(kOmbra, kOmbra), kRaggio, kRaggio);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRoundedRect(carta, kRaggio, kRaggio);
}

QWidget *bottoneCreaGruppo(QWidget *parent, const DatiPaginaArchivio &dati) {
    const QList<GruppiAziendeRsppRecord> cartelle = dati.cartelle;
    QPointer<QWidget> contesto(parent);
    auto *b = new RsppPlusWidget(
        QColor(Qt::white), QColor(Qt::black),
        [contesto, cartelle]() -> QCoro::Task<void> {
            if (!contesto)
                co_return;
            auto *menu = new RsppMenuCartelleAziendeCompWidget(cartelle, aziendeArchivioCorrente());
            // The page, not the button: a rebuild of the page replaces the button.
            QCoro::Task<QVariant> attesa = mostraPopupRspp(paginaArchivioDi(contesto), menu);
            co_await attesa;
        },
        parent);
    b->setObjectName(QStringLiteral("crea_gruppo"));
    b->setToolTip(QStringLiteral("Crea gruppo aziende"));
    return b;
}

} // namespace orv
