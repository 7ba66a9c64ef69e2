#include "components/navigazione/testo_con_stile.h"

#include "tessel_flow/theme/text_style.h"

#include <QLabel>
#include <QPalette>

namespace orv {

QLabel *testoConStile(const QString &testo, const TextStyle &stile, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setFont(stile.toFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
    l->setPalette(pal);
    return l;
}

} // namespace orv
