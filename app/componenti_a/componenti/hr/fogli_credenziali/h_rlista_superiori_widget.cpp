/*
 * Shows the people who can become one employee's superior and passes the tapped one on to a
 * confirmation page. The constructor stacks a notice area and a long list, then subscribes to a
 * users query that depends on the role. Query answers, and a failure that comes before any answer,
 * go through mostra(), which leaves just one of the two places visible. The list asks riga() for a
 * widget when it needs a row, and a tap on that row runs scegli(), which pushes the page and
 * closes the sheet. An unset m_persone means no answer yet, which is different from an empty
 * answer.
 */
#include "componenti_a/componenti/hr/fogli_credenziali/h_rlista_superiori_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/hr/avviso_lista_vuota/avviso_lista_vuota.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace orv {

namespace {

// A round badge 24 wide with a thin black outline.
class Distintivo : public QWidget {
public:
    Distintivo(const QString &testo, QColor riempimento, QWidget *parent)
        : QWidget(parent)
        , m_testo(testo)
        , m_riempimento(riempimento) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(m_riempimento);
        // The half-pixel inset keeps the outline inside the widget: with a side of 24 the ellipse
        // runs from 0.5 to 23.5, so a pen 1 wide is not clipped at the edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, m_testo);
    }

private:
    QString m_testo;
    QColor m_riempimento;
};

// A white rounded row that is a tap target as a whole.
class RigaPersona : public AreaCliccabile {
public:
    using AreaCliccabile::AreaCliccabile;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), CornerRadii::all(12)), Qt::white);
    }
};

} // namespace

HRlistaSuperioriWidget::HRlistaSuperioriWidget(RuoloSuperiore ruolo, InfoUtentiRecord ricevoUtente,
                                               QWidget *parent)
    : FoglioHR(ruolo == RuoloSuperiore::quadro ? 780 : 800, parent)
    , m_ruolo(ruolo)
    , m_utente(std::move(ricevoUtente)) {
    setObjectName(m_ruolo == RuoloSuperiore::quadro ? QStringLiteral("lista_quadri")
                                                    : QStringLiteral("lista_capi_reparto"));
    riempimento = TesselFlowTheme::of(this)->grayBgV2();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 20, 16, 16);
    col->setSpacing(0);
    auto *avvisi = new QWidget(this);
    avvisi->setAutoFillBackground(false);
    m_area = new QVBoxLayout(avvisi);
    m_area->setContentsMargins(0, 0, 0, 0);
    m_area->setSpacing(6);
    col->addWidget(avvisi, 1);

    m_modello = new ui::KeyedListModel<UsersRecord>(this);
    m_vista = new ui::LongListView(this);
    m_vista->setObjectName(QStringLiteral("righe_superiori"));
    m_vista->setSpacing(6);
    // The estimate equals the fixed height that riga() gives its rows, 84 or 78 by role. Change
    // the two together, or the view's estimate no longer matches the real rows.
    m_vista->setEstimatedRowHeight(ruolo == RuoloSuperiore::quadro ? 84 : 78);
    m_vista->setFrameShape(QFrame::NoFrame);
    m_vista->setAutoFillBackground(false);
    m_vista->viewport()->setAutoFillBackground(false);
    m_vista->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    {
        QPointer<HRlistaSuperioriWidget> self(this);
        // The factory looks the record up by row number at the moment of building, so a row shows
        // what the model holds then. Once the sheet is gone it still returns a widget, only an
        // empty one.
        m_vista->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
            if (!self)
                return new QWidget(parent);
            return self->riga(self->m_modello->value(i.row()), parent);
        });
    }
    m_vista->setModel(m_modello);
    m_vista->hide();
    col->addWidget(m_vista, 1);

    const QString azienda = m_utente.azienda();
    const bool quadri = m_ruolo == RuoloSuperiore::quadro;
    QueryOptions opzioni;
    // Company and role are captured by value, so the builder does not depend on this widget being
    // alive.
    opzioni.queryBuilder = [azienda, quadri](db::Query q) {
        const db::FieldPath grado(QStringLiteral("grado"));
        q = q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
        // For a quadro the filter takes grade 3 and above, highest first, so grade 4 comes before
        // grade 3. For a capo reparto it takes grade 2 alone and asks for no order.
        if (quadri)
            return q.where(grado, db::Op::GreaterOrEqual, db::Value(3))
                .orderBy(grado, db::Direction::Descending);
        return q.where(grado, db::Op::Equal, db::Value(2));
    };
    QPointer<HRlistaSuperioriWidget> self(this);
    m_sottoscrizione = queryUsersRecord(opzioni).subscribe(
        [self](const QList<UsersRecord> &persone) {
            if (!self)
                return;
            self->m_persone = persone;
            self->mostra();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_persone)
                return; // the last answer stays
            self->m_letturaFallita = true;
            self->mostra();
        });
    // If an answer arrived during subscribe(), mostra() has already run; otherwise this call puts
    // up the waiting notice.
    if (!m_persone)
        mostra();
}

// Redraws the sheet from m_persone and m_letturaFallita, and can be called again after any change
// to them. There are four outcomes: the list, the read error, the wait, and the notice for an
// empty answer.
void HRlistaSuperioriWidget::mostra() {
    // takeAt() hands over the layout item but not its widget, so the two are deleted separately.
    // The widget is hidden at once because deleteLater() acts only when control returns to the
    // event loop. The stretch items have no widget.
    while (QLayoutItem *item = m_area->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *interno = m_area->parentWidget();
    const bool lista = m_persone && !m_persone->isEmpty();
    interno->setVisible(!lista);
    m_vista->setVisible(lista);
    if (lista) {
        // Rows keyed by the person's document: a live change remakes only the
        // rows whose record changed, and the view keeps its place.
        QStringList chiavi;
        QList<UsersRecord> valori;
        QSet<QString> viste;
        QSet<QString> cambiate;
        chiavi.reserve(m_persone->size());
        valori.reserve(m_persone->size());
        for (const UsersRecord &persona : *m_persone) {
            const QString id = persona.reference().id();
            // Keys must be unique in the model, so a repeated document keeps its first place only:
            // ids a, b, a give the keys a, b.
            if (viste.contains(id))
                continue;
            viste.insert(id);
            // The comparison needs the old rows, so it has to come before update(). If the model
            // holds a and b, and the answer brings an altered b and a new c, only b goes into
            // cambiate; c is simply a new key.
            const int prima = m_modello->rowOf(id);
            if (prima >= 0 && !(m_modello->value(prima) == persona))
                cambiate.insert(id);
            chiavi << id;
            valori << persona;
        }
        m_modello->update(chiavi, valori, cambiate);
        return;
    }
    // Without this the model would keep the former people when a later answer comes back empty.
    m_modello->update({}, {}, {});
    // The failure flag is never cleared, so it counts only while there is no answer. A list that
    // arrives after a failure therefore replaces the error.
    if (!m_persone && m_letturaFallita) {
        m_area->addWidget(new ErroreLettura(interno));
        m_area->addStretch(1);
        return;
    }
    if (!m_persone) {
        m_area->addWidget(new AttesaStandard(interno), 0, Qt::AlignCenter);
        m_area->addStretch(1);
        return;
    }
    // Reached only when an answer came and it was empty.
    const QString messaggio =
        m_ruolo == RuoloSuperiore::quadro
            ? QStringLiteral("Nessun Quadro in questa azienda.\nPer averne uno, assegna prima "
                             "il livello 3 o 4 a un utente dalle sue credenziali.")
            : QStringLiteral("Nessun Capo Reparto in questa azienda.\nPer averne uno, assegna "
                             "prima il livello 2 a un utente dalle sue credenziali.");
    auto *avviso = new AvvisoListaVuota(messaggio, interno);
    avviso->setObjectName(QStringLiteral("avviso_lista_vuota"));
    m_area->addWidget(avviso);
    m_area->addStretch(1);
}

// Builds one row: grade badge, letter badge and name, with the email below for a quadro.
QWidget *HRlistaSuperioriWidget::riga(const UsersRecord &persona, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<HRlistaSuperioriWidget> self(this);
    // The tap handler keeps its own copy of the record, so the person chosen is the one this row
    // was built from, even if m_persone has been replaced since.
    auto *r = new RigaPersona(
        [self, persona]() -> QCoro::Task<void> {
            if (self)
                self->scegli(persona);
            co_return;
        },
        parent);
    r->setObjectName(QStringLiteral("persona_") + persona.reference().id());
    const bool quadri = m_ruolo == RuoloSuperiore::quadro;
    r->setFixedHeight(quadri ? 84 : 78);
    auto *col = new QVBoxLayout(r);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);
    auto *prima = new QHBoxLayout;
    prima->setSpacing(6);
    const qint64 grado = persona.grado();
    // Grades 4, 3 and 2 get red, yellow and green; any other grade shows its number with no fill.
    const QColor colore = grado == 4   ? tema->rosso()
                          : grado == 3 ? tema->giallo()
                          : grado == 2 ? tema->verde()
                                       : QColor(Qt::transparent);
    prima->addWidget(new Distintivo(QString::number(grado), colore, r));
    const QString lettera = persona.lettera().isEmpty() ? QStringLiteral("n") : persona.lettera();
    prima->addWidget(new Distintivo(lettera, Qt::transparent, r));
    const QString nome = fullName(persona.name(), persona.surname());
    QLabel *etichetta = testoConStile(nome.isEmpty() ? QStringLiteral("nome cognome") : nome,
                                      tema->titleSmall(), r);
    etichetta->setObjectName(QStringLiteral("nome_persona"));
    prima->addWidget(etichetta, 1);
    // This stretch and the one at the end centre the content in the fixed height.
    col->addStretch(1);
    col->addLayout(prima);
    if (quadri)
        col->addWidget(testoConStile(persona.email(), tema->bodySmall(), r));
    col->addStretch(1);
    return r;
}

// Sends employee and chosen person to the confirmation page of the role. The parameter names
// change with the role: a quadro travels as ricevoQuadro and ricevoQuadroRef, a capo reparto as
// ricevoResponsabile and ricevoResponsabileRef.
void HRlistaSuperioriWidget::scegli(const UsersRecord &persona) {
    const bool quadri = m_ruolo == RuoloSuperiore::quadro;
    const QString chiaveRef =
        quadri ? QStringLiteral("ricevoQuadroRef") : QStringLiteral("ricevoResponsabileRef");
    const QString chiavePersona =
        quadri ? QStringLiteral("ricevoQuadro") : QStringLiteral("ricevoResponsabile");
    const QVariant utente = QVariant::fromValue(m_utente);
    const QVariant scelta = QVariant::fromValue(persona);
    const QMap<QString, QString> query = withoutNulls({
        {QStringLiteral("ricevoUtente"), serializeParam(utente, ParamType::Document)},
        {chiaveRef,
         serializeParam(QVariant::fromValue(persona.reference()), ParamType::DocumentReference)},
        {chiavePersona, serializeParam(scelta, ParamType::Document)},
    });
    // The same two records also travel as objects, under the same keys as their serialized forms
    // in the query.
    const QVariantMap extra{{QStringLiteral("ricevoUtente"), utente}, {chiavePersona, scelta}};
    if (AppRouter *router = AppRouter::of(this))
        router->pushNamed(quadri ? QStringLiteral("HRConfermaQuadroV2")
                                 : QStringLiteral("HRConfermaResponsabileV2"),
                          query, extra);
    // Closing comes last because the router is looked up from this widget. The sheet closes even
    // when no router is found.
    ui::closeOverlay(this);
}

} // namespace orv
