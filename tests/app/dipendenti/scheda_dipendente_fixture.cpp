/*
 * Implements the fixture's helpers for reading and operating widgets by name. They hide which kind
 * of widget bears a name, and they wait for parts that appear late, so the tests can stay a plain
 * list of steps.
 */
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

#include "components/navigazione/righe_etichetta.h"

namespace orv::test {

QString SchedaDipendenteTest::testo(const QString &nome) {
    QWidget *w = trova(nome);
    if (auto *r = qobject_cast<RowInfoLabelWidget *>(w))
        return r->valoreMostrato();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    // A container has no text of its own, so the first row inside it answers, and only without a
    // row the first label.
    if (w) {
        if (auto *r = w->findChild<RowInfoLabelWidget *>())
            return r->valoreMostrato();
        if (auto *l = w->findChild<QLabel *>())
            return l->text();
    }
    return {};
}

void SchedaDipendenteTest::modifica(const QString &nome) {
    QWidget *icona = nullptr;
    attendi([&] {
        QWidget *w = trova(nome);
        if (auto *r = qobject_cast<RowInfoLabelWidget *>(w))
            icona = r->iconaModifica();
        else if (auto *b = qobject_cast<BoxRiferimentoWidget *>(w))
            icona = b->iconaModifica();
        return icona && icona->isVisible();
    });
    ASSERT_TRUE(icona) << nome.toStdString();
    QTest::mouseClick(icona, Qt::LeftButton, {}, icona->rect().center());
}

void SchedaDipendenteTest::scegliVoce(const QString &nome, int indice) {
    clicca(nome);
    const QString voce = QStringLiteral("dropdown_option_%1").arg(indice);
    ASSERT_TRUE(attendi([&] { return trova(voce) != nullptr; }));
    clicca(voce);
}

QStringList SchedaDipendenteTest::pile() const {
    QStringList out;
    for (RoutePage *p : m_app->router()->pages()) {
        const quint64 chiave = p->routerState().pageKey;
        // The widget may be gone while its page stays on the stack, so its class is remembered by
        // page key. An unknown page adds an empty string, which keeps the positions right.
        if (p->page())
            m_classiViste.insert(chiave, QString::fromLatin1(p->page()->metaObject()->className()));
        out << (p->resting() || p->page() ? m_classiViste.value(chiave) : QString());
    }
    return out;
}

} // namespace orv::test
