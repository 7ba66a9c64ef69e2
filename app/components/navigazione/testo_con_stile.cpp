#include "components/navigazione/testo_con_stile.h"

#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/text_style.h"

#include <QLabel>
#include <QPalette>

namespace orv {

QLabel *testoConStile(const QString &testo, const TextStyle &stile, QWidget *parent) {
    // Texts come from data: drawn as the characters they hold, never as markup.
    auto *l = new QLabel(parent);
    ui::setPlainText(l, testo);
    l->setFont(stile.toFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
    l->setPalette(pal);
    return l;
}

} // namespace orv
