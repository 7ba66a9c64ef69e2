/*
 * Shows the signed-in user's eating habits, allergies and intolerances as three rows, each opening
 * a bottom sheet to edit one of them. A row creates its sheet when pressed, the sheet fills itself
 * from the current user record, and its confirm action writes back and closes it. Two sheets share
 * a free-text base that saves the user record first and the HR-side copy afterwards; the allergy
 * sheet offers a multiple choice and writes both in one batch. Callbacks and coroutines hold
 * guarded pointers, because a page or sheet may be destroyed while a write or an open sheet is
 * awaited.
 */
#include "cucina_utenti/utente_abitudini_alimentari_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/mensa/elenco_allergeni.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/specchio_dieta.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv {

namespace {

// Keeps a label's text to at most two lines at its width, the second cut
// with an ellipsis; the whole text stays in its "testoCompleto" property.
class DueRighe : public QObject {
public:
    // The label is the parent and so deletes this filter with itself. Its full text is captured
    // here once, so the text must be set before the filter is created.
    explicit DueRighe(QLabel *etichetta)
        : QObject(etichetta)
        , m_etichetta(etichetta)
        , m_completo(etichetta->text()) {
        etichetta->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == QEvent::Resize) {
            // Each resize cuts again from the full text, not from what is shown, so a label that
            // grows wider gets its words back.
            const QString tagliato = taglia(m_etichetta->contentsRect().width());
            // Setting the text only when it differs avoids needless layout passes, which could
            // bring further resizes.
            if (tagliato != m_etichetta->text())
                m_etichetta->setText(tagliato);
        }
        // The event is only observed; returning false lets the label handle it as usual.
        return false;
    }

private:
    QString taglia(int larghezza) const {
        // Before the label has a real width there is nothing to measure against, so the text stays
        // whole.
        if (larghezza <= 0)
            return m_completo;
        QTextLayout impaginato(m_completo, m_etichetta->font());
        QTextOption opzioni;
        // Breaks between words where possible and inside a word that is wider than the line.
        opzioni.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        impaginato.setTextOption(opzioni);
        impaginato.beginLayout();
        QList<QTextLine> righe;
        // Lays out the whole text only to learn where each line starts; createLine returns an
        // invalid line once the text is used up.
        for (QTextLine r = impaginato.createLine(); r.isValid(); r = impaginato.createLine()) {
            r.setLineWidth(larghezza);
            righe << r;
        }
        impaginato.endLayout();
        if (righe.size() <= 2)
            return m_completo;
        // The first line is kept without its trailing spaces and closed with an explicit line
        // break. Everything from the start of the second line onwards is then elided to a single
        // line, so a text of four lines shows line one, and lines two to four cut to the available
        // width.
        QString prima = m_completo.mid(righe[0].textStart(), righe[0].textLength());
        while (!prima.isEmpty() && prima.back().isSpace())
            prima.chop(1);
        const QString resto = m_completo.mid(righe[1].textStart());
        return prima + QLatin1Char('\n') +
               m_etichetta->fontMetrics().elidedText(resto, Qt::ElideRight, larghezza);
    }

    QLabel *m_etichetta;
    QString m_completo;
};

// The frame of the three sheets: a white panel 240 high with the round close
// button at the top right, the content and "Conferma" below.
QVBoxLayout *cornicheFoglio(QWidget *foglio, AsyncAction conferma) {
    const auto tema = TesselFlowTheme::of(foglio);
    foglio->setFixedHeight(240);
    auto *col = new QVBoxLayout(foglio);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(8);
    auto *testa = new QHBoxLayout();
    testa->addStretch();
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{QStringLiteral("close"), 20, QColor(Qt::black)};
    s.buttonSize = 36;
    s.borderRadius = 18;
    s.fillColor = tema->grayBgV2();
    // The close action may still be called after the sheet is gone; the guarded pointer then makes
    // it do nothing.
    QPointer<QWidget> self(foglio);
    auto *chiudi = new TesselFlowIconButton(
        s,
        [self]() -> QCoro::Task<void> {
            if (self)
                ui::closeOverlay(self);
            co_return;
        },
        foglio);
    chiudi->setObjectName(QStringLiteral("dieta_chiudi"));
    testa->addWidget(chiudi);
    col->addLayout(testa);
    // This inner layout takes all the height left between the close button and "Conferma". It is
    // returned empty for the calling sheet to fill.
    auto *corpo = new QVBoxLayout();
    col->addLayout(corpo, 1);
    FFButtonWidget *b = bottoneMensa(QStringLiteral("Conferma"), std::move(conferma), true, foglio);
    b->setObjectName(QStringLiteral("dieta_conferma"));
    ui::setMainButton(foglio, b);
    col->addWidget(b);
    return corpo;
}

QWidget *riga(QWidget *parent, const QString &titolo, const QString &valore, const char *nome,
              AsyncAction azione) {
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    FFButtonWidget *b = bottoneMensa(titolo, std::move(azione), true, w);
    b->setObjectName(QStringLiteral("bottone_") + QString::fromLatin1(nome));
    col->addWidget(b);
    QLabel *testo = etichettaMensa(valoreRigaDieta(valore), w);
    testo->setObjectName(QStringLiteral("valore_") + QString::fromLatin1(nome));
    // The value may be text the user typed, so it is shown literally and never interpreted as rich
    // text.
    testo->setTextFormat(Qt::PlainText);
    testo->setWordWrap(true);
    testo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Holds the uncut value, since DueRighe may replace the label's visible text with a shortened
    // one.
    testo->setProperty("testoCompleto", valoreRigaDieta(valore));
    // Created after the label has its text, which the filter copies at once. The label owns it, so
    // no pointer is kept.
    new DueRighe(testo);
    col->addWidget(testo);
    return w;
}

} // namespace

void UtenteAbitudiniAlimentariV2Model::initState(QWidget *) {
    headerGenericoModel = std::make_unique<HeaderGenericoModel>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void UtenteAbitudiniAlimentariV2Model::dispose() {
    headerGenericoModel.reset();
    menuBottomModel.reset();
}

UtenteAbitudiniAlimentariV2Widget::UtenteAbitudiniAlimentariV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("UtenteAbitudiniAlimentariV2Widget"));
    m_model = createModel<UtenteAbitudiniAlimentariV2Model>(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(16);
    col->addWidget(new HeaderGenericoWidget(
        QStringLiteral("Abitudini Alimentari"),
        iconaWidget(FFIcon{QStringLiteral("eating_habits"), 32, QColor(Qt::black)}, this),
        std::nullopt, std::nullopt, false, nullptr, this));
    QPointer<UtenteAbitudiniAlimentariV2Widget> self(this);
    // The builder has to return a widget in every case, so it gives an empty one if the page no
    // longer exists.
    col->addWidget(new AuthUserStreamWidget(
        [self](QWidget *ctx) -> QWidget * { return self ? self->righe(ctx) : new QWidget(ctx); },
        this));
    col->addStretch();
    const MenuBottomParametri p = parametriBarraIndietro(this);
    col->addWidget(new MenuBottomWidget(p, this));
}

QWidget *UtenteAbitudiniAlimentariV2Widget::righe(QWidget *context) {
    // Without a user record all three values are empty, and the rows show the "Non indicato" text
    // of valoreRigaDieta.
    const std::optional<UsersRecord> r = currentUserRecord();
    auto *w = new QWidget(context);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QPointer<UtenteAbitudiniAlimentariV2Widget> self(this);
    // Takes a function that makes the sheet, not a finished sheet, so every press builds a new one
    // that reads the user record at that moment. The page is checked first, so no sheet is created
    // without a page to show it.
    const auto apri = [self](auto crea) -> AsyncAction {
        return [self, crea]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QWidget *foglio = crea();
            co_await self->apri(foglio);
        };
    };
    col->addWidget(riga(w, QStringLiteral("Abitudini Alimentari"),
                        r ? r->abitudiniAlimentari() : QString(), "abitudini",
                        apri([] { return new BSAbitudiniV2Widget(); })));
    col->addWidget(riga(w, QStringLiteral("Allergie"),
                        r ? r->listaAllergie().join(QStringLiteral(", ")) : QString(), "allergie",
                        apri([] { return new BSAllergieV2Widget(); })));
    col->addWidget(riga(w, QStringLiteral("Intolleranze"), r ? r->intolleranze() : QString(),
                        "intolleranze", apri([] { return new BSIntollleranzeV2Widget(); })));
    return w;
}

QCoro::Task<void> UtenteAbitudiniAlimentariV2Widget::apri(QWidget *foglio) {
    QPointer<UtenteAbitudiniAlimentariV2Widget> self(this);
    ui::OverlayOptions o{ui::OverlayPlacement::bottomSheet};
    o.dismissible = true;
    QCoro::Task<QVariant> sheet = ui::showBottomSheet(this, foglio, o);
    // Resumes when the sheet has closed, however that happened. The result is ignored, because the
    // sheets do their own saving, and the page may have been destroyed in the meantime.
    co_await std::move(sheet);
    if (self)
        self->update();
}

FoglioTestoDieta::FoglioTestoDieta(QString chiave, const QString &suggerimento, QWidget *parent)
    : QWidget(parent)
    , m_chiave(std::move(chiave)) {
    // The confirm action is handed to the frame before the text field exists; it reads the field
    // only when pressed, by which time the constructor has finished.
    QPointer<FoglioTestoDieta> self(this);
    QVBoxLayout *corpo = cornicheFoglio(this, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->conferma();
    });
    m_campo = new QPlainTextEdit(this);
    m_campo->setObjectName(QStringLiteral("dieta_campo"));
    m_campo->setPlaceholderText(suggerimento);
    // The field holding the keyboard shows it with a teal border.
    const auto tema = TesselFlowTheme::of(this);
    m_campo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1;"
                       " border-radius: 8px; padding: 4px 8px; }"
                       "QPlainTextEdit:focus { border: 2px solid %2; }")
            .arg(tema->grayBorderV2().name(), tema->tealPrimaryV2().name()));
    // Room for four lines of text plus 20 pixels for border and padding: a line spacing of 18
    // gives a height of 92.
    m_campo->setFixedHeight(m_campo->fontMetrics().lineSpacing() * 4 + 20);
    const std::optional<UsersRecord> r = currentUserRecord();
    // The field is looked up by the same key that conferma writes, which lets one class serve
    // different text fields. A missing value leaves the box empty, with the hint showing.
    if (r)
        m_campo->setPlainText(r->snapshotData().value(m_chiave).toString());
    corpo->addWidget(m_campo);
}

QCoro::Task<void> FoglioTestoDieta::conferma() {
    QPointer<FoglioTestoDieta> self(this);
    const std::optional<db::DocumentReference> io = currentUserReference();
    // With nobody signed in, or no record loaded, there is nothing to write to and the sheet just
    // closes.
    if (!currentUserRecord() || !io) {
        ui::closeOverlay(this);
        co_return;
    }
    // The text is saved exactly as typed. Clearing the box stores an empty string, which the row
    // then shows as "Non indicato".
    const QString testo = m_campo->toPlainText();
    // Kept in its unconverted form because it is used twice: converted here for the user record,
    // and passed as it is to allineaSpecchioDieta, which does its own conversion.
    const QVariantMap campi{{m_chiave, testo}};
    const db::Map dati = mapToFirestore(campi);
    QCoro::Task<core::Status> scrittura = firestore().update(*io, dati);
    const core::Status esito = co_await std::move(scrittura);
    // The sheet can be closed while the write is under way, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    // On failure the sheet stays open with the typed text, so the user can try again, and the copy
    // is left alone.
    if (!esito.ok()) {
        mostraErroreMensa(this, esito.error().message);
        co_return;
    }
    // Runs only once the user's own record is saved. A failure here is just logged, so the sheet
    // closes all the same.
    QCoro::Task<void> specchio = allineaSpecchioDieta(campi);
    co_await std::move(specchio);
    if (self)
        ui::closeOverlay(this);
}

BSAbitudiniV2Widget::BSAbitudiniV2Widget(QWidget *parent)
    : FoglioTestoDieta(QStringLiteral("abitudiniAlimentari"),
                       QStringLiteral("Scrivi le tue  abitudini alimentari, ad esempio "
                                      "vegetariano, vegano, onnivoro"),
                       parent) {
    setObjectName(QStringLiteral("BSAbitudiniV2Widget"));
}

BSIntollleranzeV2Widget::BSIntollleranzeV2Widget(QWidget *parent)
    : FoglioTestoDieta(QStringLiteral("intolleranze"),
                       QStringLiteral("Scrivi le tue intolleranze, oppure scrivi Nessuna"),
                       parent) {
    setObjectName(QStringLiteral("BSIntollleranzeV2Widget"));
}

BSAllergieV2Widget::BSAllergieV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BSAllergieV2Widget"));
    const std::optional<UsersRecord> r = currentUserRecord();
    // This list is what conferma writes. It starts from the stored allergies, so confirming
    // without a change saves the same list again.
    m_selezione = r ? r->listaAllergie() : QStringList();
    m_controller = std::make_unique<FormListFieldController<QString>>(QList<QString>(m_selezione));
    QPointer<BSAllergieV2Widget> self(this);
    QVBoxLayout *corpo = cornicheFoglio(this, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->conferma();
    });
    // The copy decides only where the allergies are also written: the
    // controls are there with or without one.
    const std::optional<QueryBuilder> filtro = filtroCopiaDieta();
    // Without a number to search by, a stream with one empty list stands in for the query, so the
    // section still gets an answer and shows the controls.
    core::Stream<QList<InfoUtentiRecord>> copia =
        filtro ? queryInfoUtentiRecord({.queryBuilder = *filtro, .singleRecord = true})
               : core::Stream<QList<InfoUtentiRecord>>::just({});
    corpo->addWidget(new SezioneLive<QList<InfoUtentiRecord>>(
        copia,
        [self](const QList<InfoUtentiRecord> &l, QWidget *parent) -> QWidget * {
            if (!self)
                return new QWidget(parent);
            // Refreshed with every delivery, so conferma uses the copy as last seen, or none if
            // the list came back empty.
            self->m_copia = l.isEmpty()
                                ? std::nullopt
                                : std::optional<db::DocumentReference>(l.first().reference());
            // The drop-down may be rebuilt by a later delivery, but its controller belongs to the
            // sheet and not to the drop-down.
            return self->controlli(parent);
        },
        this));
}

QWidget *BSAllergieV2Widget::controlli(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Seleziona...");
    stile.textStyle = tema->bodyMedium();
    stile.borderWidth = 1;
    stile.borderColor = tema->grayBottoni();
    stile.height = 48;
    QPointer<BSAllergieV2Widget> self(this);
    // The drop-down gets only a plain pointer to the controller, which the sheet keeps alive. The
    // callback copies each change into m_selezione, and an absent list counts as no allergies.
    auto *d = TesselFlowDropDown<QString>::multi(
        m_controller.get(), elencoAllergeni(), std::nullopt,
        [self](const std::optional<QList<QString>> &lista) {
            if (self)
                self->m_selezione = lista.value_or(QList<QString>());
        },
        stile, parent);
    d->setObjectName(QStringLiteral("dieta_allergie"));
    return d;
}

QCoro::Task<void> BSAllergieV2Widget::conferma() {
    QPointer<BSAllergieV2Widget> self(this);
    const std::optional<db::DocumentReference> io = currentUserReference();
    if (!io) {
        ui::closeOverlay(this);
        co_return;
    }
    // The kitchen reads the allergies from the copy: both change together.
    const db::Map dati =
        mapToFirestore(QVariantMap{{QStringLiteral("listaAllergie"), m_selezione}});
    // Unlike the text sheets, which save the copy in a second step, a failure on either document
    // here leaves both unchanged and is shown to the user.
    db::WriteBatch batch = firestore().batch();
    batch.update(*io, dati);
    // Without a copy the batch holds just the user's own record, and the choice is still saved.
    if (m_copia)
        batch.update(*m_copia, dati);
    QCoro::Task<core::Status> scrittura = batch.commit();
    const core::Status esito = co_await std::move(scrittura);
    // As in the text sheets, the sheet may have gone during the commit; after an error it stays
    // open with the selection intact.
    if (!self)
        co_return;
    if (!esito.ok()) {
        mostraErroreMensa(this, esito.error().message);
        co_return;
    }
    ui::closeOverlay(this);
}

} // namespace orv
