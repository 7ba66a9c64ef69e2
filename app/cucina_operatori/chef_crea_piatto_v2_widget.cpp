/*
 * Shows the form for a new dish and writes it to the database, for one day or, when a dish to
 * duplicate is given, for several. The constructor builds and prefills the fields and only then
 * connects validation. A press runs salva, which validates, freezes the form's values in a
 * function of the day, and then writes one document or hands over to duplica, which checks each
 * day before a single batch. dopoSalvataggio follows a successful save alone. Each step after a
 * wait first checks through a QPointer that the page still exists.
 */
#include "cucina_operatori/chef_crea_piatto_v2_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/mensa/elenco_allergeni.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/campi_piatto.h"
#include "cucina_operatori/chef_crea_piatto_v2/campi_prodotto.h"
#include "cucina_operatori/chef_crea_piatto_v2/duplicazione_piatto.h"
#include "cucina_operatori/chef_crea_piatto_v2/valori_duplicazione.h"
#include "platform/core/clock.h"
#include "platform/core/text_direction.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions_mensa.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kAnimazione = QStringLiteral("buttonOnActionTriggerAnimation");

// Chosen days are held as midnight in Rome, so the same calendar day gives the same QDateTime in
// the sets and in the date fields derived from it.
QDateTime mezzanotte(const QDate &giorno) {
    return romeDateTime(giorno, QTime(0, 0));
}

} // namespace

ChefCreaPiattoV2Widget::ChefCreaPiattoV2Widget(std::optional<App2MenuRecord> piattoDaDuplicare,
                                               QWidget *parent)
    : QWidget(parent)
    , m_piattoDaDuplicare(std::move(piattoDaDuplicare)) {
    setObjectName(QStringLiteral("chef_crea_piatto_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);

    const std::optional<ValoriDuplicazione> valori = valoriDuplicazione(m_piattoDaDuplicare);
    const QDate oggi = core::romeDate(core::clock().now());
    // Creation starts on today, so a save without touching the calendar writes today's dish.
    m_intervallo = {mezzanotte(oggi), endOfDay(mezzanotte(oggi))};

    m_categoria = new FormFieldController<QStringList>(std::nullopt, this);
    m_dieta = new FormFieldController<QStringList>(std::nullopt, this);
    m_allergeni = new FormListFieldController<QString>(std::nullopt, this);
    if (valori) {
        if (valori->categoria)
            m_categoria->setValue(QStringList{*valori->categoria});
        if (valori->dieta)
            m_dieta->setValue(QStringList{*valori->dieta});
        m_allergeni->setValue(valori->allergeni);
        // The controller feeds the drop-down, while this copy is what gets written. It stays none
        // in creation until the user changes the choice, and allergieLista is then null; a copied
        // dish without allergens starts with an empty list instead.
        m_listaAllergeni = valori->allergeni;
    }

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    auto *modulo = new QWidget(scorri);
    auto *f = new QVBoxLayout(modulo);
    f->setContentsMargins(16, 12, 16, 16);
    f->setSpacing(8);
    scorri->setWidget(modulo);
    col->addWidget(scorri, 1);

    auto *testa = new QHBoxLayout();
    if (duplicazione())
        testa->addWidget(new BackWidget(modulo));
    QLabel *titolo = testoConStile(duplicazione() ? QStringLiteral("Duplica Piatto")
                                                  : QStringLiteral("Crea Piatto"),
                                   tema->titleLarge().override({.fontWeight = 700}), modulo);
    testa->addWidget(titolo, 1);
    f->addLayout(testa);

    auto *categorie = chipCucina(categoriePiatto(), m_categoria, modulo);
    categorie->setObjectName(QStringLiteral("chip_categoria"));
    f->addWidget(categorie);

    CampoPiatto nome = campoTesto(QStringLiteral("Nome Piatto"), QStringLiteral("Nome..."),
                                  QStringLiteral("nome"), modulo, true);
    m_nome = nome.linea;
    m_erroreNome = nome.errore;
    // Set before the prefill, so a copied name longer than 32 characters arrives already cut to
    // what the field can hold.
    m_nome->setMaxLength(32);
    if (valori)
        m_nome->setText(valori->nome);
    f->addWidget(nome.box);

    CampoPiatto descrizione = campoDescrizione(modulo);
    m_descrizione = descrizione.area;
    m_erroreDescrizione = descrizione.errore;
    if (valori)
        m_descrizione->setPlainText(valori->descrizione);
    f->addWidget(descrizione.box);

    // The callbacks below may outlive the page, so they hold this guarded pointer and not `this`.
    QPointer<ChefCreaPiattoV2Widget> self(this);
    DropDownStyle stileAllergeni;
    stileAllergeni.hintText = QStringLiteral("Seleziona eventuale allergene...");
    stileAllergeni.textStyle = tema->bodyMedium();
    stileAllergeni.height = 48;
    stileAllergeni.borderWidth = 1;
    stileAllergeni.borderColor = tema->grayBorderV2();
    auto *allergeni = TesselFlowDropDown<QString>::multi(
        m_allergeni, elencoAllergeni(), std::nullopt,
        [self](const std::optional<QList<QString>> &lista) {
            // A cleared choice becomes an empty list, not none.
            if (self)
                self->m_listaAllergeni = lista.value_or(QList<QString>());
        },
        stileAllergeni, modulo);
    allergeni->setObjectName(QStringLiteral("scelta_allergeni"));
    f->addWidget(allergeni);

    CampoPiatto prezzo =
        campoTesto(QString(), QStringLiteral("0,00€"), QStringLiteral("prezzo"), modulo);
    m_prezzo = prezzo.linea;
    m_errorePrezzo = prezzo.errore;
    if (valori)
        m_prezzo->setText(valori->prezzo);
    f->addWidget(prezzo.box);

    auto *diete = chipCucina(dietePiatto(), m_dieta, modulo);
    diete->setObjectName(QStringLiteral("chip_dieta"));
    f->addWidget(diete);
    // The button does not exist yet at this point; the aggiornaBottone call at the end of the
    // constructor sets its first state, also for a diet prefilled above.
    connect(m_dieta, &FormFieldNotifier::valueChanged, this, [this] { aggiornaBottone(); });

    // A layout of its own keeps the calendar's place in the form, so a rebuilt calendar lands in
    // the same spot.
    m_postoCalendario = new QVBoxLayout();
    f->addLayout(m_postoCalendario);
    costruisciCalendario();

    m_postoBottone = new QWidget(modulo);
    auto *lb = new QVBoxLayout(m_postoBottone);
    lb->setContentsMargins(0, 8, 0, 0);
    FFButtonOptions o;
    o.textStyle = tema->titleMedium().override({.color = QColor(Qt::white)});
    o.color = tema->tealPrimaryV2();
    o.height = 50;
    o.width = kInfiniteWidth;
    o.borderRadius = CornerRadii::all(12);
    m_bottone = new FFButtonWidget(
        QStringLiteral("Crea Prodotto"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        o, {}, m_postoBottone);
    m_bottone->setObjectName(QStringLiteral("bottone_crea"));
    ui::setMainButton(modulo, m_bottone);
    m_animazioni.animationsMap[kAnimazione] =
        AnimationInfo{AnimationTrigger::onActionTrigger,
                      [] {
                          return std::vector<ui::Effect>{ui::Effect::scale(
                              450, 600, QPointF(1, 0), QPointF(1, 1), QEasingCurve::InOutQuad)};
                      },
                      false,
                      {},
                      std::nullopt};
    m_animazioni.setup(this);
    lb->addWidget(m_animazioni.wrap(kAnimazione, m_bottone));
    f->addWidget(m_postoBottone);
    f->addStretch();

    col->addWidget(barraCucina(this));

    // Connected after the prefill, which would otherwise run valida on a half-built form.
    connect(m_nome, &QLineEdit::textChanged, this, [this] { valida(); });
    connect(m_descrizione, &QPlainTextEdit::textChanged, this, [this] { valida(); });
    connect(m_prezzo, &QLineEdit::textChanged, this, [this] {
        // Cleared before valida runs, or valida would leave the old message from salva under a
        // price that has since changed.
        m_errorePrezzo->setProperty("invalido", false);
        valida();
    });
    // Errors show from the first change on.
    m_erroreNome->hide();
    m_erroreDescrizione->hide();
    m_errorePrezzo->hide();
    aggiornaBottone();
}

// Called once by the constructor and again after each successful duplication. The old calendar is
// hidden and taken out of the layout at once, because deleteLater removes it only when control is
// back in the event loop.
void ChefCreaPiattoV2Widget::costruisciCalendario() {
    if (m_calendario) {
        m_calendario->hide();
        m_postoCalendario->removeWidget(m_calendario);
        m_calendario->deleteLater();
    }
    TesselFlowCalendar::Settings s = calendarioCucina(this);
    s.weekStartsMonday = true;
    QPointer<ChefCreaPiattoV2Widget> self(this);
    if (duplicazione()) {
        s.multiDay = true;
        // The callback brings the whole selection, so the set is rebuilt rather than adjusted, and
        // a deselected day drops out.
        s.onMultiDayChanged = [self](const QSet<QDate> &giorni) {
            if (!self)
                return;
            self->m_giorni.clear();
            for (const QDate &g : giorni)
                self->m_giorni.insert(mezzanotte(g));
        };
    } else {
        s.onChange = [self](const DateTimeRange &r) {
            // A range without a valid start is ignored and the previous day stays, because salva
            // builds the dish from the start alone.
            if (self && r.start.isValid())
                self->m_intervallo = r;
        };
    }
    m_calendario = new TesselFlowCalendar(s, this);
    m_calendario->setObjectName(duplicazione()
                                    ? QStringLiteral("calendarioDuplica%1").arg(m_generazione)
                                    : QStringLiteral("calendario"));
    m_postoCalendario->addWidget(m_calendario);
}

std::optional<QString> ChefCreaPiattoV2Widget::categoria() const {
    const auto &v = m_categoria->value();
    // No value and an empty list both mean that no chip is chosen.
    if (!v || v->isEmpty())
        return std::nullopt;
    return v->first();
}

std::optional<QString> ChefCreaPiattoV2Widget::dieta() const {
    const auto &v = m_dieta->value();
    if (!v || v->isEmpty())
        return std::nullopt;
    return v->first();
}

// The button appears only with a diet chosen, which makes the diet required without an error line;
// a dish without a category can still be saved. m_nonSalvato turns false at the first save and
// stays so, so the second label holds from then on.
void ChefCreaPiattoV2Widget::aggiornaBottone() {
    const std::optional<QString> d = dieta();
    m_postoBottone->setVisible(d && !d->isEmpty());
    m_bottone->setText(m_nonSalvato ? QStringLiteral("Crea Prodotto")
                                    : QStringLiteral("Prodotto Creato / Crea Nuovo"));
}

// All checks are computed before the result, so every missing field shows its error at once. The
// price is tested here only for being filled in; whether it can be read is decided in salva, at
// the press, so a half-typed price raises no complaint.
bool ChefCreaPiattoV2Widget::valida() {
    const bool nomeVuoto = m_nome->text().isEmpty();
    const bool nomeOk = !nomeVuoto && !core::hasDirectionalControls(m_nome->text());
    const bool descrizioneOk = !m_descrizione->toPlainText().isEmpty();
    const bool prezzoOk = !m_prezzo->text().isEmpty();
    mostraErrorePiatto(m_erroreNome, nomeOk      ? QString()
                                     : nomeVuoto ? QStringLiteral("Testo Obbligatorio")
                                                 : core::directionalControlsError());
    mostraErrorePiatto(m_erroreDescrizione,
                       descrizioneOk ? QString() : QStringLiteral("Testo Obbligatorio"));
    // While "invalido" is set, the line holds the reason salva found. A change to the name or the
    // description must not wipe it; only a change to the price does.
    if (!m_errorePrezzo->property("invalido").toBool())
        mostraErrorePiatto(m_errorePrezzo,
                           prezzoOk ? QString() : QStringLiteral("Prezzo Obbligatorio"));
    return nomeOk && descrizioneOk && prezzoOk;
}

ChefCreaPiattoV2Widget::CampiDelGiorno
ChefCreaPiattoV2Widget::campiAttuali(const QString &cucina) const {
    // The values are copied and `this` is not captured, so the function gives the same fields
    // after a wait, even if the user has edited the form or closed the page.
    return [nome = m_nome->text(), descrizione = m_descrizione->toPlainText(),
            prezzo = m_prezzo->text(), categoria = categoria(), dieta = dieta(),
            allergeni = m_listaAllergeni, cucina](const QDateTime &giorno) {
        return campiProdotto(giorno, nome, descrizione, prezzo, categoria, dieta, allergeni,
                             cucina);
    };
}

QCoro::Task<void> ChefCreaPiattoV2Widget::salva() {
    QPointer<ChefCreaPiattoV2Widget> self(this);
    if (!valida())
        co_return;
    const QString cucina = cucinaUtenteCorrente();
    // The kitchen goes into each written dish and into the duplicate check, so nothing starts
    // while the map is loading or the kitchen is unknown.
    if (!CucineAziende::instance().mappaCaricata() || cucina.isEmpty()) {
        ui::showMessage(
            this, QStringLiteral("Un attimo: sto ancora caricando i dati della cucina. Riprova."));
        co_return;
    }
    // A price that cannot be written writes nothing, in both modes.
    if (const std::optional<QString> errore = errorePrezzo(m_prezzo->text())) {
        m_errorePrezzo->setProperty("invalido", true);
        mostraErrorePiatto(m_errorePrezzo, *errore);
        co_return;
    }
    // Taken before the first wait; from here on the form is not read again for the dish's fields.
    const CampiDelGiorno campi = campiAttuali(cucina);
    if (duplicazione()) {
        QCoro::Task<bool> lavoro = duplica(cucina, m_nome->text(), campi);
        const bool fatto = co_await std::move(lavoro);
        // False covers no day chosen, a refused question, a failed read or write and a closed
        // page. duplica has already told the user where needed, and the form keeps its content for
        // another try.
        if (!self || !fatto)
            co_return;
    } else {
        const std::optional<db::Map> dati = campi(m_intervallo.start);
        if (!dati)
            co_return;
        // The id is new at each save, so set adds a document and replaces none.
        const db::DocumentReference nuovo = App2MenuRecord::collection().doc(db::Database::newId());
        const core::Status scritto = co_await firestore().set(nuovo, *dati);
        if (!self)
            co_return;
        if (!scritto.ok()) {
            qWarning().noquote() << "Creazione piatto non riuscita:" << scritto.error().message;
            ui::showMessage(this, QStringLiteral("Creazione non riuscita, riprova"));
            co_return;
        }
    }
    dopoSalvataggio();
}

// The parameters are taken by value because the coroutine's frame must own them across its waits.
// The steps are: query each day, split the days, ask about the taken ones, write the rest in one
// batch. Nothing is written before the commit, so each earlier return leaves the database as it
// was.
QCoro::Task<bool> ChefCreaPiattoV2Widget::duplica(QString cucina, QString nome,
                                                  CampiDelGiorno campi) {
    QPointer<ChefCreaPiattoV2Widget> self(this);
    if (m_giorni.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Seleziona almeno un giorno"));
        co_return false;
    }
    // A copy, because the user can change the selection in the calendar while the queries run.
    const QSet<QDateTime> giorni = m_giorni;
    QSet<QDateTime> esistenti;
    QList<QDateTime> ordinati(giorni.cbegin(), giorni.cend());
    std::sort(ordinati.begin(), ordinati.end());
    for (const QDateTime &g : ordinati) {
        // The same conversion campiProdotto uses for the field, so the equality below can match
        // dishes written by this form.
        const QDateTime menu = dataMenu(g);
        QueryOptions opzioni;
        opzioni.queryBuilder = [nome, cucina, menu](db::Query q) {
            return q.where(QStringLiteral("name"), db::Op::Equal, nome)
                .where(QStringLiteral("cucina"), db::Op::Equal, cucina)
                .where(QStringLiteral("dataMenu"), db::Op::Equal, menu);
        };
        opzioni.singleRecord = true;
        const core::Result<QList<App2MenuRecord>> trovati =
            co_await queryApp2MenuRecordOnce(opzioni);
        if (!self)
            co_return false;
        // A day that cannot be checked is not taken as free: nothing is written.
        if (!trovati.ok()) {
            qWarning().noquote() << QStringLiteral("Creazione piatti non riuscita: ") +
                                        trovati.error().message;
            ui::showMessage(this, QStringLiteral("Creazione non riuscita, riprova"));
            co_return false;
        }
        if (!trovati.value().isEmpty())
            esistenti.insert(g);
    }
    const auto [daCreare, giaPresenti] = partizionaGiorniDuplicazione(
        giorni, [&esistenti](const QDateTime &g) { return esistenti.contains(g); });
    // With nothing left to create there is no choice to offer, so a notice takes the place of the
    // question.
    if (daCreare.isEmpty()) {
        const QString titolo = avvisoGiaInTuttiIGiorni(nome);
        const QString vuoto;
        const QString ok = QStringLiteral("OK");
        co_await ui::showAlert(this, titolo, vuoto, ok);
        co_return false;
    }
    if (!giaPresenti.isEmpty()) {
        // With five days chosen and two already taken, the question lists those two and offers to
        // create the other three.
        const QString domanda = domandaGiorniSaltati(nome, giaPresenti, int(daCreare.size()));
        const QString vuoto;
        const QString crea = QStringLiteral("Crea");
        const QString annulla = QStringLiteral("Annulla");
        const bool si = co_await ui::showConfirm(this, domanda, vuoto, crea, annulla);
        if (!self || !si)
            co_return false;
    }
    // One batch for all days, so a failure does not leave the dish on some of them.
    db::WriteBatch batch = firestore().batch();
    for (const QDateTime &g : daCreare) {
        // The price was read at the press; a day it does not fit writes nothing.
        const std::optional<db::Map> dati = campi(g);
        if (!dati)
            co_return false;
        batch.set(App2MenuRecord::collection().doc(db::Database::newId()), *dati);
    }
    const core::Status scritto = co_await batch.commit();
    // The failure is logged even if the page was closed during the commit; only the message needs
    // the page.
    if (!scritto.ok()) {
        qWarning().noquote() << QStringLiteral("Creazione piatti non riuscita: ") +
                                    scritto.error().message;
        if (self)
            ui::showMessage(this, QStringLiteral("Creazione non riuscita, riprova"));
        co_return false;
    }
    if (!self)
        co_return false;
    // Emptied so that another press needs a new choice of days. The generation rises before the
    // rebuild, which puts it in the calendar's name: "calendarioDuplica0" is followed by
    // "calendarioDuplica1".
    m_giorni.clear();
    ++m_generazione;
    costruisciCalendario();
    co_return true;
}

// Name, description, price and allergens stay for the next dish; category and diet are cleared,
// and without a diet the button hides until one is chosen.
void ChefCreaPiattoV2Widget::dopoSalvataggio() {
    QPointer<ChefCreaPiattoV2Widget> self(this);
    // The zero timer lets the animation start in the next turn of the event loop, after the
    // changes below; with `this` as context it is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_animazioni.trigger(kAnimazione);
    });
    // Set before the diet is cleared, since that change already runs aggiornaBottone, which reads
    // this flag for the label.
    m_nonSalvato = false;
    m_categoria->setValue(std::nullopt);
    m_dieta->setValue(std::nullopt);
    aggiornaBottone();
}

} // namespace orv
