/*
 * Shows one order line as a card and cancels it on request. The page setup receives contenuto as
 * its builder, which puts up a waiting area and starts the readings for the line's day and name.
 * Their callback, mostraScheda, swaps in the card, with a button for annulla if the line is the
 * user's own. After a successful write annulla changes the flag and has the card built again.
 */
#include "cucina_utenti/mensa_annulla_ordine_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/regole_carrello.h"
#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QVBoxLayout>

namespace orv {

void MensaAnnullaOrdineV2Model::initState(QWidget *) {
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void MensaAnnullaOrdineV2Model::dispose() {
    menuBottomModel.reset();
}

MensaAnnullaOrdineV2Widget::MensaAnnullaOrdineV2Widget(
    std::optional<App2OrdiniRecord> prodottoSelezionatoDaListaOrdini, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaListaOrdini(std::move(prodottoSelezionatoDaListaOrdini)) {
    setObjectName(QStringLiteral("MensaAnnullaOrdineV2Widget"));
    m_model = createModel<MensaAnnullaOrdineV2Model>(this);
    QPointer<MensaAnnullaOrdineV2Widget> self(this);
    impostaPaginaMensa(this, [self](QWidget *parent, const QString &cucina) -> QWidget * {
        // The builder can be called when the page is gone; it then still returns a widget, an
        // empty one.
        return self ? self->contenuto(parent, cucina) : new QWidget(parent);
    });
}

QWidget *MensaAnnullaOrdineV2Widget::contenuto(QWidget *parent, const QString &cucina) {
    QWidget *area = areaInAttesa(parent);
    m_area = area;
    // A new area needs a new card: with the old pointer still set, mostraScheda would return early
    // and leave the area waiting.
    m_scheda = nullptr;
    m_cucina = cucina;
    if (!m_prodottoSelezionatoDaListaOrdini) {
        sostituisciContenuto(area, etichettaMensa(QStringLiteral("Ordine non disponibile"), area));
        return area;
    }
    const App2OrdiniRecord &riga = *m_prodottoSelezionatoDaListaOrdini;
    QPointer<MensaAnnullaOrdineV2Widget> self(this);
    m_letture.avvia(cucina, riga.dataMenu(), riga.nome(), [self] {
        if (self)
            self->mostraScheda();
    });
    return area;
}

void MensaAnnullaOrdineV2Widget::mostraScheda() {
    // The card shows the line as loaded and the cancel flag, not the readings.
    if (m_area && m_letture.fallita() && !m_scheda) {
        // A failed reading replaces the waiting area only while no card is up; a card already
        // shown stays.
        sostituisciContenuto(m_area, new ErroreLettura(m_area));
        return;
    }
    // Calls before the readings are ready do nothing, and later ones find m_scheda set and keep
    // the card.
    if (!m_area || !m_letture.pronte() || m_scheda)
        return;
    m_scheda = scheda(m_area, m_cucina);
    sostituisciContenuto(m_area, m_scheda);
}

QWidget *MensaAnnullaOrdineV2Widget::scheda(QWidget *parent, const QString &cucina) {
    // The line is set here: without one, contenuto returns before it starts the readings that lead
    // to this call.
    const App2OrdiniRecord &r = *m_prodottoSelezionatoDaListaOrdini;
    RiquadroNav *card = schedaMensa(QStringLiteral("scheda_ordine"), 300, parent);
    // The cast is unchecked, so schedaMensa has to give its card a QVBoxLayout.
    auto *c = static_cast<QVBoxLayout *>(card->layout());
    const auto centrata = [&](const QString &testo, const char *nome, int pixel, int peso) {
        QLabel *e = etichettaMensa(testo, card, pixel, peso);
        e->setObjectName(QString::fromLatin1(nome));
        e->setAlignment(Qt::AlignCenter);
        e->setWordWrap(true);
        c->addWidget(e);
    };
    c->addStretch();
    centrata(r.nome().isEmpty() ? QStringLiteral("Nome") : r.nome(), "ordine_nome", 22, 700);
    centrata(r.hasDataMenu() ? dateTimeFormat(QStringLiteral("yMd"), r.dataMenu())
                             : QStringLiteral("data menu"),
             "ordine_data", 16, 400);
    centrata(formatNumber(r.prezzo(), DecimalType::periodDecimal), "ordine_prezzo", 20, 600);

    // Only the user's own line of the user's kitchen can be cancelled here.
    const std::optional<db::DocumentReference> io = currentUserReference();
    const bool mia = io && r.hasUserRifRef() && r.userRifRef() == *io && r.cucina() == cucina;
    if (!mia) {
        centrata(QStringLiteral("Ordine non disponibile"), "ordine_non_disponibile", 16, 600);
    } else {
        QPointer<MensaAnnullaOrdineV2Widget> self(this);
        FFButtonWidget *b = bottoneMensa(
            m_model->annullabile ? QStringLiteral("Annulla Ordine")
                                 : QStringLiteral("Ordine Annulato"),
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->annulla();
            },
            m_model->annullabile, card);
        b->setObjectName(QStringLiteral("bottone_annulla"));
        c->addWidget(b);
    }
    c->addStretch();
    return card;
}

QCoro::Task<void> MensaAnnullaOrdineV2Widget::annulla() {
    QPointer<MensaAnnullaOrdineV2Widget> self(this);
    // The line and the readings are copied before the first wait, because the page can be
    // destroyed while the write runs.
    const App2OrdiniRecord riga = *m_prodottoSelezionatoDaListaOrdini;
    const std::optional<App2CarrelloRecord> carrello = m_letture.carrello();
    const std::optional<App2OrdiniRaggruppatiRecord> contatore = m_letture.contatore();
    // Read once outside the step, so the cancellation carries the time of the tap whenever the
    // step runs.
    const QDateTime adesso = core::clock().now();
    std::function<QCoro::Task<core::Status>()> passo = [riga, carrello, contatore,
                                                        adesso]() -> QCoro::Task<core::Status> {
        // Readings can be ready and still have found no cart or no counter; the step then fails
        // before it makes a batch.
        if (!carrello || !contatore)
            co_return core::Status::failure(
                QStringLiteral("not-found"),
                QStringLiteral("ordine non trovato nel carrello del giorno"));
        db::WriteBatch batch = firestore().batch();
        preparaAnnullo(batch, riga, *carrello, *contatore, adesso);
        QCoro::Task<core::Status> commit = batch.commit();
        co_return co_await std::move(commit);
    };
    QCoro::Task<core::Status> registrato =
        registraScrittura(QStringLiteral("annullo_ordine"), riga.nome(), passo);
    const core::Status stato = co_await std::move(registrato);
    if (!self)
        co_return;
    // On failure the flag and the card stay as they are, so the button still offers the
    // cancellation.
    if (!stato.ok()) {
        mostraErroreMensa(this, stato.error().message);
        co_return;
    }
    // The flag must change before the card is built, as it picks the label, and m_scheda must be
    // null or mostraScheda would return without building.
    m_model->annullabile = false;
    m_scheda = nullptr;
    mostraScheda();
}

} // namespace orv
