/*
 * Shows one dish and orders one portion of it. The constructor gives the page frame a builder,
 * contenuto, which returns a waiting area at once and starts the live readings: the day's cart and
 * the dish counter through m_letture, plus the user's own entry. Each delivery ends in
 * mostraScheda, which puts up the card once all three have answered. The button on the card runs
 * ordina, which writes the order from the last readings, marks the model as ordered and has the
 * card built again with the button off.
 */
#include "cucina_utenti/mensa_ordina_prodotto_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/regole_carrello.h"
#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

// The controllers have to exist before scheda runs, because it hands their raw pointers to the
// chips. They belong to the model and not to the card, so the card built after an order is given
// the same ones again.
void MensaOrdinaProdottoV2Model::initState(QWidget *) {
    sceltaAllergeni = std::make_unique<FormFieldController<QStringList>>();
    sceltaSpeciali = std::make_unique<FormFieldController<QStringList>>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void MensaOrdinaProdottoV2Model::dispose() {
    menuBottomModel.reset();
    sceltaAllergeni.reset();
    sceltaSpeciali.reset();
}

namespace {

// The chips keep c as a raw pointer and the model stays its owner, so c must outlive the returned
// widget. avvolti is true for the allergens and false for the special-dish row.
TesselFlowChoiceChips *chips(const QStringList &valori, FormFieldController<QStringList> *c,
                             bool avvolti, const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    TesselFlowChoiceChips::Settings s;
    for (const QString &v : valori)
        s.options.append(ChipData{v, {}});
    s.controller = c;
    s.wrapped = avvolti;
    s.selectedChipStyle.backgroundColor = tema->yellowActionV2();
    s.selectedChipStyle.textStyle = tema->bodyMedium();
    s.unselectedChipStyle.backgroundColor = tema->whiteBgV2();
    s.unselectedChipStyle.textStyle = tema->bodyMedium();
    s.unselectedChipStyle.borderColor = tema->grayBottoni();
    s.unselectedChipStyle.borderWidth = 1;
    auto *w = new TesselFlowChoiceChips(s, parent);
    w->setObjectName(nome);
    return w;
}

} // namespace

MensaOrdinaProdottoV2Widget::MensaOrdinaProdottoV2Widget(
    std::optional<App2MenuRecord> prodottoSelezionatoDaMenu, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaMenu(std::move(prodottoSelezionatoDaMenu)) {
    setObjectName(QStringLiteral("MensaOrdinaProdottoV2Widget"));
    m_model = createModel<MensaOrdinaProdottoV2Model>(this);
    // The builder is stored and called later by the page frame, so it holds a guarded pointer. If
    // the page is gone it still returns an empty widget, since its caller expects one.
    QPointer<MensaOrdinaProdottoV2Widget> self(this);
    impostaPaginaMensa(this, [self](QWidget *parent, const QString &cucina) -> QWidget * {
        return self ? self->contenuto(parent, cucina) : new QWidget(parent);
    });
}

// Starts the content afresh for one canteen: the card, the entry and its failure flag are cleared
// before any query begins, so answers for an earlier canteen cannot count for this one. The
// returned area holds only the waiting sign until mostraScheda replaces it.
QWidget *MensaOrdinaProdottoV2Widget::contenuto(QWidget *parent, const QString &cucina) {
    QWidget *area = areaInAttesa(parent);
    m_area = area;
    m_scheda = nullptr;
    m_cucina = cucina;
    m_voceInfo.reset();
    m_voceFallita = false;
    m_ascoltoVoce.reset();
    // Without a dish no query is started from here, which is why scheda and ordina can dereference
    // the optional without testing it.
    if (!m_prodottoSelezionatoDaMenu) {
        sostituisciContenuto(
            area, etichettaMensa(QStringLiteral("Piatto non disponibile per la tua mensa"), area));
        return area;
    }
    const App2MenuRecord &piatto = *m_prodottoSelezionatoDaMenu;
    QPointer<MensaOrdinaProdottoV2Widget> self(this);
    m_letture.avvia(cucina, piatto.dataMenu(), piatto.name(), [self] {
        if (self)
            self->mostraScheda();
    });
    const UtenteOrdine u = utenteOrdineCorrente();
    // Without an employee number no entry is anyone's: none is read.
    if (u.numero == 0) {
        // Sets the outer optional and leaves the inner one empty, meaning "answered, no entry".
        // Left unset, the outer one would keep mostraScheda waiting for an answer that no query
        // will bring.
        m_voceInfo = std::optional<InfoUtentiRecord>();
    } else {
        QueryOptions voce;
        voce.singleRecord = true;
        voce.queryBuilder = [u](db::Query q) {
            q = filtroUguale(q, "idUtente", db::Value(u.numero));
            return filtroUguale(q, "azienda", db::Value(u.azienda));
        };
        m_ascoltoVoce = queryInfoUtentiRecord(voce).subscribe(
            [self](const QList<InfoUtentiRecord> &l) {
                if (!self)
                    return;
                self->m_voceInfo = primoDi(l);
                self->mostraScheda();
            },
            [self](const core::StreamError &) {
                if (!self || self->m_voceInfo)
                    return; // the last answer stays
                self->m_voceFallita = true;
                self->mostraScheda();
            });
    }
    return area;
}

// Runs after every delivery or failure and decides from the current state: the error if a reading
// failed before there was a card, nothing while an answer is outstanding, otherwise the card.
void MensaOrdinaProdottoV2Widget::mostraScheda() {
    if (m_area && (m_letture.fallita() || m_voceFallita) && !m_scheda) {
        sostituisciContenuto(m_area, new ErroreLettura(m_area));
        return;
    }
    // Only the outer level of m_voceInfo is tested, so a user without an entry passes and can
    // still see the card.
    if (!m_area || !m_letture.pronte() || !m_voceInfo)
        return;
    // The card shows the dish and the order flag, not the readings: it is
    // built once and again only when the flag changes.
    if (m_scheda)
        return;
    // The new card is a child of the area but not yet in its layout, so sostituisciContenuto
    // clears just the earlier content and not the card itself.
    m_scheda = scheda(m_area, m_cucina);
    sostituisciContenuto(m_area, m_scheda);
}

QWidget *MensaOrdinaProdottoV2Widget::scheda(QWidget *parent, const QString &cucina) {
    const App2MenuRecord &p = *m_prodottoSelezionatoDaMenu;
    RiquadroNav *card = schedaMensa(QStringLiteral("scheda_piatto"), 420, parent);
    // The cast relies on schedaMensa giving its card a QVBoxLayout.
    auto *c = static_cast<QVBoxLayout *>(card->layout());

    const StileCategoria stile = stileCategoria(p.categoria());
    auto *riga = new QHBoxLayout();
    QLabel *categoria = etichettaMensa(
        p.categoria().isEmpty() ? QStringLiteral("categoria") : p.categoria(), card, 16, 400, true);
    categoria->setObjectName(QStringLiteral("piatto_categoria"));
    riga->addWidget(categoria);
    riga->addStretch();
    QWidget *icona = iconaWidget(FFIcon{stile.icona, stile.dimensione, QColor(Qt::black)}, card);
    icona->setObjectName(QStringLiteral("piatto_pittogramma"));
    riga->addWidget(icona);
    c->addLayout(riga);

    QLabel *nome =
        etichettaMensa(p.name().isEmpty() ? QStringLiteral("nome") : p.name(), card, 22, 700);
    nome->setObjectName(QStringLiteral("piatto_nome"));
    nome->setWordWrap(true);
    c->addWidget(nome);
    QLabel *ingredienti = etichettaMensa(
        p.ingredienti().isEmpty() ? QStringLiteral("Ingredienti") : p.ingredienti(), card);
    ingredienti->setObjectName(QStringLiteral("piatto_ingredienti"));
    ingredienti->setAlignment(Qt::AlignCenter);
    ingredienti->setWordWrap(true);
    c->addWidget(ingredienti);
    QLabel *prezzo =
        etichettaMensa(formatNumber(p.price(), DecimalType::periodDecimal), card, 20, 600);
    prezzo->setObjectName(QStringLiteral("piatto_prezzo"));
    c->addWidget(prezzo);

    QPointer<MensaOrdinaProdottoV2Widget> self(this);
    // The canteen is checked before the time: a dish of another canteen gets the "non disponibile"
    // text even when its ordering time is still open. The button appears only when both checks
    // pass, and it is disabled once ordinabile is false.
    if (p.cucina() != cucina) {
        QLabel *altra = etichettaMensa(QStringLiteral("Piatto non disponibile per la tua mensa"),
                                       card, 16, 600);
        altra->setObjectName(QStringLiteral("piatto_altra_mensa"));
        c->addWidget(altra);
    } else if (ordinabileAdesso(p, core::clock().now())) {
        FFButtonWidget *b = bottoneMensa(
            m_model->ordinabile ? QStringLiteral("Ordina") : QStringLiteral("Prodotto Ordinato"),
            [self, cucina]() -> QCoro::Task<void> {
                if (self)
                    co_await self->ordina(cucina);
            },
            m_model->ordinabile, card);
        b->setObjectName(QStringLiteral("bottone_ordina"));
        c->addWidget(b);
    } else {
        QLabel *tardi =
            etichettaMensa(QStringLiteral("Puoi ordinare fino al giorno prima feriale"), card);
        tardi->setObjectName(QStringLiteral("piatto_fuori_tempo"));
        c->addWidget(tardi);
    }

    c->addWidget(divisoreMensa(card));
    c->addWidget(etichettaMensa(QStringLiteral("Allergeni: "), card, 16, 600));
    if (!p.allergieLista().isEmpty()) {
        c->addWidget(chips(p.allergieLista(), m_model->sceltaAllergeni.get(), true,
                           QStringLiteral("piatto_allergeni"), card));
    } else {
        QLabel *nessuno = etichettaMensa(QStringLiteral("Non Sono Presenti Allergeni"), card);
        nessuno->setObjectName(QStringLiteral("piatto_senza_allergeni"));
        c->addWidget(nessuno);
    }
    // Unlike the allergens, which get a sentence when there are none, this section is left out
    // together with its divider when the list is empty.
    if (!p.apportoCalorico().isEmpty()) {
        c->addWidget(divisoreMensa(card));
        c->addWidget(etichettaMensa(QStringLiteral("Piatto Speciale"), card, 16, 600));
        c->addWidget(chips(p.apportoCalorico(), m_model->sceltaSpeciali.get(), false,
                           QStringLiteral("piatto_speciale"), card));
    }
    c->addStretch();
    return card;
}

// cucina is taken by value because the coroutine is suspended during the write and a reference
// could dangle by then.
QCoro::Task<void> MensaOrdinaProdottoV2Widget::ordina(QString cucina) {
    QPointer<MensaOrdinaProdottoV2Widget> self(this);
    // All inputs are copied before the first suspension, so a live delivery during the write
    // cannot change the order halfway. value_or folds "not answered" and "no entry" into one empty
    // optional.
    OrdineDaScrivere ordine{*m_prodottoSelezionatoDaMenu,
                            utenteOrdineCorrente(),
                            cucina,
                            core::clock().now(),
                            m_letture.carrello(),
                            m_letture.contatore(),
                            m_voceInfo.value_or(std::nullopt)};
    std::optional<RigaPreparata> riga;
    // riga is captured by reference so that the prepared line can be read after the commit. This
    // holds because riga lives in this coroutine's frame, which awaits the write before going on.
    std::function<QCoro::Task<core::Status>()> passo = [ordine,
                                                        &riga]() -> QCoro::Task<core::Status> {
        db::WriteBatch batch = firestore().batch();
        riga = preparaOrdine(batch, ordine);
        QCoro::Task<core::Status> commit = batch.commit();
        co_return co_await std::move(commit);
    };
    QCoro::Task<core::Status> registrato =
        registraScrittura(QStringLiteral("ordine_mensa"), ordine.piatto.name(), passo);
    const core::Status stato = co_await std::move(registrato);
    // The page may have been closed during the write, so no member is touched before this check.
    if (!self)
        co_return;
    // On failure ordinabile stays true and the card is left as it is, so the user can press the
    // button again.
    if (!stato.ok()) {
        mostraErroreMensa(this, stato.error().message);
        co_return;
    }
    // If the written data cannot be turned back into a record, rigaScritta is left unchanged, but
    // the order still counts as made.
    if (riga) {
        const core::Result<App2OrdiniRecord> r =
            App2OrdiniRecord::getDocumentFromData(riga->dati, riga->riferimento);
        if (r.ok())
            m_model->rigaScritta = r.value();
    }
    // The flag changes first because the new card reads it, and m_scheda must be null or
    // mostraScheda would return early. deleteLater is needed because the button whose action is
    // still running sits in the old card.
    m_model->ordinabile = false;
    if (m_scheda) {
        m_scheda->deleteLater();
        m_scheda = nullptr;
    }
    mostraScheda();
}

} // namespace orv
