/*
 * Holds the pieces that the canteen pages share. impostaPaginaMensa frames a page with the canteen
 * gate above and the bottom bar below; the content it is given can start as areaInAttesa and be
 * swapped by sostituisciContenuto once LettureGiornoMensa reports its answers. Writes go through
 * registraScrittura, which records their outcome in the action diary. The rest are small builders
 * for cards, buttons, labels and queries, so that pages look and filter alike.
 */
#include "cucina_utenti/pezzi_mensa.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QFrame>
#include <QTimer>

namespace orv {

// The match is exact and case-sensitive. "Secondo" gives secondoV2 and size 30, while "secondo"
// keeps its text but gets no colour, the general icon and size 28. An empty category is labelled
// "Piatto Unico" yet also takes these general values, not those of the table row with that name.
StileCategoria stileCategoria(const QString &categoria) {
    struct Riga {
        const char *categoria;
        const char *colore;
        const char *icona;
        qreal dimensione;
    };
    static const Riga righe[] = {
        {"Bevande", "bevandeV2", "Moon1:E901", 28},
        {"Contorno", "contornoV2", "Moon1:E904", 28},
        {"Primo", "primoV2", "Moon1:E90E", 28},
        {"Secondo", "secondoV2", "Moon3:E906", 30},
        {"Dolce", "dolceV2", "Moon1:E907", 28},
        {"Piatto Unico", "piattoUnicoV2", "Moon1:E90D", 28},
    };
    for (const Riga &r : righe) {
        if (categoria == QLatin1String(r.categoria))
            return {categoria, QString::fromLatin1(r.colore), QString::fromLatin1(r.icona),
                    r.dimensione};
    }
    return {categoria.isEmpty() ? QStringLiteral("Piatto Unico") : categoria, QString(),
            QStringLiteral("Moon1:E900"), 28};
}

// Only the exact text "Vegetariano" gets the first pair; every other value, the empty one
// included, gets the second.
std::pair<QString, QString> badgeDieta(const QString &abitudiniAlimentari) {
    if (abitudiniAlimentari == QLatin1String("Vegetariano"))
        return {QStringLiteral("contornoV2"), QStringLiteral("Moon3:E903")};
    return {QStringLiteral("piattoUnicoV2"), QStringLiteral("Moon3:E904")};
}

// Turns a colour name, such as the one in StileCategoria, into the current theme's colour.
QColor coloreTema(QWidget *context, const QString &nome) {
    const auto tema = TesselFlowTheme::of(context);
// Each entry of palette.inc expands to one comparison and one return, so a colour added there is
// found here too, provided the theme has a method of the same name. The light and dark values are
// ignored because the theme object supplies the colour.
#define ORV_COLOUR(name, light, dark)                                                              \
    if (nome == QLatin1String(#name))                                                              \
        return tema->name();
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR
    // Unknown names end here, and so does the empty colour that stileCategoria returns for a
    // category outside its table.
    return Qt::transparent;
}

TesselFlowCalendar *calendarioMensa(std::function<void(const DateTimeRange &)> suGiorno,
                                    QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    TesselFlowCalendar::Settings s;
    s.weekFormat = true;
    s.weekStartsMonday = true;
    s.color = tema->primary();
    s.iconColor = tema->secondaryText();
    s.onChange = std::move(suGiorno);
    s.dateStyle = tema->bodyMedium();
    s.dayOfWeekStyle = tema->labelLarge();
    s.selectedDateStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    s.inactiveDateStyle = tema->labelMedium();
    s.titleStyle = tema->titleMedium();
    s.rowHeight = 48;
    s.showTodayButton = false;
    s.showCalendarIcon = true;
    auto *c = new TesselFlowCalendar(s, parent);
    c->setObjectName(QStringLiteral("calendario_mensa"));
    return c;
}

// The actions run long after this call, so they hold the page through a guarded pointer and do
// nothing once it is gone.
MenuBottomParametri parametriBarraIndietro(QWidget *pagina) {
    QPointer<QWidget> self(pagina);
    MenuBottomParametri p;
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (self)
            safePop(self);
        co_return;
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self)
            AppRouter::of(self)->pushNamed(QStringLiteral("timeHomeV2"));
        co_return;
    };
    return p;
}

MenuBottomWidget *barraMensa(QWidget *pagina, bool conBack) {
    QPointer<QWidget> self(pagina);
    MenuBottomParametri p = parametriBarraIndietro(pagina);
    // The bar without "BACK" is the same set of parameters with the left side emptied; the home
    // action stays.
    if (!conBack) {
        p.testo.clear();
        p.mostraFreccia = false;
        p.azioneSinistra = {};
    }
    // Asked once, when the bar is built: a later change of permission shows only in a newly built
    // bar.
    p.mostraMenu = puoAprireMenuCucinaCorrente();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await apriMenuQuadroEtc(self, QStringLiteral("cucina"));
        // The page may have been destroyed while the menu was open, so the pointer is tested a
        // second time after the wait.
        if (self)
            self->update();
    };
    auto *barra = new MenuBottomWidget(p, pagina);
    barra->setObjectName(QStringLiteral("barra_mensa"));
    return barra;
}

// Starts both live queries for one canteen, day and dish, forgetting earlier answers first.
// cambiate is called after each delivery, and after a failure only if that query had not answered
// yet. The callbacks hold a bare this, so the object must not be moved or destroyed while they can
// still run.
void LettureGiornoMensa::avvia(const QString &cucina, const QDateTime &dataMenu,
                               const QString &nome, std::function<void()> cambiate) {
    m_carrello.reset();
    m_contatore.reset();
    m_fallita = false;
    // An invalid date is searched for as null, so the filter stays in place and the query does not
    // widen to every day.
    const db::Value giorno = dataMenu.isValid() ? db::Value(dataMenu) : db::Value(nullptr);
    const QString utente = currentUserReference().value_or(db::DocumentReference()).path();
    QueryOptions carrello;
    carrello.singleRecord = true;
    carrello.queryBuilder = [cucina, giorno, utente](db::Query q) {
        q = filtroUguale(q, "cucina", db::Value(cucina));
        q = filtroUguale(q, "dataMenu", giorno);
        return filtroUguale(q, "userRifRef", db::Value::reference(utente));
    };
    m_ascoltoCarrello = queryApp2CarrelloRecord(carrello).subscribe(
        [this, cambiate](const QList<App2CarrelloRecord> &l) {
            m_carrello = primoDi(l);
            cambiate();
        },
        [this, cambiate](const core::StreamError &) {
            if (m_carrello)
                return; // the last answer stays
            m_fallita = true;
            cambiate();
        });
    // The counter is looked up by dish name and without the user, so it is shared by all who order
    // that dish. The cart above is the reverse: one user's whole day, whatever the dish.
    QueryOptions contatore;
    contatore.singleRecord = true;
    contatore.queryBuilder = [cucina, giorno, nome](db::Query q) {
        q = filtroUguale(q, "dataMenu", giorno);
        q = filtroUguale(q, "nome", db::Value(nome));
        return filtroUguale(q, "cucina", db::Value(cucina));
    };
    m_ascoltoContatore = queryApp2OrdiniRaggruppatiRecord(contatore).subscribe(
        [this, cambiate](const QList<App2OrdiniRaggruppatiRecord> &l) {
            m_contatore = primoDi(l);
            cambiate();
        },
        [this, cambiate](const core::StreamError &) {
            if (m_contatore)
                return; // the last answer stays
            m_fallita = true;
            cambiate();
        });
}

// altezza is a minimum, so a long text can still make the card taller. Callers cast the card's
// layout to QVBoxLayout, so its type must not change.
RiquadroNav *schedaMensa(const QString &nome, int altezza, QWidget *parent) {
    auto *card = new RiquadroNav(parent);
    card->setObjectName(nome);
    card->riempimento = Qt::white;
    card->raggi = CornerRadii::all(16);
    card->setMinimumHeight(altezza);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(12);
    return card;
}

// The area is made to be passed to sostituisciContenuto, which relies on the QVBoxLayout set here.
QWidget *areaInAttesa(QWidget *parent) {
    auto *area = new QWidget(parent);
    auto *l = new QVBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AttesaStandard(area), 0, Qt::AlignCenter);
    return area;
}

// A zero timer fires on the next turn of the event loop, and with pagina as its context it is
// dropped if the page is destroyed first. dove is kept as a bare pointer, so it should be a string
// literal.
void dopoIlPrimoFotogramma(QWidget *pagina, AsyncAction azione, const char *dove) {
    QTimer::singleShot(0, pagina,
                       [azione = std::move(azione), dove] { eseguiAzione(azione, dove); });
}

// An inactive button is grey, disabled and given an empty action, so nothing could run even if it
// were enabled later.
FFButtonWidget *bottoneMensa(const QString &testo, AsyncAction azione, bool attivo,
                             QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.height = 44;
    o.width = kInfiniteWidth;
    o.color = attivo ? tema->yellowActionV2() : tema->grayBottoni();
    o.textStyle = tema->titleSmall().override({.color = QColor(Qt::black), .fontWeight = 600});
    o.borderRadius = CornerRadii::all(12);
    auto *b = new FFButtonWidget(testo, attivo ? std::move(azione) : AsyncAction(), o, {}, parent);
    b->setEnabled(attivo);
    return b;
}

QLabel *etichettaMensa(const QString &testo, QWidget *parent, int pixel, int peso, bool corsivo) {
    const auto tema = TesselFlowTheme::of(parent);
    return testoConStile(testo,
                         tema->bodyMedium().override(
                             {.fontSize = qreal(pixel), .fontWeight = peso, .italic = corsivo}),
                         parent);
}

db::Query filtroUguale(db::Query q, const char *campo, const db::Value &v) {
    return q.where(db::FieldPath(QString::fromLatin1(campo)), db::Op::Equal, v);
}

// Without a user record the number is 0, which the order page takes to mean that no entry belongs
// to this user. The reference and the email do not come from the record, so they are filled in
// separately.
UtenteOrdine utenteOrdineCorrente() {
    UtenteOrdine u;
    u.riferimento = currentUserReference().value_or(db::DocumentReference());
    const std::optional<UsersRecord> r = currentUserRecord();
    u.numero = r ? r->numeroID() : 0;
    u.nomeCompleto = r ? fullName(r->name(), r->surname()) : fullName(QString(), QString());
    u.azienda = r ? r->azienda() : QString();
    u.email = currentUserEmail();
    return u;
}

// Call it once per page, since it installs the page's layout and a widget can have only one. The
// gate has stretch 1 and takes the spare height, while the bar keeps its own at the bottom edge,
// where the margin is 0.
void impostaPaginaMensa(QWidget *pagina,
                        std::function<QWidget *(QWidget *, const QString &)> contenuto) {
    pagina->setAutoFillBackground(true);
    QPalette pal = pagina->palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(pagina)->grayBgV2());
    pagina->setPalette(pal);
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(12, 12, 12, 0);
    col->addWidget(new GateCucina(std::move(contenuto), {}, {}, pagina), 1);
    QPointer<QWidget> self(pagina);
    // The bar is made in a builder, so the menu permission is read again each time that builder
    // runs.
    col->addWidget(new AuthUserStreamWidget(
        [self](QWidget *ctx) -> QWidget * {
            return self ? static_cast<QWidget *>(barraMensa(self, true)) : new QWidget(ctx);
        },
        pagina));
}

// Needs an area whose layout is a QVBoxLayout, and a nuovo that is not already in it, or it would
// be deleted with the rest. Old widgets go through deleteLater because the call may come from one
// of their own signals.
void sostituisciContenuto(QWidget *area, QWidget *nuovo) {
    auto *l = static_cast<QVBoxLayout *>(area->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        // The layout item is separate from its widget and belongs to the caller after takeAt. The
        // closing stretch is an item without a widget, so only this delete applies to it.
        delete item;
    }
    l->addWidget(nuovo);
    l->addStretch();
}

// The arguments are taken by value because they must survive the suspension of the coroutine.
QCoro::Task<core::Status> registraScrittura(QString azione, QString prodotto,
                                            std::function<QCoro::Task<core::Status>()> passo) {
    // Tells the diary how to read a status: no value means success, a text is the reason for the
    // failure.
    const std::function<std::optional<QString>(const core::Status &)> esito =
        [](const core::Status &s) -> std::optional<QString> {
        return s.ok() ? std::nullopt : std::optional<QString>(s.error().message);
    };
    const QVariantMap dettagli{{QStringLiteral("prodotto"), prodotto}};
    QCoro::Task<core::Status> registrato =
        DiarioAzioni::registra<core::Status>(azione, std::move(passo), dettagli, esito);
    co_return co_await std::move(registrato);
}

// The record travels twice: as a serialized path in the query, and as the object itself in the
// extra map. If it cannot be serialized the query stays empty and the route opens with the object
// alone.
void apriConDocumento(QWidget *context, const QString &rotta, const QString &nome,
                      const QVariant &record) {
    QMap<QString, QString> query;
    const std::optional<QString> percorso = serializeParam(record, ParamType::Document);
    if (percorso)
        query.insert(nome, *percorso);
    AppRouter::of(context)->pushNamed(rotta, query, QVariantMap{{nome, record}});
}

QWidget *divisoreMensa(QWidget *parent) {
    auto *linea = new QFrame(parent);
    linea->setFixedHeight(1);
    linea->setStyleSheet(QStringLiteral("background: #C8C8C8;"));
    return linea;
}

// motivo is shown to the user word for word after "Errore: ", so it should be readable text.
void mostraErroreMensa(QWidget *context, const QString &motivo) {
    ui::MessageStyle stile;
    stile.background = TesselFlowTheme::of(context)->redErrorV2();
    ui::showMessage(context, QStringLiteral("Errore: ") + motivo, stile);
}

} // namespace orv
